// A check while it runs: cancel by a second press, the extended library search box, and the
// close that is refused until the check has returned.
#include <gtest/gtest.h>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

const char* const kExtendedCaption = "Erweiterte Bibliotheksuche";
const char* const kExtendedText =
    "In einigen F\xE4llen werden die Bibliothekdateien nicht schon beim Programmstart geladen, sondern erst "
    "wenn "
    "sie ben\xF6tigt werden. Um auch diese Dateien zu finden arbeiten Sie nun bitte mit diesen "
    "Programmteilen und "
    "dr\xFC"
    "cken Sie danach 'OK' um weiterzufahren";

// slow_sample takes a few seconds before it is ready for input, and the check waits for it.
TEST(Running, SecondPressCancelsBeforeTheWalk) {
    const std::string program = Sample("slow_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.SetProgramName(program));
    ASSERT_TRUE(app.StartCheck());

    ASSERT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kCancelCaption; }));
    // The caption turns first; browse goes off once the program file has been found.
    EXPECT_TRUE(WaitFor([&] { return !app.Enabled(ids::kSearchFileButton); }))
        << "browse is off while the check runs";
    ASSERT_TRUE(app.PressButton(ids::kStartButton));
    // The visible state turns idle at once, before the check has come back.
    EXPECT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kStartCaption; }));
    EXPECT_TRUE(WaitFor([&] { return app.Enabled(ids::kSearchFileButton); }));

    const auto end = app.WaitCheckEnd();
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);
    // No walk: the list is empty, so the grid holds the headings alone.
    const Rows rows = app.GridRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][kName], "Name");
    EXPECT_EQ(ProcessesWithPath(program).size(), 1u) << "the started program is left running";
    EXPECT_TRUE(app.Enabled(ids::kPrintButton));
    EXPECT_TRUE(app.Close()) << "idle again, so the window closes";
}

class CloseWhileRunning : public ::testing::TestWithParam<CloseWay> {};

TEST_P(CloseWhileRunning, IsRefusedUntilTheCheckHasReturned) {
    const std::string program = Sample("slow_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.SetProgramName(program));
    ASSERT_TRUE(app.StartCheck());
    ASSERT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kCancelCaption; }));

    ASSERT_TRUE(GetParam().ask(app.Main()));
    const auto box = app.WaitBox("Programm l\xE4uft noch!");
    ASSERT_TRUE(box) << "no box came up";
    EXPECT_EQ(box->text, "Bitte erst Abbruch bet\xE4tigen, sonst kann das Programm nicht beendet werden");
    ASSERT_TRUE(app.Answer(*box));
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(IsWindow(app.Main()));

    const auto end = app.WaitCheckEnd();
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);
    EXPECT_NE(FindRow(app.GridRows(), "slow_sample.exe"), nullptr) << "the check went on to its walk";
    EXPECT_TRUE(app.Close()) << "after the check the close goes ahead";
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseWhileRunning, ::testing::ValuesIn(kCloseWays), [](const auto& info) {
    return std::string(info.param.label);
});

// A cancel press during the wait does not stop the extended search box, and the window still
// refuses to close until the check has returned; OK in the box runs the walk after all.
TEST(Running, CancelBeforeTheExtendedSearchBoxThenOkRunsTheWalk) {
    const std::string program = Sample("slow_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.ChooseMenu(ids::kWaitForAnswer));
    ASSERT_TRUE(app.SetProgramName(program));
    ASSERT_TRUE(app.StartCheck());
    ASSERT_TRUE(WaitFor([&] { return app.Caption(ids::kStartButton) == kCancelCaption; }));
    ASSERT_TRUE(WaitFor([&] { return !app.Enabled(ids::kSearchFileButton); }));

    ASSERT_TRUE(app.PressButton(ids::kStartButton));
    const auto box = app.WaitBox(kExtendedCaption);
    ASSERT_TRUE(box) << "the box still comes";
    EXPECT_EQ(app.Caption(ids::kStartButton), kStartCaption) << "the cancel press turned the caption back";
    EXPECT_FALSE(app.MainEnabled());

    ASSERT_TRUE(app.PostClose());
    const auto refused = app.WaitBox("Programm l\xE4uft noch!");
    ASSERT_TRUE(refused) << "the check has not returned, so the close is refused";
    ASSERT_TRUE(app.Answer(*refused));
    EXPECT_TRUE(app.Running());

    ASSERT_TRUE(app.Answer(*box, IDOK));
    const auto end = app.WaitCheckEnd();
    ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
    ASSERT_TRUE(end.finished);
    const Rows rows = app.GridRows();
    EXPECT_NE(FindRow(rows, "slow_sample.exe"), nullptr) << "OK replaced the cancel: the walk ran";
    ExpectSampleLibraryRow(rows);
    EXPECT_TRUE(app.Close());
}

struct ExtendedCase {
    const char* label;
    int answer;
};

class ExtendedSearch : public ::testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedSearch, BoxWaitsWithTheWindowDisabled) {
    const std::string program = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    ASSERT_TRUE(app.ChooseMenu(ids::kWaitForAnswer));

    const auto end = app.Check(program);
    ASSERT_TRUE(end.box) << "no box came up";
    EXPECT_EQ(end.box->caption, kExtendedCaption);
    EXPECT_EQ(end.box->text, kExtendedText);
    EXPECT_TRUE(end.box->Has(IDOK));
    EXPECT_TRUE(end.box->Has(IDCANCEL));
    EXPECT_FALSE(app.MainEnabled()) << "the main window is disabled while the box waits";
    EXPECT_EQ(app.Caption(ids::kStartButton), kCancelCaption);
    // With the option the program is started in normal view, for the user to work with.
    const std::vector<DWORD> pids = ProcessesWithPath(program);
    const HWND sample = pids.size() == 1 ? SampleWindow(pids[0]) : nullptr;
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(IsIconic(sample));

    ASSERT_TRUE(app.Answer(*end.box, GetParam().answer));
    const auto after = app.WaitCheckEnd();
    ASSERT_FALSE(after.box) << after.box->caption << ": " << after.box->text;
    ASSERT_TRUE(after.finished);
    EXPECT_TRUE(app.MainEnabled());

    const Rows rows = app.GridRows();
    if (GetParam().answer == IDOK) {
        EXPECT_NE(FindRow(rows, "gui_sample.exe"), nullptr);
        ExpectSampleLibraryRow(rows);
    } else {
        EXPECT_EQ(rows.size(), 1u) << "no walk: the empty list leaves the headings alone";
    }
    EXPECT_EQ(ProcessesWithPath(program).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers,
                         ExtendedSearch,
                         ::testing::Values(ExtendedCase{"Ok", IDOK}, ExtendedCase{"Cancel", IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace talmod::e2e
