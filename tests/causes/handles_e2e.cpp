// A hundred checks that start their program leave the program's kernel handle count flat: the
// wait after each start polls without taking a handle (a WaitForInputIdle per poll cost one
// each under Wine). The handles are counted through the process's handle list, by duplicating
// every value it may hold (GetProcessHandleCount answers 0 under Wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/e2e/e2e_common.h"

namespace talmod::e2e {
namespace {

int HandleCount(HANDLE process) {
    int count = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        HANDLE copy = nullptr;
        if (DuplicateHandle(process, reinterpret_cast<HANDLE>(value), GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            CloseHandle(copy);
            ++count;
        }
    }
    return count;
}

TEST(Handles, HundredChecksThatStartTheirProgramLeaveTheCountFlat) {
    const std::string program = Sample("gui_sample.exe");
    Talmod app;
    app.KillOnExit(program);
    TerminateProcessesWithPath(program);
    ASSERT_TRUE(app.Start());
    const auto check = [&] {
        const auto end = app.Check(program);
        ASSERT_FALSE(end.box) << end.box->caption << ": " << end.box->text;
        ASSERT_TRUE(end.finished);
        ASSERT_EQ(TerminateProcessesWithPath(program), 1) << "started once";
        ASSERT_TRUE(WaitFor([&] { return ProcessesWithPath(program).empty(); }));
    };
    // The first checks may set up what the program keeps for good.
    for (int i = 0; i < 3; ++i) {
        check();
    }
    const int before = HandleCount(app.Process());
    ASSERT_GT(before, 0);
    for (int i = 0; i < 100 && !HasFatalFailure(); ++i) {
        check();
    }
    EXPECT_LE(HandleCount(app.Process()), before + 3) << "before: " << before;
}

}  // namespace
}  // namespace talmod::e2e
