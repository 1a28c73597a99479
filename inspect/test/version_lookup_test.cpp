/*
 * Drives the version lookup through fake APIs over hand-made resources. A request asks for the
 * size, reads the data and, for a path other than the last one, works out a table key: from the
 * translation if the data holds that key, otherwise from the first table. The key and the path
 * stay in the lookup for the next request, so the order of calls matters, and the tests count the
 * fake's calls to see when work is repeated. Failures along this way end in an empty text.
 */
#include "inspect/version_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/test/version_fake_api.h"
#include "inspect/test/version_test_data.h"

namespace talmod {
namespace {

using testdata::Bytes;
using testdata::FakeVersionApi;
using testdata::Resource;

const VersionLayout kLayouts[] = {VersionLayout::SingleByte, VersionLayout::Wide};

const char* LayoutName(VersionLayout layout) {
    return layout == VersionLayout::Wide ? "32-bit layout" : "single-byte layout";
}

// The resource is taken by value because the preparation changes it, and the cases use the same
// resource for both layouts. Tests that need a first table the single-byte fallback cannot find
// must serialize it themselves.
Bytes Build(Resource r, VersionLayout layout) {
    testdata::MakeFirstTableFindable(r);
    return testdata::Serialize(testdata::ResourceTree(r), layout);
}

testdata::Table GermanTable(const std::string& tag) {
    return {
        "040704E4",
        {{"FileVersion", tag + ".2.0.2"}, {"ProductName", "Produkt " + tag}, {"ProductVersion", tag + ".2"}}};
}

struct Values {
    std::string fileVersion, productName, productVersion;
};

// The three calls the module walk makes for one module, in its order.
Values ReadThree(VersionLookup& lookup, const std::string& path) {
    // The calls are separate statements to fix their order. The first one works out the key and
    // the other two profit from it, which is what the call counts in the tests depend on.
    Values v;
    v.fileVersion = lookup.GetVersionValue(path, "FileVersion");
    v.productName = lookup.GetVersionValue(path, "ProductName");
    v.productVersion = lookup.GetVersionValue(path, "ProductVersion");
    return v;
}

TEST(VersionLookup, FindsTheKeyForEachKindOfResource) {
    struct Case {
        const char* name;
        Resource resource;
        const char* key;  // the key the lookup settles on
        const char* fileVersion;
        const char* productName;
    };
    Resource mismatch;
    // These bytes give the key 040904B0, which no table has, so the first table is used.
    mismatch.translation = {0x09, 0x04, 0xB0, 0x04};
    mismatch.tables = {testdata::EnglishTable("1")};
    Resource noTranslation;
    noTranslation.hasTranslation = false;
    noTranslation.tables = {testdata::EnglishTable("2")};
    Resource oneByte;
    // A single byte makes no pair, so the key is empty, and an empty key counts as absent.
    oneByte.translation = {0x09};
    oneByte.tables = {testdata::EnglishTable("3")};
    Resource twoEntries;
    // Both entries join into 040704E4040904E4. No table has that name, so the first table wins,
    // although the first entry by itself would have named the German one.
    twoEntries.translation = {0x07, 0x04, 0xE4, 0x04, 0x09, 0x04, 0xE4, 0x04};
    twoEntries.tables = {testdata::EnglishTable("4"), GermanTable("4")};
    Resource exact;
    exact.translation = {0x07, 0x04, 0xE4, 0x04};
    // The named table is put second on purpose: the fallback would give 040904E4 and the English
    // texts.
    exact.tables = {testdata::EnglishTable("5"), GermanTable("5")};
    Resource sixteenDigitTable;  // a table named like two translation entries is found directly
    sixteenDigitTable.translation = {0x07, 0x04, 0xE4, 0x04, 0x09, 0x04, 0xE4, 0x04};
    sixteenDigitTable.tables = {testdata::EnglishTable("6"), testdata::EnglishTable("7", "040704E4040904E4")};

    const Case cases[] = {
        {"translation 0409/04B0, table 040904E4", mismatch, "040904E4", "1.1.0.1", "Product 1"},
        {"no translation table", noTranslation, "040904E4", "2.1.0.1", "Product 2"},
        {"translation of one byte", oneByte, "040904E4", "3.1.0.1", "Product 3"},
        {"two translation entries", twoEntries, "040904E4", "4.1.0.1", "Product 4"},
        {"translation names the second table", exact, "040704E4", "5.2.0.2", "Produkt 5"},
        {"sixteen-digit table key", sixteenDigitTable, "040704E4040904E4", "7.1.0.1", "Product 7"},
    };
    for (VersionLayout layout : kLayouts) {
        for (const Case& c : cases) {
            FakeVersionApi api;
            api.Add("C:\\lib\\a.dll", Build(c.resource, layout));
            VersionLookup lookup(api);
            EXPECT_EQ(lookup.GetVersionValue("C:\\lib\\a.dll", "FileVersion"), c.fileVersion)
                << LayoutName(layout) << ": " << c.name;
            EXPECT_EQ(lookup.Key(), c.key) << LayoutName(layout) << ": " << c.name;
            EXPECT_EQ(lookup.GetVersionValue("C:\\lib\\a.dll", "ProductName"), c.productName)
                << LayoutName(layout) << ": " << c.name;
            // A name the table lacks gives an empty text, and the key found before stays in use.
            EXPECT_EQ(lookup.GetVersionValue("C:\\lib\\a.dll", "LegalTrademarks"), "")
                << LayoutName(layout) << ": " << c.name;
        }
    }
}

TEST(VersionLookup, TheTranslationDecidesBeforeTheFallback) {
    // Without a usable translation the key comes from the data; show which one the translation
    // chose by making the first table's key differ from the translated one.
    struct Case {
        Bytes translation;
        bool hasTranslation;
        const char* key;
    } cases[] = {
        {{0x07, 0x04, 0xE4, 0x04}, true, "040704E4"},  // present: used as it is
        {{0x09, 0x04, 0xB0, 0x04}, true, "040904E4"},  // absent: the first table
        {{}, true, "040904E4"},                        // empty key: the first table
        {{}, false, "040904E4"},                       // "GAGA": the first table
    };
    for (VersionLayout layout : kLayouts) {
        for (const Case& c : cases) {
            Resource r;
            r.hasTranslation = c.hasTranslation;
            r.translation = c.translation;
            // The English table stands in front, so 040704E4 can come from the translation alone
            // and 040904E4 shows the fallback at work.
            r.tables = {testdata::EnglishTable("8"), GermanTable("8")};
            FakeVersionApi api;
            api.Add("x.dll", Build(r, layout));
            VersionLookup lookup(api);
            lookup.GetVersionValue("x.dll", "FileVersion");
            EXPECT_EQ(lookup.Key(), c.key) << LayoutName(layout) << " " << c.translation.size();
        }
    }
}

TEST(VersionLookup, WithoutATranslationTheKeyGagaIsTriedFirst) {
    // Single-byte data that happens to hold the text "GAGA" keeps that key, which names no table:
    // every value comes back empty. The 32-bit layout looks for a table of that name instead.
    Resource r;
    r.hasTranslation = false;
    r.tables = {testdata::EnglishTable("1")};
    // In single-byte data this value is a piece of its own, and the piece search does not ask
    // whether a piece is a table name. The lookup then queries \StringFileInfo\GAGA\FileVersion,
    // which does not exist.
    r.tables[0].values.push_back({"Comments", "GAGA"});
    struct Case {
        VersionLayout layout;
        const char* key;
        const char* fileVersion;
    } cases[] = {
        {VersionLayout::SingleByte, "GAGA", ""},
        {VersionLayout::Wide, "040904E4", "1.1.0.1"},
    };
    for (const Case& c : cases) {
        FakeVersionApi api;
        api.Add("g.dll", Build(r, c.layout));
        VersionLookup lookup(api);
        EXPECT_EQ(lookup.GetVersionValue("g.dll", "FileVersion"), c.fileVersion) << LayoutName(c.layout);
        EXPECT_EQ(lookup.Key(), c.key) << LayoutName(c.layout);
    }
}

TEST(VersionLookup, AFileWithoutVersionDataGivesEmptyTextsAndIsRemembered) {
    FakeVersionApi api;
    VersionLookup lookup(api);
    Values v = ReadThree(lookup, "C:\\bin\\plain.exe");
    EXPECT_EQ(v.fileVersion, "");
    EXPECT_EQ(v.productName, "");
    EXPECT_EQ(v.productVersion, "");
    EXPECT_EQ(lookup.LastFile(), "C:\\bin\\plain.exe");
    EXPECT_EQ(lookup.Key(), "");
    // Remembering the path does not save the size call: each of the three requests asks again. A
    // size of zero ends the request there, so no query is made.
    EXPECT_EQ(api.sizeCalls["C:\\bin\\plain.exe"], 3);
    EXPECT_EQ(api.TranslationQueries(), 0);
    EXPECT_TRUE(api.queries.empty());
}

TEST(VersionLookup, TheSamePathAgainReusesTheKey) {
    for (VersionLayout layout : kLayouts) {
        Resource r;
        r.tables = {testdata::EnglishTable("9")};
        FakeVersionApi api;
        api.Add("C:\\lib\\nine.dll", Build(r, layout));
        VersionLookup lookup(api);
        Values v = ReadThree(lookup, "C:\\lib\\nine.dll");
        EXPECT_EQ(v.fileVersion, "9.1.0.1") << LayoutName(layout);
        EXPECT_EQ(v.productName, "Product 9") << LayoutName(layout);
        EXPECT_EQ(v.productVersion, "9.1") << LayoutName(layout);
        // The data is read again on every call; the key is worked out once.
        EXPECT_EQ(api.sizeCalls["C:\\lib\\nine.dll"], 3) << LayoutName(layout);
        EXPECT_EQ(api.TranslationQueries(), 1) << LayoutName(layout);
        // This path is asked while the key is worked out, so it too is queried once for the three
        // requests.
        EXPECT_EQ(api.queries["\\FILEVERSION"], 1) << LayoutName(layout);

        // The cache compares paths exactly: another spelling is another file.
        EXPECT_EQ(lookup.GetVersionValue("c:\\lib\\nine.dll", "FileVersion"), "") << LayoutName(layout);
        // The fake knows no file of this spelling, but the lookup remembers the path all the same
        // and gives up the previous one.
        EXPECT_EQ(lookup.LastFile(), "c:\\lib\\nine.dll");
        EXPECT_EQ(lookup.GetVersionValue("C:\\lib\\nine.dll", "FileVersion"), "9.1.0.1")
            << LayoutName(layout);
        // There is room for one path, so the return to the first spelling works out its key again.
        // The failed request in between added no query, as it ended at the size.
        EXPECT_EQ(api.TranslationQueries(), 2) << LayoutName(layout);
    }
}

TEST(VersionLookup, TheKeyStaysForTheSamePathEvenWhenTheDataChanges) {
    // Only a new path works the key out again: a file rewritten in between keeps the old key.
    Resource before;
    before.tables = {testdata::EnglishTable("1")};
    Resource after;
    after.translation = {0x07, 0x04, 0xE4, 0x04};
    after.tables = {GermanTable("2")};
    FakeVersionApi api;
    api.Add("f.dll", Build(before, VersionLayout::Wide));
    VersionLookup lookup(api);
    EXPECT_EQ(lookup.GetVersionValue("f.dll", "FileVersion"), "1.1.0.1");
    api.Add("f.dll", Build(after, VersionLayout::Wide));
    // The new data is read, but it is asked for the old key 040904E4, and its single table is
    // 040704E4.
    EXPECT_EQ(lookup.GetVersionValue("f.dll", "FileVersion"), "");
    EXPECT_EQ(lookup.Key(), "040904E4");
    // Emptying the cache clears path and key together, so the next request for the same path
    // counts as a new one and finds the German table.
    lookup.EmptyCache();
    EXPECT_EQ(lookup.LastFile(), "");
    EXPECT_EQ(lookup.Key(), "");
    EXPECT_EQ(lookup.GetVersionValue("f.dll", "FileVersion"), "2.2.0.2");
    EXPECT_EQ(lookup.Key(), "040704E4");
}

TEST(VersionLookup, TwoFilesInARowEachUseTheirOwnTranslation) {
    for (VersionLayout layout : kLayouts) {
        Resource english;
        english.translation = {0x09, 0x04, 0xE4, 0x04};
        english.tables = {testdata::EnglishTable("1"), GermanTable("1")};
        Resource german;
        german.translation = {0x07, 0x04, 0xE4, 0x04};
        german.tables = {testdata::EnglishTable("2"), GermanTable("2")};
        FakeVersionApi api;
        api.Add("en.dll", Build(english, layout));
        api.Add("de.dll", Build(german, layout));
        VersionLookup lookup(api);
        // The second round meets each file after the other has replaced it in the cache. A key
        // left over from the other file would show at once, since both files hold both tables.
        for (int round = 0; round < 2; ++round) {
            Values en = ReadThree(lookup, "en.dll");
            EXPECT_EQ(en.productName, "Product 1") << LayoutName(layout);
            EXPECT_EQ(lookup.Key(), "040904E4") << LayoutName(layout);
            Values de = ReadThree(lookup, "de.dll");
            EXPECT_EQ(de.productName, "Produkt 2") << LayoutName(layout);
            EXPECT_EQ(de.fileVersion, "2.2.0.2") << LayoutName(layout);
            EXPECT_EQ(lookup.Key(), "040704E4") << LayoutName(layout);
        }
        // Two rounds of two files make four: each change of file costs one query, and the second
        // and third value of a file cost none.
        EXPECT_EQ(api.TranslationQueries(), 4) << LayoutName(layout);
    }
}

TEST(VersionLookup, FailuresGiveEmptyTexts) {
    Resource fileVersionBlock;
    fileVersionBlock.tables = {testdata::EnglishTable("1")};
    fileVersionBlock.extraRootChildren.push_back(testdata::BinaryNode("FILEVERSION", {1, 0, 0, 0}));
    Resource smallTable;  // single-byte: a table length with a zero byte leaves the fallback empty
    smallTable.hasTranslation = false;
    smallTable.tables = {testdata::EnglishTable("2")};

    for (VersionLayout layout : kLayouts) {
        {
            FakeVersionApi api;
            api.Add("fv.dll", Build(fileVersionBlock, layout));
            VersionLookup lookup(api);
            EXPECT_EQ(ReadThree(lookup, "fv.dll").fileVersion, "") << LayoutName(layout);
            // A block named FILEVERSION directly below the root ends the search before the
            // translation is asked for, and the values come back empty.
            EXPECT_EQ(api.TranslationQueries(), 0) << LayoutName(layout);
        }
        {
            FakeVersionApi api;
            api.Add("unreadable.dll", Build(smallTable, layout));
            // The size call still succeeds here and the read fails. The path is remembered even
            // so.
            api.files["unreadable.dll"].readable = false;
            VersionLookup lookup(api);
            EXPECT_EQ(lookup.GetVersionValue("unreadable.dll", "FileVersion"), "") << LayoutName(layout);
            EXPECT_EQ(lookup.LastFile(), "unreadable.dll");
        }
    }
    FakeVersionApi api;
    // Serialized directly, because Build would prepare the table for the fallback. There is no
    // translation, GAGA is absent, and the table's short length hides its key, so the key remains
    // empty.
    api.Add("small.dll", testdata::Serialize(testdata::ResourceTree(smallTable), VersionLayout::SingleByte));
    VersionLookup lookup(api);
    EXPECT_EQ(lookup.GetVersionValue("small.dll", "FileVersion"), "");
    EXPECT_EQ(lookup.Key(), "");
}

TEST(VersionLookup, KeepsTheWholeReportedSize) {
    // A resource over 32 KiB: the size reported is over 65535, and the text copies the API makes
    // lie behind the first 64 KiB of the buffer.
    Resource r;
    r.tables = {testdata::EnglishTable("5")};
    auto& values = r.tables[0].values;
    // The filler goes in front to push the three wanted values far back. Its 17000 characters take
    // 34000 bytes, and twice that is over 65535. A size kept in 16 bits would turn 68004 into 2468
    // and lose the texts.
    values.insert(values.begin(), {"Filler", std::string(17000, 'f')});
    Bytes data = testdata::Serialize(testdata::ResourceTree(r), VersionLayout::Wide);
    ASSERT_GT(data.size(), 32768u);
    ASSERT_GT(testdata::ReportedSize(data), 65535u);
    FakeVersionApi api;
    api.Add("big.dll", data);
    VersionLookup lookup(api);
    Values v = ReadThree(lookup, "big.dll");
    EXPECT_EQ(v.fileVersion, "5.1.0.1");
    EXPECT_EQ(v.productName, "Product 5");
    EXPECT_EQ(v.productVersion, "5.1");
}

TEST(VersionLookup, ShortReportedSizesStayInsideTheBuffer) {
    // The API may report less than the data holds (the size's low 16 bits, a file that shrank):
    // the buffer then holds cut data whose lengths claim more.
    Resource r;
    r.tables = {testdata::EnglishTable("6")};
    for (VersionLayout layout : kLayouts) {
        Bytes data = Build(r, layout);
        // The loop starts at 1 because 0 tells the fake to report the real size. The step of 7
        // lets the cuts fall on every position within a group of four bytes: 1, 8, 15, 22.
        for (uint32_t size = 1; size < testdata::ReportedSize(data); size += 7) {
            FakeVersionApi api;
            api.Add("cut.dll", data);
            api.files["cut.dll"].reportedSize = size;
            VersionLookup lookup(api);
            std::string value = lookup.GetVersionValue("cut.dll", "FileVersion");
            // A text cut short such as "6.1" passes, and so does an empty one; what fails is a
            // text that is not the beginning of the real one.
            EXPECT_EQ(std::string("6.1.0.1").compare(0, value.size(), value), 0) << size << ": " << value;
        }
    }
}

// A fake that hands back values pointing anywhere, as a broken API might.
class WildApi : public VersionApi {
  public:
    explicit WildApi(long textOffset) : textOffset_(textOffset) {}
    // The 16 bytes reported here are fewer than the array in Info holds, so the copy there stays
    // within the array, and the buffer ends without a closing NUL.
    uint32_t InfoSize(const std::string&) override { return 16; }
    bool Info(const std::string&, uint32_t size, uint8_t* buffer) override {
        // In the first 16 bytes, 4141 stands at offset 4, behind the NUL, so the piece search
        // accepts it. Offsets 8 to 15 are eight letters A, which is the text the first case
        // expects.
        const char data[] =
            "x\0"
            "AA4141AAAAAAAAAA";
        std::copy(data, data + size, buffer);
        return true;
    }
    bool Query(uint8_t* buffer,
               uint32_t size,
               const std::string& subBlock,
               const uint8_t** value,
               uint32_t* length) override {
        if (subBlock == "\\FILEVERSION") {
            return false;
        }
        // Values that claim to run far past the buffer's end; the translation's last two bytes
        // "AA" give the key 4141, which the data holds.
        *value = subBlock == "\\VarFileInfo\\Translation" ? buffer + size - 2
                 : textOffset_ < 0                        ? elsewhere_
                                                          : buffer + textOffset_;
        *length = 100000;
        return true;
    }

  private:
    long textOffset_;
    uint8_t elsewhere_[4] = {'B', 'B', 'B', 0};
};

// With no NUL in the tail of the buffer, nothing but the buffer's end can stop the text. A pointer
// at offset 8 leaves 16 - 8 = 8 characters, and one at 16 leaves none. A pointer outside the
// buffer gives an empty text even though readable bytes lie there.
TEST(VersionLookup, NeverReadsAValuePastTheBuffer) {
    struct Case {
        long textOffset;
        std::string text;
    } cases[] = {
        {8, std::string(8, 'A')},  // cut at the buffer's end
        {16, ""},                  // just past the end
        {-1, ""},                  // somewhere else
    };
    for (const Case& c : cases) {
        WildApi api(c.textOffset);
        VersionLookup lookup(api);
        EXPECT_EQ(lookup.GetVersionValue("w.dll", "FileVersion"), c.text) << c.textOffset;
        // The key is worked out before the text is asked for, so it is the same in all three
        // cases, whatever happens to the text.
        EXPECT_EQ(lookup.Key(), "4141");
    }
}

}  // namespace
}  // namespace talmod
