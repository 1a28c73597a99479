/*
 * Drives the shared Application instance with real windows and the thread's own message queue.
 * SetUp creates a fresh CountingForm for each test; messages posted to it come out through
 * ProcessMessages or Run, and its count shows how many kCount messages were dispatched. The
 * instance outlives each test, so tests that register a main window set it back to null at the
 * end.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/form.h"

namespace talmod::ui {
namespace {

constexpr UINT kCount = WM_APP + 1;

// Counts the kCount messages that reach it.
class CountingForm : public Form {
  public:
    int count = 0;

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kCount) {
            ++count;
            return 0;
        }
        return Form::HandleMessage(msg, wParam, lParam);
    }
};

class ApplicationLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        Form::CreateArgs a;
        a.className = "TApplicationTestForm";
        form_.Create(a);
        // A fatal failure here skips the test body, so the tests use the handle unchecked.
        ASSERT_NE(form_.Handle(), nullptr);
    }
    void TearDown() override {
        MSG msg;
        // With no window filter this also removes thread messages, so a leftover WM_QUIT cannot
        // end the next test's Run early.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    CountingForm form_;
};

TEST_F(ApplicationLoop, ProcessMessagesDispatchesWhatIsWaiting) {
    for (int i = 0; i < 3; ++i) {
        PostMessageA(form_.Handle(), kCount, 0, 0);
    }
    Application::Instance().ProcessMessages();
    EXPECT_EQ(form_.count, 3);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, form_.Handle(), kCount, kCount, PM_NOREMOVE));
}

TEST_F(ApplicationLoop, ProcessMessagesLeavesTheQuitForTheLoop) {
    PostQuitMessage(7);
    PostMessageA(form_.Handle(), kCount, 0, 0);
    Application::Instance().ProcessMessages();
    MSG msg;
    // The quit must still be queued with its code, 7, in wParam; if ProcessMessages swallowed it,
    // an outer loop would never end.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ApplicationLoop, RunDispatchesUntilQuitAndReturnsItsCode) {
    PostMessageA(form_.Handle(), kCount, 0, 0);
    PostMessageA(form_.Handle(), kCount, 0, 0);
    // Windows delivers WM_QUIT only once no posted messages remain, so both kCount messages are
    // dispatched before Run returns 3.
    PostQuitMessage(3);
    EXPECT_EQ(Application::Instance().Run(), 3);
    EXPECT_EQ(form_.count, 2);
}

TEST_F(ApplicationLoop, ClosingTheMainWindowEndsTheLoop) {
    Application::Instance().SetMainWindow(form_.Handle());
    PostMessageA(form_.Handle(), WM_CLOSE, 0, 0);
    // Nothing here posts a quit: closing the registered main window has to end Run, with code 0.
    EXPECT_EQ(Application::Instance().Run(), 0);
    EXPECT_FALSE(IsWindow(form_.Handle()));
    Application::Instance().SetMainWindow(nullptr);
}

// The task bar shows the application's title: its button belongs to the application window,
// which owns the main window, and an owned window without WS_EX_APPWINDOW has no button.
TEST_F(ApplicationLoop, TheApplicationWindowCarriesTheTitleAndOwnsTheMainWindow) {
    Application& app = Application::Instance();
    app.SetTitle("QMR - TALMOD V3.0");
    app.SetMainWindow(form_.Handle());
    // Kept in a local because Handle() is null by the end, when the old value is still needed for
    // IsWindow.
    HWND handle = app.Handle();
    ASSERT_NE(handle, nullptr);
    char text[64] = {};
    GetWindowTextA(handle, text, sizeof(text));
    EXPECT_STREQ(text, "QMR - TALMOD V3.0");
    EXPECT_TRUE(IsWindowVisible(handle)) << "a hidden window has no task-bar button";
    EXPECT_EQ(GetParent(handle), nullptr);
    EXPECT_EQ(GetWindow(handle, GW_OWNER), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(handle, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    RECT r{};
    GetWindowRect(handle, &r);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);

    EXPECT_EQ(GetWindow(form_.Handle(), GW_OWNER), handle);
    EXPECT_EQ(GetWindowLongPtrA(form_.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindowLongPtrA(form_.Handle(), GWL_STYLE) & WS_CHILD, 0);

    app.SetTitle("Other");
    GetWindowTextA(handle, text, sizeof(text));
    EXPECT_STREQ(text, "Other");

    // From the task bar: minimising and restoring act on the main window, closing closes it.
    form_.Show(SW_SHOWNORMAL);
    // Sent, not posted, so the window has reacted before the next line looks; the later WM_CLOSE
    // is posted for Run to fetch.
    SendMessageA(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(form_.Handle()));
    EXPECT_FALSE(IsIconic(handle));
    SendMessageA(handle, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(form_.Handle()));
    EXPECT_TRUE(IsWindowVisible(form_.Handle()));
    PostMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(IsWindow(form_.Handle()));
    EXPECT_FALSE(IsWindow(handle)) << "no button is left once the main window is gone";
    EXPECT_EQ(app.Handle(), nullptr);
    app.SetMainWindow(nullptr);
}

}  // namespace
}  // namespace talmod::ui
