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
        ASSERT_NE(form_.Handle(), nullptr);
    }
    void TearDown() override {
        MSG msg;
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
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(ApplicationLoop, RunDispatchesUntilQuitAndReturnsItsCode) {
    PostMessageA(form_.Handle(), kCount, 0, 0);
    PostMessageA(form_.Handle(), kCount, 0, 0);
    PostQuitMessage(3);
    EXPECT_EQ(Application::Instance().Run(), 3);
    EXPECT_EQ(form_.count, 2);
}

TEST_F(ApplicationLoop, ClosingTheMainWindowEndsTheLoop) {
    Application::Instance().SetMainWindow(form_.Handle());
    PostMessageA(form_.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Application::Instance().Run(), 0);
    EXPECT_FALSE(IsWindow(form_.Handle()));
    Application::Instance().SetMainWindow(nullptr);
}

}  // namespace
}  // namespace talmod::ui
