/*
 * Checks how ModuleList stores records in its two modes. A list starts unsorted and appends;
 * SetSorted reorders what is there, and later adds go straight to their place. The tests feed
 * records through Add and read the result back by index as key texts and as paths. Together these
 * show both the order and which record survived. When a key compares equal, the path decides: the
 * same path replaces the record, another path goes beside it. The last tests cover custom
 * comparisons and CutTo.
 */
#include "inspect/module_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace talmod {
namespace {

// A record whose Path tells the records apart when their keys compare equal.
std::unique_ptr<ModuleRecord> Rec(const std::string& name, const std::string& tag) {
    auto r = std::make_unique<ModuleRecord>();
    r->ModuleName = name;
    // The tag doubles as the module's path, so two records with equal keys and equal tags count as
    // the same module once the list is sorted.
    r->Path = tag;
    return r;
}

// Copies the keys out by index, so one vector comparison checks count, order and the exact letter
// case of the keys.
std::vector<std::string> Keys(const ModuleList& list) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < list.Count(); ++i) {
        keys.push_back(list.Key(i));
    }
    return keys;
}

// Read beside Keys, this shows which record sits under a key, which the key text alone can't tell
// after a replacement.
std::vector<std::string> Tags(const ModuleList& list) {
    std::vector<std::string> tags;
    for (size_t i = 0; i < list.Count(); ++i) {
        tags.push_back(list.Record(i).Path);
    }
    return tags;
}

