/*
 * Supplies what the end-to-end tests share: sample paths, ways to ask a window to close, a window
 * lookup by process, and checks of the grid. A test reads the grid into Rows, takes its own module
 * snapshot and passes both in; FindRow then joins them by name, ignoring case and skipping row 0
 * with the headings. The Expect helpers report through googletest, and a failed ASSERT in them
 * leaves only the helper, so a caller that must stop has to check for itself.
 */
#include "tests/e2e/e2e_common.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

namespace talmod::e2e {

// Each way posts its message and returns at once, so the test is not blocked while the window
// answers with a box.
const std::vector<CloseWay> kCloseWays = {
    {"CloseMessage", [](HWND w) { return PostMessageA(w, WM_CLOSE, 0, 0) != FALSE; }},
    // The title bar's close button and the system menu.
    {"SystemMenuClose", [](HWND w) { return PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0) != FALSE; }},
    // Alt+F4: the key with the Alt bit (29) set in its flags; the window's default handling
    // turns it into the system menu's close.
    {"AltF4",
     [](HWND w) { return PostMessageA(w, WM_SYSKEYDOWN, VK_F4, (1 << 29) | (0x3E << 16) | 1) != FALSE; }},
};

std::string Sample(const std::string& file) {
    return FixtureDir() + "\\" + file;
}

// The first match wins, so two modules with the same name would both be compared with the same
// row.
const std::vector<std::string>* FindRow(const Rows& rows, const std::string& name) {
    for (size_t i = 1; i < rows.size(); ++i)
        if (!rows[i].empty() && lstrcmpiA(rows[i][kName].c_str(), name.c_str()) == 0)
            return &rows[i];
    return nullptr;
}

void ExpectRowsMatchModules(const Rows& rows, const std::vector<ModuleInfo>& modules) {
    ASSERT_FALSE(modules.empty()) << "the test's own snapshot found no modules";
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.size(), modules.size() + 1) << "one row per module plus the headings";
    // The cells are indexed by Column below without a bounds check, so each row must have all
    // eight first.
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].size(), size_t{kColumns}) << "row " << i;

    int withVersion = 0;
    for (const auto& m : modules) {
        SCOPED_TRACE(m.path);
        const auto* row = FindRow(rows, m.name);
        ASSERT_NE(row, nullptr) << "no row for " << m.name;
        EXPECT_EQ((*row)[kPath], m.path);
        EXPECT_EQ((*row)[kSize], std::to_string(m.size));
        if (!m.fileVersion.empty()) {
            EXPECT_EQ((*row)[kVersion], m.fileVersion);
            ++withVersion;
        }
        EXPECT_NE((*row)[kDate], "???") << "the module's file exists";
    }
    // Wine's own libraries carry version resources, so a working lookup shows some.
    EXPECT_GT(withVersion, 0);

    std::set<std::string> names;
    for (const auto& m : modules)
        names.insert(m.name);
    // The loop over the modules shows that each has a row; this one shows the reverse, that no row
    // names something outside the snapshot.
    for (size_t i = 1; i < rows.size(); ++i) {
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return lstrcmpiA(n.c_str(), rows[i][kName].c_str()) == 0;
        });
        EXPECT_TRUE(known) << "row " << i << " names " << rows[i][kName] << ", not in the snapshot";
    }
    // Starts at 2 so that the headings are not compared with the first data row. Equal names may
    // follow each other.
    for (size_t i = 2; i < rows.size(); ++i)
        EXPECT_LE(lstrcmpiA(rows[i - 1][kName].c_str(), rows[i][kName].c_str()), 0)
            << "rows " << i - 1 << " and " << i << " out of order";
}

void ExpectSampleLibraryRow(const Rows& rows) {
    const auto* row = FindRow(rows, "e2e_sample.dll");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)[kProduct], "TALMOD e2e sample");
    EXPECT_EQ((*row)[kVersion], "4.3.2.1");
    EXPECT_EQ((*row)[kPath], Sample("e2e_sample.dll"));
}

HWND SampleWindow(DWORD pid) {
    HWND found = nullptr;
    WaitFor([&] {
        // Passing the last window found continues the search behind it. Another instance has
        // windows of the same class, so the owner's process id decides.
        for (HWND h = FindWindowExA(nullptr, nullptr, "TalmodE2eSample", nullptr); h;
             h = FindWindowExA(nullptr, h, "TalmodE2eSample", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == pid)
                found = h;
        }
        return found != nullptr;
    });
    return found;
}

}  // namespace talmod::e2e
