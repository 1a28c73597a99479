// The real program checked a hundred times in a row on a program that runs already: its kernel
// handles and its windows stay where they were, counted from outside (Wine answers
// GetProcessHandleCount and GetGuiResources with 0): handles by duplicating every handle value
// of the process, windows by enumerating them. Its GDI objects, which no other process can see,
// are counted in tests/resources.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/ids.h"
#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

// Kernel handles are multiples of 4; a run of unused values this long ends the table.
int CountHandles(HANDLE process) {
    int count = 0;
    int unused = 0;
    for (UINT_PTR value = 4; unused < 16384; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return count;
}

struct WindowCount {
    DWORD pid;
    int count;
};

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++reinterpret_cast<WindowCount*>(lp)->count;
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<WindowCount*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == c->pid) {
        ++c->count;
        EnumChildWindows(hwnd, CountChild, lp);
    }
    return TRUE;
}

int CountWindows(DWORD pid) {
    WindowCount c{pid, 0};
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&c));
    return c.count;
}

TEST(Resources, TheHandleCountSeesAHandleMadeAndClosed) {
    HANDLE self = OpenProcess(PROCESS_DUP_HANDLE, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    const int before = CountHandles(self);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(CountHandles(self), before + 1);
    CloseHandle(event);
    EXPECT_EQ(CountHandles(self), before);
    CloseHandle(self);
}

TEST(Resources, AHundredChecksOfARunningProgramLeaveHandlesAndWindowsFlat) {
    const std::string program = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    // The first check starts the sample; every later one finds it running.
    auto end = app.Check(program);
    ASSERT_TRUE(end.finished) << (end.box ? end.box->caption + ": " + end.box->text : "no end");
    end = app.Check(program);
    ASSERT_TRUE(end.finished) << (end.box ? end.box->caption + ": " + end.box->text : "no end");
    ASSERT_EQ(ProcessesWithPath(program).size(), 1u);

    HANDLE process = OpenProcess(PROCESS_DUP_HANDLE, FALSE, app.Pid());
    ASSERT_NE(process, nullptr);
    const int handlesBefore = CountHandles(process);
    const int windowsBefore = CountWindows(app.Pid());
    ASSERT_GT(handlesBefore, 0);
    ASSERT_GT(windowsBefore, 0);
    for (int i = 0; i < 100; ++i) {
        end = app.Check(program);
        ASSERT_TRUE(end.finished) << "check " << i << ": "
                                  << (end.box ? end.box->caption + ": " + end.box->text : "no end");
    }
    const int handlesAfter = CountHandles(process);
    const int windowsAfter = CountWindows(app.Pid());
    CloseHandle(process);
    EXPECT_EQ(ProcessesWithPath(program).size(), 1u) << "a running program is never started again";
    // Flat: a leak of one per check would show as a hundred.
    EXPECT_LE(handlesAfter, handlesBefore) << "kernel handles " << handlesBefore << " -> " << handlesAfter;
    EXPECT_LE(windowsAfter, windowsBefore) << "windows " << windowsBefore << " -> " << windowsAfter;
    std::printf("after 100 checks: %d -> %d kernel handles, %d -> %d windows\n", handlesBefore, handlesAfter,
                windowsBefore, windowsAfter);
}

}  // namespace
}  // namespace talmod::e2e