TEST(ModuleList, UnsortedAppendsInOrderAndKeepsDuplicates) {
    ModuleList list;
    list.Add("b.dll", Rec("b.dll", "1"));
    list.Add("A.DLL", Rec("A.DLL", "2"));
    // Equal to "A.DLL" when case is ignored, yet it is appended, since an unsorted list compares
    // nothing on Add.
    list.Add("a.dll", Rec("a.dll", "3"));
    list.Add("b.dll", Rec("b.dll", "4"));
    EXPECT_FALSE(list.Sorted());
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"b.dll", "A.DLL", "a.dll", "b.dll"}));
    EXPECT_EQ(Tags(list), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(ModuleList, SetSortedSortsIgnoringCaseStablyAndKeepsDuplicates) {
    ModuleList list;
    list.Add("ntdll.dll", Rec("ntdll.dll", "1"));
    list.Add("KERNEL32.dll", Rec("KERNEL32.dll", "2"));
    list.Add("app.exe", Rec("app.exe", "3"));
    list.Add("kernel32.DLL", Rec("kernel32.DLL", "4"));
    list.Add("Zlib.dll", Rec("Zlib.dll", "5"));
    // The two kernel32 keys tie here. Tag "2" stays ahead of "4", which insertion order and path
    // order both ask for.
    list.SetSorted();
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(Keys(list),
              (std::vector<std::string>{"app.exe", "KERNEL32.dll", "kernel32.DLL", "ntdll.dll", "Zlib.dll"}));
    EXPECT_EQ(Tags(list), (std::vector<std::string>{"3", "2", "4", "1", "5"}));
}

// Starts each case from the sorted pair c.dll, e.dll and makes one more Add, covering both ends,
// the middle and ties.
TEST(ModuleList, SortedAddsGoToTheirPlaceOrReplaceTheEqualOne) {
    struct Case {
        const char* key;
        const char* tag;
        std::vector<std::string> keys;  // after the add
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"a.dll", "new", {"a.dll", "c.dll", "e.dll"}, {"new", "c", "e"}},  // before all
        {"d.dll", "new", {"c.dll", "d.dll", "e.dll"}, {"c", "new", "e"}},  // between
        {"f.dll", "new", {"c.dll", "e.dll", "f.dll"}, {"c", "e", "new"}},  // after all
        // An equal key from another path is another file: it goes beside, ordered by path.
        {"C.DLL", "new", {"c.dll", "C.DLL", "e.dll"}, {"c", "new", "e"}},
        {"e.dll", "a", {"c.dll", "e.dll", "e.dll"}, {"c", "a", "e"}},
        // An equal key and the same path (ASCII letters in any case) is the same module: no entry
        // added, the key text stays, the record is the new one.
        {"C.DLL", "C", {"c.dll", "e.dll"}, {"C", "e"}},
        {"E.dll", "E", {"c.dll", "e.dll"}, {"c", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ModuleList list;
        // Added in the wrong order on purpose, so SetSorted has something to move before the add
        // under test.
        list.Add("e.dll", Rec("e.dll", "e"));
        list.Add("c.dll", Rec("c.dll", "c"));
        list.SetSorted();
        // No full path is passed, so the record's Path decides between replacing and adding:
        // "C.DLL" with tag "C" replaces tag "c", while tag "new" makes a third entry.
        list.Add(c.key, Rec(c.key, c.tag));
        EXPECT_EQ(Keys(list), c.keys);
        EXPECT_EQ(Tags(list), c.tags);
    }
}

// After a replacement the key and the record's name can differ in case, so code that wants the
// current spelling must read ModuleName and not Key.
TEST(ModuleList, ReplacedRecordShowsItsOwnNameUnderTheOldKey) {
    ModuleList list;
    list.SetSorted();
    list.Add("kernel32.dll", Rec("kernel32.dll", "C:\\windows\\system32\\kernel32.dll"));
    list.Add("KERNEL32.DLL", Rec("KERNEL32.DLL", "C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL"));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Key(0), "kernel32.dll");
    EXPECT_EQ(list.Record(0).ModuleName, "KERNEL32.DLL");
    EXPECT_EQ(list.Record(0).Path, "C:\\WINDOWS\\SYSTEM32\\KERNEL32.DLL");
}

// Two walks of one unchanged process in sorted mode, with two files of one name from two folders
// (and a third that differs only in its wide form): every module once, both times alike.
TEST(ModuleList, SameNameFromSeveralFoldersStaysOnceEachInEveryWalk) {
    struct Module {
        const char* name;
        const char* path;
        std::wstring wide;
    };
    // The winterop pair arrives with folder b before folder a, so the expected order can come only
    // from comparing paths. The x.dll pair has identical ANSI paths and stays two entries because
    // the wide forms differ.
    const std::vector<Module> snapshot = {
        {"host.exe", "C:\\app\\host.exe", L""},
        {"winterop.dll", "C:\\app\\b\\winterop.dll", L""},
        {"WinTerop.dll", "C:\\app\\a\\WinTerop.dll", L""},
        {"x.dll", "C:\\?\\x.dll", L"C:\\\u0436\\x.dll"},
        {"x.dll", "C:\\?\\x.dll", L"C:\\\u0449\\x.dll"},
        {"kernel32.dll", "C:\\windows\\kernel32.dll", L""},
    };
    const std::vector<std::string> paths = {
        "C:\\app\\host.exe",  "C:\\windows\\kernel32.dll", "C:\\app\\a\\WinTerop.dll",
        "C:\\app\\b\\winterop.dll", "C:\\?\\x.dll", "C:\\?\\x.dll"};
    ModuleList list;
    auto walk = [&] {
        // Clear drops the entries but keeps the mode, so the second and third walks insert in
        // sorted order while the first one appended.
        list.Clear();
        for (const Module& m : snapshot) {
            list.Add(m.name, Rec(m.name, m.path), m.path, m.wide);
        }
    };
    walk();  // the first walk, unsorted: the fill sorts it
    list.SetSorted();
    EXPECT_EQ(Tags(list), paths);
    const std::vector<std::string> firstKeys = Keys(list);
    for (int again = 0; again < 2; ++again) {
        walk();
        EXPECT_EQ(Tags(list), paths) << "walk " << again + 2;
        EXPECT_EQ(Keys(list), firstKeys) << "walk " << again + 2;
    }
}

// The record's Path is cut to its bound; the full path tells two long paths apart.
TEST(ModuleList, TheFullPathDecidesNotTheCutOne) {
    // With "C:\" the folder takes 263 characters, so both tails lie beyond the cut and the stored
    // Path is the same for all three adds. The third add repeats the first full path and replaces
    // it, which leaves two entries.
    const std::string folder(260, 'd');
    ModuleList list;
    list.SetSorted();
    for (const char* tail : {"\\one\\m.dll", "\\two\\m.dll", "\\one\\m.dll"}) {
        const std::string full = "C:\\" + folder + tail;
        list.Add("m.dll", Rec("m.dll", CutTo(full, ModuleRecord::kPathMax)), full, L"");
    }
    EXPECT_EQ(list.Count(), 2u);
}

TEST(ModuleList, StaysSortedAfterClearAndSetSortedAgainDoesNotReorder) {
    ModuleList list;
    list.SetSorted();
    list.Clear();
    EXPECT_TRUE(list.Sorted());
    // "b" goes in first, so the result "a", "b" shows that sorted mode outlived Clear.
    list.Add("b", Rec("b", "1"));
    list.Add("a", Rec("a", "2"));
    list.SetSorted();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "b"}));
}

