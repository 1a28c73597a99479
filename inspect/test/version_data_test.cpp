/*
 * Checks how raw version resources are read, stored either as single-byte blocks or as 32-bit
 * blocks with two-byte characters. Tests on built data turn a resource tree into bytes in a chosen
 * layout, in places cut or damage them, and pass them on with their exact size. A table key comes
 * out of the translation bytes or from the first table in the data, and it then forms one part of
 * the path a query walks down. Texts of the 32-bit layout need spare space behind the data, so the
 * tests that expect such a text pad the buffer before they query it.
 */
#include "inspect/version_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/test/version_test_data.h"

namespace talmod {
namespace {

using testdata::Bytes;
using testdata::ExactCopy;

// Tests that loop over this array run on both encodings of one resource tree, so a difference in
// the result comes from the layout and not from the content.
const VersionLayout kLayouts[] = {VersionLayout::SingleByte, VersionLayout::Wide};

const char* LayoutName(VersionLayout layout) {
    return layout == VersionLayout::Wide ? "32-bit layout" : "single-byte layout";
}

// Bytes of a literal, embedded NULs included.
template <size_t N>
Bytes Raw(const char (&s)[N]) {
    // N counts the NUL that ends the literal, so it is left off: Raw("\0") yields one byte and
    // Raw("") yields none. A closing NUL that a test needs must be written out.
    return Bytes(s, s + N - 1);
}

// English table 040904E4 first, German 040704E4 second, translation 0409/04E4.
testdata::Resource TwoTables() {
    testdata::Resource r;
    r.tables.push_back(testdata::EnglishTable("4"));
    // The product name is split behind \xFC because a hex escape swallows all hex digits after it,
    // and the f of "fprodukt" is one.
    r.tables.push_back({"040704E4",
                        {{"FileVersion", "4.2.0.2"},
                         {"ProductName",
                          "Pr\xFC"
                          "fprodukt"},
                         {"ProductVersion", "4.2"}}});
    // This comes after both tables are in place because it concerns the one in front. The
    // single-byte fallback misses a first table whose length field holds a zero byte.
    testdata::MakeFirstTableFindable(r);
    return r;
}

// The resource is serialized as it stands. A first table that is too short for the single-byte
// fallback stays short, which the test of that case relies on.
Bytes Build(const testdata::Resource& r, VersionLayout layout) {
    return testdata::Serialize(testdata::ResourceTree(r), layout);
}

// The offset of the block whose key is key (the first one in the data).
size_t BlockOffset(const Bytes& data, VersionLayout layout, const std::string& key) {
    // In the 32-bit layout every character is followed by a zero byte, so "04" is searched for as
    // 30 00 34 00.
    std::string pattern;
    for (char c : key) {
        pattern += c;
        if (layout == VersionLayout::Wide) {
            pattern += '\0';
        }
    }
    // The closing NUL keeps the key from matching the beginning of a longer name. In the 32-bit
    // layout it is the first half of the two-byte terminator, which is enough to tell them apart.
    pattern += '\0';
    std::string bytes(data.begin(), data.end());
    size_t at = bytes.find(pattern);
    EXPECT_NE(at, std::string::npos) << key;
    // The match is the key, and the header lies in front of it: two 16-bit fields in the
    // single-byte layout, three in the other. The result is therefore the position of the block's
    // length, with the value length two bytes behind it.
    return at - (layout == VersionLayout::Wide ? 6 : 4);
}

// A buffer as GetFileVersionInfoA fills it: the data, then the spare space the size reports.
Bytes WithSpare(const Bytes& data) {
    Bytes out(testdata::ReportedSize(data), 0);
    std::copy(data.begin(), data.end(), out.begin());
    return out;
}

// Runs one query and copies the text out before the queried memory goes away. The query gets its
// own copy of the buffer, so converted texts written into the spare space do not reach the
// caller's bytes, and the same buffer can be queried again.
bool QueryText(Bytes& buffer, const std::string& subBlock, std::string& text) {
    ExactCopy copy(buffer);
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    if (!QueryVersionData(copy.data(), copy.size, subBlock, &value, &length)) {
        // The text keeps its former content here. A caller that expects an empty text after a
        // failure has to pass in an empty string.
        return false;
    }
    // Both ends are compared with the copy, not with the caller's buffer, because the returned
    // pointer belongs to the copy.
    EXPECT_GE(value, copy.data());
    EXPECT_LE(value + length, copy.data() + copy.size);
    text.assign(reinterpret_cast<const char*>(value), length);
    // A length that counts the closing NUL and one that leaves it out give the same text this way.
    // One NUL is dropped and no more, so a longer run of them stays visible to the test.
    if (!text.empty() && text.back() == '\0') {
        text.pop_back();
    }
    return true;
}

// The value is a row of little-endian 16-bit words, so 09 04 E4 04 reads as 0409 and 04E4. A byte
// without a partner is dropped: five bytes give the same key as four. Two entries run together
// into one key of sixteen digits, and an empty value gives an empty key.
TEST(TranslationKey, TakesTheBytesInPairsHighByteFirst) {
    struct Case {
        Bytes value;
        const char* key;
    } cases[] = {
        {{}, ""},
        {{0x09}, ""},
        {{0x09, 0x04}, "0409"},
        {{0x09, 0x04, 0xE4, 0x04}, "040904E4"},
        {{0x09, 0x04, 0xB0, 0x04}, "040904B0"},
        {{0x09, 0x04, 0xE4, 0x04, 0x07}, "040904E4"},
        {{0x09, 0x04, 0xE4, 0x04, 0x07, 0x04, 0xE4, 0x04}, "040904E4040704E4"},
        {{0xAB, 0xCD, 0x0F, 0xF0}, "CDABF00F"},
    };
    for (const Case& c : cases) {
        ExactCopy copy(c.value);
        EXPECT_EQ(TranslationKey(copy.data(), copy.size), c.key) << c.value.size() << " bytes";
    }
    // The size of 4 shows that a null pointer is caught by itself and not just through a size of
    // zero.
    EXPECT_EQ(TranslationKey(nullptr, 4), "");
}

// In the single-byte layout the root's key starts behind two 16-bit fields, so the fifth byte is
// its first letter. In the 32-bit layout that byte still belongs to the header's third field.
TEST(DetectVersionLayout, TellsTheLayoutsApartByTheFifthByte) {
    for (VersionLayout layout : kLayouts) {
        Bytes data = Build(TwoTables(), layout);
        EXPECT_EQ(DetectVersionLayout(data.data(), data.size()), layout) << LayoutName(layout);
    }
    // These are four bytes, so there is no fifth one to look at. The answer is then the
    // single-byte layout, the same as for no data at all.
    Bytes tiny = Raw("\x10\0\0\0");
    EXPECT_EQ(DetectVersionLayout(tiny.data(), tiny.size()), VersionLayout::SingleByte);
    EXPECT_EQ(DetectVersionLayout(nullptr, 0), VersionLayout::SingleByte);
}

// The single-byte walk accepts a key anywhere inside a piece, while the other compares whole table
// names. An empty key counts as absent in both, and a key made of two translation entries is not
// split into its halves.
TEST(KeyPresent, PieceWalkForSingleByteDataTableWalkForTheOther) {
    struct Case {
        const char* key;
        bool singleByte;
        bool wide;
    } cases[] = {
        {"040904E4", true, true},   {"040704E4", true, true},
        {"040904e4", false, true},  // pieces match exactly; tables ignore case, as the API does
        {"0409", true, false},      // a substring of a piece, but no table of that name
        {"040904B0", false, false}, {"GAGA", false, false},
        {"", false, false},         {"040904E4040704E4", false, false},
    };
    for (VersionLayout layout : kLayouts) {
        ExactCopy data(Build(TwoTables(), layout));
        for (const Case& c : cases) {
            bool expected = layout == VersionLayout::Wide ? c.wide : c.singleByte;
            EXPECT_EQ(KeyPresent(data.data(), data.size, c.key), expected)
                << LayoutName(layout) << " " << c.key;
        }
    }
}

TEST(KeyPresent, WideDataWithALowerCaseTableKey) {
    // As in Wine's kernel32.dll: the translation says 040904B0, the data holds 040904b0.
    testdata::Resource r;
    r.translation = {0x09, 0x04, 0xB0, 0x04};
    r.tables.push_back(testdata::EnglishTable("7", "040904b0"));
    ExactCopy data(Build(r, VersionLayout::Wide));
    EXPECT_TRUE(KeyPresent(data.data(), data.size, "040904B0"));
    // The key comes back in the spelling of the data. That is good enough for later queries, which
    // compare path parts without regard to case.
    EXPECT_EQ(FallbackKey(data.data(), data.size), "040904b0");
}

TEST(FallbackKey, IsTheFirstTablesKeyInBothLayouts) {
    testdata::Resource germanFirst = TwoTables();
    // With 040704E4 in front, an answer that merely favours the English table would fail. The
    // preparation is repeated because it was done for the table that stood in front before.
    std::swap(germanFirst.tables[0], germanFirst.tables[1]);
    testdata::MakeFirstTableFindable(germanFirst);
    for (VersionLayout layout : kLayouts) {
        ExactCopy english(Build(TwoTables(), layout));
        EXPECT_EQ(FallbackKey(english.data(), english.size), "040904E4") << LayoutName(layout);
        ExactCopy german(Build(germanFirst, layout));
        EXPECT_EQ(FallbackKey(german.data(), german.size), "040704E4") << LayoutName(layout);
    }
}

TEST(FallbackKey, PieceWalkFindsNothingWhenTheTableLengthHasAZeroByte) {
    testdata::Resource r;
    r.tables.push_back(testdata::EnglishTable("5"));
    Bytes single = Build(r, VersionLayout::SingleByte);
    size_t table = BlockOffset(single, VersionLayout::SingleByte, "040904E4");
    // The length is little-endian, so its second byte is zero below 256. That zero ends a piece
    // early and moves the key from the fourth to the fifth place behind StringFileInfo. If the
    // table grew past 255 bytes, the test would no longer reach this case, so it stops here.
    ASSERT_EQ(single[table + 1], 0) << "the table is meant to be shorter than 256 bytes";
    ExactCopy data(single);
    EXPECT_EQ(FallbackKey(data.data(), data.size), "");
    // The 32-bit layout walks blocks and is not fooled by the length bytes.
    ExactCopy wide(Build(r, VersionLayout::Wide));
    EXPECT_EQ(FallbackKey(wide.data(), wide.size), "040904E4");
}

// A piece is a run of bytes between NULs. The walk settles on the first piece that contains the
// key and rejects it if that is the very first piece, without looking further. An empty key is
// refused although it would fit into any piece.
TEST(PieceKeyPresent, OnRawPieces) {
    struct Case {
        Bytes data;
        const char* key;
        bool present;
    } cases[] = {
        {Raw("ABC\0DEF\0"), "ABC", false},  // a match in the first piece does not count
        {Raw("ABC\0DEF\0"), "DEF", true},  {Raw("ABC\0DEF\0"), "EF", true},
        {Raw("ABC\0DEF\0"), "XYZ", false}, {Raw("KEY\0KEY\0"), "KEY", false},  // the first match decides
        {Raw("\0KEY"), "KEY", true},   // the last piece runs to the end of the data
        {Raw("A\0KE"), "KEY", false},  // a key cut by the end of the data
        {Raw("KEYKEY"), "KEY", false},     {Raw("\0\0\0"), "KEY", false},
        {Raw(""), "KEY", false},           {Raw("A\0KEY\0"), "", false},
    };
    for (const Case& c : cases) {
        ExactCopy data(c.data);
        EXPECT_EQ(PieceKeyPresent(data.data(), data.size, c.key), c.present)
            << std::string(c.data.begin(), c.data.end()) << " / " << c.key;
    }
}

// Behind StringFileInfo come an empty piece from the padding, the two length bytes, another empty
// piece from the zero value length, and then the key: "", 10 01, "", 040904E4. A zero in either
// length byte adds a piece, so the fourth one is empty and so is the result.
TEST(PieceFallbackKey, TakesTheFourthPieceBehindStringFileInfo) {
    // The literals are split in front of 040904E4 because an octal escape takes up to three
    // digits: \0 followed directly by 04 would become the single byte \004.
    struct Case {
        const char* name;
        Bytes data;
        const char* key;
    } cases[] = {
        {"normal",
         Raw("x\0StringFileInfo\0\0\x10\x01\0\0"
             "040904E4\0rest"),
         "040904E4"},
        {"in the first piece",
         Raw("StringFileInfo\0\0\x10\x01\0\0"
             "040904E4\0"),
         "040904E4"},
        {"zero low length byte",
         Raw("x\0StringFileInfo\0\0\0\x01\0\0"
             "040904E4\0"),
         ""},
        {"zero high length byte",
         Raw("x\0StringFileInfo\0\0\x10\0\0\0"
             "040904E4\0"),
         ""},
        {"ends before the fourth piece", Raw("x\0StringFileInfo\0\0\x10\x01\0"), ""},
        {"ends inside the fourth piece",
         Raw("x\0StringFileInfo\0\0\x10\x01\0\0"
             "0409"),
         "0409"},
        {"no NUL after it", Raw("xxStringFileInfo"), ""},
        {"other case",
         Raw("x\0stringfileinfo\0\0\x10\x01\0\0"
             "040904E4\0"),
         ""},
        {"cut name", Raw("x\0StringFileInf"), ""},
        {"empty", Raw(""), ""},
    };
    for (const Case& c : cases) {
        ExactCopy data(c.data);
        EXPECT_EQ(PieceFallbackKey(data.data(), data.size), c.key) << c.name;
    }
}

// Path parts match without regard to case, and empty parts are skipped. The path that an empty
// table key leads to, \StringFileInfo\\FileVersion, thus looks for FileVersion among the tables
// and finds nothing. \FILEVERSION fails because that block lies inside a table and not directly
// below the root.
TEST(QueryVersionData, AnswersLikeTheVersionApi) {
    struct Case {
        const char* subBlock;
        bool found;
        const char* text;
    } cases[] = {
        {"\\StringFileInfo\\040904E4\\FileVersion", true, "4.1.0.1"},
        {"\\StringFileInfo\\040904E4\\ProductName", true, "Product 4"},
        {"\\stringfileinfo\\040904e4\\productversion", true, "4.1"},
        {"\\StringFileInfo\\040704E4\\ProductName", true,
         "Pr\xFC"
         "fprodukt"},
        {"\\StringFileInfo\\\\040904E4\\FileVersion", true, "4.1.0.1"},
        {"\\StringFileInfo\\040904E4\\LegalCopyright", false, ""},
        {"\\StringFileInfo\\040904B0\\FileVersion", false, ""},
        {"\\StringFileInfo\\\\FileVersion", false, ""},
        {"\\FILEVERSION", false, ""},
    };
    for (VersionLayout layout : kLayouts) {
        Bytes buffer = WithSpare(Build(TwoTables(), layout));
        for (const Case& c : cases) {
            // A new string for each row, as a failed query leaves it untouched and the rows that
            // are not found expect it empty.
            std::string text;
            EXPECT_EQ(QueryText(buffer, c.subBlock, text), c.found)
                << LayoutName(layout) << " " << c.subBlock;
            EXPECT_EQ(text, c.text) << LayoutName(layout) << " " << c.subBlock;
        }
    }
}

TEST(QueryVersionData, BinaryValuesPointIntoTheData) {
    for (VersionLayout layout : kLayouts) {
        // The buffer has to outlive the comparisons below, because the query returns a pointer and
        // makes no copy for the caller.
        ExactCopy buffer(WithSpare(Build(TwoTables(), layout)));
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        ASSERT_TRUE(
            QueryVersionData(buffer.data(), buffer.size, "\\VarFileInfo\\Translation", &value, &length));
        EXPECT_EQ(Bytes(value, value + length), (Bytes{0x09, 0x04, 0xE4, 0x04})) << LayoutName(layout);
        // A lone backslash names the root itself, whose own value is the fixed file information.
        ASSERT_TRUE(QueryVersionData(buffer.data(), buffer.size, "\\", &value, &length));
        EXPECT_EQ(Bytes(value, value + length), testdata::FixedFileInfo()) << LayoutName(layout);
    }
}

TEST(QueryVersionData, WideTextsNeedTheSpareSpace) {
    Bytes data = Build(TwoTables(), VersionLayout::Wide);
    std::string text;
    // The stored text has two bytes per character and must be converted before it is handed out.
    // Without room for the converted copy the query reports failure.
    EXPECT_FALSE(QueryText(data, "\\StringFileInfo\\040904E4\\FileVersion", text));
    ExactCopy exact(data);
    const uint8_t* value = nullptr;
    uint32_t length = 0;
    // A binary value needs no conversion, so the same tight buffer still answers this one.
    EXPECT_TRUE(QueryVersionData(exact.data(), exact.size, "\\VarFileInfo\\Translation", &value, &length));
}

TEST(HasRoomForTextCopies, OnlyWhenTheSpareSpaceIsThere) {
    struct Case {
        const char* name;
        VersionLayout layout;
        size_t extra;  // bytes behind the data
        bool room;
    } cases[] = {
        {"single-byte, no spare space", VersionLayout::SingleByte, 0, true},
        {"32-bit, no spare space", VersionLayout::Wide, 0, false},
        {"32-bit, one byte short", VersionLayout::Wide, SIZE_MAX, false},
        {"32-bit, as the API reports", VersionLayout::Wide, 4, true},
    };
    for (const Case& c : cases) {
        Bytes data = Build(TwoTables(), c.layout);
        // The field is partly a code: 0 keeps the data's own size, SIZE_MAX stands for twice the
        // size less one, and another value is added to twice the size. For 600 bytes of data that
        // makes 600, 1199 and 1204.
        size_t size =
            c.extra == SIZE_MAX ? 2 * data.size() - 1 : (c.extra ? 2 * data.size() + c.extra : data.size());
        data.resize(size, 0);
        ExactCopy copy(data);
        EXPECT_EQ(HasRoomForTextCopies(copy.data(), copy.size), c.room) << c.name;
    }
    ExactCopy empty(Raw(""));
    // Empty data counts as the single-byte layout, which needs no copies, so the answer is yes.
    EXPECT_TRUE(HasRoomForTextCopies(empty.data(), 0));
}

TEST(QueryVersionData, FindsABlockNamedFileVersion) {
    testdata::Resource r = TwoTables();
    // The block hangs directly below the root, so a path of one part reaches it, in either
    // spelling. VersionLookup asks for this path before it works out a key.
    r.extraRootChildren.push_back(testdata::BinaryNode("FILEVERSION", {1, 2, 3, 4}));
    for (VersionLayout layout : kLayouts) {
        Bytes buffer = WithSpare(Build(r, layout));
        std::string text;
        EXPECT_TRUE(QueryText(buffer, "\\FILEVERSION", text)) << LayoutName(layout);
        EXPECT_TRUE(QueryText(buffer, "\\FileVersion", text)) << LayoutName(layout);
    }
}

// Every cut of the data, as a short buffer of GetFileVersionInfoA leaves it: nothing may read
// outside the cut, and whatever is found must agree with the whole data.
TEST(VersionData, EveryPrefixStaysInsideTheBuffer) {
    const char* const subBlocks[] = {"\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\FileVersion",
                                     "\\StringFileInfo\\040704E4\\ProductName", "\\"};
    for (VersionLayout layout : kLayouts) {
        Bytes full = Build(TwoTables(), layout);
        const std::string fullFallback = FallbackKey(full.data(), full.size());
        for (size_t n = 0; n <= full.size(); ++n) {
            ExactCopy cut(full.data(), n);
            VersionLayout detected = DetectVersionLayout(cut.data(), n);
            for (const char* key : {"040904E4", "040704E4", "GAGA"}) {
                if (KeyPresent(cut.data(), n, key)) {
                    // The check goes one way: a cut may lose a key that the whole data has, but it
                    // must not produce a new one.
                    EXPECT_TRUE(KeyPresent(full.data(), full.size(), key)) << n << " " << key;
                }
            }
            std::string fallback = FallbackKey(cut.data(), n);
            // The cut's key must be a beginning of the whole one: 0409 passes when the cut falls
            // inside 040904E4, and so does an empty key. A longer or different key fails.
            EXPECT_EQ(fullFallback.compare(0, fallback.size(), fallback), 0) << n << ": " << fallback;
            // The result is not looked at. The call is made for its reads, with the layout that
            // the cut itself suggests.
            FirstTableKey(cut.data(), n, detected);
            for (const char* subBlock : subBlocks) {
                const uint8_t* value = nullptr;
                uint32_t length = 0;
                if (QueryVersionData(cut.data(), n, subBlock, &value, &length)) {
                    EXPECT_GE(value, cut.data());
                    EXPECT_LE(value + length, cut.data() + n) << n << " " << subBlock;
                }
            }
            // With spare space behind the cut, the texts that survived come back whole or cut.
            ExactCopy spare(WithSpare(Bytes(full.begin(), full.begin() + n)));
            std::string text;
            Bytes spareBytes(spare.data(), spare.data() + spare.size);
            if (QueryText(spareBytes, "\\StringFileInfo\\040904E4\\FileVersion", text)) {
                EXPECT_EQ(std::string("4.1.0.1").compare(0, text.size(), text), 0) << n << ": " << text;
            }
        }
    }
}

// Block lengths that lie: zero, past the parent, past the buffer, cutting a key or a value.
TEST(VersionData, LyingBlockLengths) {
    struct Case {
        const char* name;
        const char* block;       // the block to change
        size_t newLength;        // its new length field; SIZE_MAX: its length ends inside its own key
        const char* firstTable;  // FallbackKey in the 32-bit layout afterwards
        bool englishPresent;
        bool germanPresent;
        const char* englishFileVersion;  // nullptr: not found
    } cases[] = {
        {"zero root", "VS_VERSION_INFO", 0, "", false, false, nullptr},
        {"zero first table", "040904E4", 0, "", false, false, nullptr},
        {"zero second table", "040704E4", 0, "040904E4", true, false, "4.1.0.1"},
        // The root then takes in the spare space too, and no room is left for the text copies.
        {"root past the buffer", "VS_VERSION_INFO", 0xFFFF, "040904E4", true, true, nullptr},
        {"StringFileInfo past the buffer", "StringFileInfo", 0xFFFF, "040904E4", true, true, "4.1.0.1"},
        {"first table past its parent", "040904E4", 0xFFFF, "040904E4", true, false, "4.1.0.1"},
        {"first table cut inside its key", "040904E4", SIZE_MAX, "", false, false, nullptr},
        {"too short for a header", "StringFileInfo", 3, "", false, false, nullptr},
    };
    for (const Case& c : cases) {
        Bytes data = Build(TwoTables(), VersionLayout::Wide);
        size_t at = BlockOffset(data, VersionLayout::Wide, c.block);
        // 6 + 4 is the header and two characters of two bytes each, so the block ends behind the
        // "04" of 040904E4.
        testdata::Put16(data, at, c.newLength == SIZE_MAX ? 6 + 4 : c.newLength);
        ExactCopy exact(data);
        EXPECT_EQ(FallbackKey(exact.data(), exact.size), c.firstTable) << c.name;
        EXPECT_EQ(KeyPresent(exact.data(), exact.size, "040904E4"), c.englishPresent) << c.name;
        EXPECT_EQ(KeyPresent(exact.data(), exact.size, "040704E4"), c.germanPresent) << c.name;
        Bytes buffer = WithSpare(data);
        std::string text;
        bool found = QueryText(buffer, "\\StringFileInfo\\040904E4\\FileVersion", text);
        EXPECT_EQ(found, c.englishFileVersion != nullptr) << c.name;
        // The null check is needed because the expectation above does not stop the test, and a
        // string must not be compared with a null pointer.
        if (found && c.englishFileVersion) {
            EXPECT_EQ(text, c.englishFileVersion) << c.name;
        }
    }
}

TEST(VersionData, ValueLengthsThatLie) {
    for (VersionLayout layout : kLayouts) {
        // A value length far past its block is cut at the block's end; the text stops at its NUL.
        Bytes data = Build(TwoTables(), layout);
        size_t at = BlockOffset(data, layout, "FileVersion");
        // The value length is the field behind the block length. The block length stays right, and
        // since the walk steps by it, the siblings remain reachable.
        testdata::Put16(data, at + 2, 0xFFFF);
        Bytes buffer = WithSpare(data);
        std::string text;
        ASSERT_TRUE(QueryText(buffer, "\\StringFileInfo\\040904E4\\FileVersion", text)) << LayoutName(layout);
        // The clipped value may take in zero padding up to the end of the block. QueryText removes
        // one NUL, so the rest is cut off here.
        EXPECT_EQ(text.substr(0, text.find('\0')), "4.1.0.1") << LayoutName(layout);
        // The neighbour behind it is still found by the walk.
        ASSERT_TRUE(QueryText(buffer, "\\StringFileInfo\\040904E4\\ProductName", text)) << LayoutName(layout);
        EXPECT_EQ(text, "Product 4") << LayoutName(layout);

        // A block that ends before its text's NUL yields the text it holds, no more.
        Bytes cut = Build(TwoTables(), layout);
        at = BlockOffset(cut, layout, "ProductName");
        // ProductName has 11 characters, 12 with its NUL, which puts its end at 30 or 16 bytes
        // from the start of the block.
        size_t nameEnd = layout == VersionLayout::Wide ? 6 + 2 * 12 : 4 + 12;
        // Values start at a multiple of four, counted from the start of the data. With the block
        // at 100, the key ends at 130 in the 32-bit layout and the value starts at 132; in the
        // other it ends at 116, which is already aligned.
        size_t valueBegin = (at + nameEnd + 3) & ~static_cast<size_t>(3);
        size_t keep = layout == VersionLayout::Wide ? 2 * 4 : 4;  // "Prod"
        // The new length covers header, key, padding and four characters: 132 + 8 - 100 = 40, or
        // 116 + 4 - 100 = 20. The value length still claims the full text, so the end of the block
        // has to win.
        testdata::Put16(cut, at, valueBegin + keep - at);
        Bytes cutBuffer = WithSpare(cut);
        ASSERT_TRUE(QueryText(cutBuffer, "\\StringFileInfo\\040904E4\\ProductName", text))
            << LayoutName(layout);
        EXPECT_EQ(text, "Prod") << LayoutName(layout);
    }
}

TEST(VersionData, EmptyAndTinyBuffers) {
    // The buffers are no bytes, one byte, six bytes whose length field says 6, and eight bytes
    // whose length field says 65535. None of them has room for a table or a translation.
    for (const Bytes& bytes :
         {Raw(""), Raw("\0"), Raw("\x06\0\0\0\x01\0"), Raw("\xff\xff\xff\xff\0\0\0\0")}) {
        ExactCopy data(bytes);
        EXPECT_FALSE(KeyPresent(data.data(), data.size, "040904E4"));
        EXPECT_EQ(FallbackKey(data.data(), data.size), "");
        const uint8_t* value = nullptr;
        uint32_t length = 0;
        EXPECT_FALSE(QueryVersionData(data.data(), data.size, "\\VarFileInfo\\Translation", &value, &length));
    }
}

}  // namespace
}  // namespace talmod

