#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace talmod::console {

// SHA-256 (FIPS 180-4), fed in pieces of any size.
class Sha256 {
  public:
    Sha256();
    void Update(const void* data, size_t size);
    void Update(const std::string& text) { Update(text.data(), text.size()); }
    // The digest; the object must not be fed afterwards.
    std::array<uint8_t, 32> Finish();

  private:
    void Block(const uint8_t* block);

    uint32_t state_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes fed so far
};

// Lower-case hexadecimal digits of bytes.
std::string HexText(const uint8_t* bytes, size_t size);

// The 64 lower-case hexadecimal digits of the SHA-256 of text.
std::string Sha256Hex(const std::string& text);

}  // namespace talmod::console
