#include <gtest/gtest.h>

#include <string>

#include "console/sha256.h"

namespace talmod::console {
namespace {

struct Vector {
    const char* label;
    std::string message;
    const char* digest;
};

// FIPS 180-4's examples (one and two blocks), the empty message, and lengths around the
// padding's boundary, where a wrong length field shows.
TEST(Sha256, KnownAnswers) {
    const Vector vectors[] = {
        {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"55 bytes", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {"56 bytes", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {"64 bytes", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {"a million", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Sha256Hex(v.message), v.digest) << v.label;
    }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
    const std::string message = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (size_t piece : {1u, 3u, 63u, 64u, 65u}) {
        Sha256 sha;
        for (size_t at = 0; at < message.size(); at += piece) {
            sha.Update(message.substr(at, piece));
        }
        const auto digest = sha.Finish();
        EXPECT_EQ(HexText(digest.data(), digest.size()), Sha256Hex(message)) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace talmod::console