namespace talmod {
namespace {

// One data call into a fixed buffer stands for the size call only when the data in it is whole.
TEST(WholeVersionData, OnlyWholeDataOfThe32BitLayoutWithItsSpareRoom) {
    const Bytes wide = Build(TwoTables(), VersionLayout::Wide);
    // This is the size expected from an accepted buffer: data plus spare room, neither the data's
    // length nor the capacity.
    const size_t reported = testdata::ReportedSize(wide);
    struct Case {
        const char* name;
        Bytes data;      // what the data call left in the buffer
        size_t capacity; // the buffer's size
        bool whole;
    };
    // Works on a copy of the data, so the cases do not disturb each other. The root's length is
    // the field at offset 0, and extra appends zero bytes behind the last child.
    auto withRootLength = [&](size_t length, size_t extra) {
        Bytes d = wide;
        d.resize(wide.size() + extra, 0);
        testdata::Put16(d, 0, length);
        return d;
    };
    // The stored root length is believed only if the children fill it exactly. A root of 70000
    // bytes would store 4464, and its children would then reach far beyond that. The cases imitate
    // this with a length 8 too small, and the opposite error with one 8 too large.
    const Case cases[] = {
        {"fits with its spare room", wide, reported, true},
        {"fits in a larger buffer", wide, reported + 4096, true},
        {"the spare room does not fit", wide, reported - 1, false},
        {"only the data fits", wide, wide.size(), false},
        {"the single-byte layout", Build(TwoTables(), VersionLayout::SingleByte), 16384, false},
        // A length over 64 KiB keeps its low 16 bits only: the children run past the root.
        {"a root length that wrapped around", withRootLength(wide.size() - 8, 0), 16384, false},
        {"bytes in the root that no child holds", withRootLength(wide.size() + 8, 8), 16384, false},
        {"empty", Bytes(), 16384, false},
        {"a header only", Bytes{6, 0, 0, 0, 0, 0}, 16384, false},
    };
    for (const Case& c : cases) {
        Bytes buffer = c.data;
        // The function is told that it may look at capacity bytes, so the vector must have at
        // least that many. The zeros stand for the part that the data call left unwritten.
        buffer.resize(std::max(buffer.size(), c.capacity), 0);
        size_t whole = 0;
        EXPECT_EQ(WholeVersionData(buffer.data(), c.capacity, whole), c.whole) << c.name;
        // Nothing is expected of the size after a refusal, so it is compared on success alone.
        if (c.whole) {
            EXPECT_EQ(whole, reported) << c.name;
        }
    }
}

}  // namespace
}  // namespace talmod
