#pragma once

#include <string>

namespace talmod::console {

// Between the program's single-byte ANSI texts and UTF-8, for json.
class TextCodec {
  public:
    virtual ~TextCodec() = default;
    virtual std::string ToUtf8(const std::string& ansi) = 0;
    // Characters the code page lacks become '?'.
    virtual std::string FromUtf8(const std::string& utf8) = 0;
};

// Windows-1252, the code page of the texts the program writes itself; the Win32 build uses the
// system's ANSI code page instead (codec_win.cpp).
class Windows1252Codec final : public TextCodec {
  public:
    std::string ToUtf8(const std::string& ansi) override;
    std::string FromUtf8(const std::string& utf8) override;
};

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, unsigned codePoint);

}  // namespace talmod::console