TEST(ModuleList, SameNameFromUnsortedModeOnlyTheSameModuleIsReplaced) {
    ModuleList list;
    list.Add("x.dll", Rec("x.dll", "1"));
    list.Add("X.DLL", Rec("X.DLL", "2"));
    list.SetSorted();
    // Same path as the first entry, so that one is replaced even though "X.DLL" has an equal key
    // too. The next add has a new path and lands after both.
    list.Add("x.Dll", Rec("x.Dll", "1"));
    list.Add("x.DLL", Rec("x.DLL", "3"));
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"x.dll", "X.DLL", "x.DLL"}));
    EXPECT_EQ(Tags(list), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(list.Record(0).ModuleName, "x.Dll");
}

// SetSorted merges as well as sorts: the paths differ only in case, so the first key text "x.dll"
// stays and takes the record added last.
TEST(ModuleList, SortingFoldsTheSameModuleTwiceIntoItsLaterRecord) {
    ModuleList list;
    list.Add("x.dll", Rec("x.dll", "C:\\p\\x.dll"));
    list.Add("a.dll", Rec("a.dll", "C:\\p\\a.dll"));
    list.Add("X.DLL", Rec("X.DLL", "C:\\P\\X.DLL"));
    list.SetSorted();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a.dll", "x.dll"}));
    EXPECT_EQ(Tags(list), (std::vector<std::string>{"C:\\p\\a.dll", "C:\\P\\X.DLL"}));
}

// A null pointer is accepted and stored as a default record, so callers can read Record(i) without
// a null check.
TEST(ModuleList, NullRecordBecomesAnEmptyOne) {
    ModuleList list;
    list.Add("a", nullptr);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Record(0).ModuleName, "");
    EXPECT_EQ(list.Record(0).Size, 0);
}

// A three-way comparison: negative, zero or positive. The sizes are cast before subtracting
// because unsigned subtraction would wrap for a shorter first string.
int ByLength(const std::string& a, const std::string& b) {
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

TEST(ModuleList, UsesTheGivenComparison) {
    ModuleList list(&ByLength);
    list.Add("ccc", Rec("ccc", "1"));
    list.Add("a", Rec("a", "2"));
    list.Add("bb", Rec("bb", "3"));
    list.SetSorted();
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "bb", "ccc"}));
    // The key stays "bb" while the record becomes the one named "zz".
    list.Add("zz", Rec("zz", "3"));  // equal length is an equal key: with the same path, the same module
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "bb", "ccc"}));
    EXPECT_EQ(list.Record(1).ModuleName, "zz");
    list.Add("yy", Rec("yy", "4"));  // another path: beside it
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a", "bb", "yy", "ccc"}));
    EXPECT_EQ(Tags(list), (std::vector<std::string>{"2", "3", "4", "1"}));
}

// 7a + 3b leaves the same remainder by 3 as a, so the result depends on the first length alone: 0
// gives -1, 1 gives 0, 2 gives 1. Even a string compared with itself can come out as less.
int Inconsistent(const std::string& a, const std::string& b) {
    return static_cast<int>((a.size() * 7 + b.size() * 3) % 3) - 1;
}

// Such a comparison breaks the strict weak ordering that the standard sorts require. The 200 tags
// are all different, so no two entries are the same module and none may be lost.
TEST(ModuleList, ComparisonThatIsNoOrderKeepsEveryEntry) {
    ModuleList list(&Inconsistent);
    for (int i = 0; i < 200; ++i) {
        list.Add(std::string(static_cast<size_t>(i % 17), 'k'), Rec("k", std::to_string(i)));
    }
    list.SetSorted();
    EXPECT_EQ(list.Count(), 200u);
}

// The bound is a maximum: text at or under it comes back whole, and 300 characters are cut to the
// 255 of kModuleNameMax.
TEST(CutTo, KeepsTheFirstCharacters) {
    EXPECT_EQ(CutTo("abcdef", 3), "abc");
    EXPECT_EQ(CutTo("abc", 3), "abc");
    EXPECT_EQ(CutTo("", 3), "");
    EXPECT_EQ(CutTo(std::string(300, 'x'), ModuleRecord::kModuleNameMax).size(), 255u);
}

}  // namespace
}  // namespace talmod
