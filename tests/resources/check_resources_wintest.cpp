// A hundred checks of a running program leave the kernel handles, the GDI objects and the
// windows of the process where they were. Wine answers GetGuiResources and
// GetProcessHandleCount with 0, so each is counted by probing: handle values with
// GetHandleInformation, GDI handle slots with GetObjectType, windows by enumerating. The main
// window runs in this process (GDI objects cannot be seen from another one) and checks this
// very program, which is running and so is not started.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "app/ids.h"
#include "app/main_window.h"

namespace talmod {
namespace {

// Kernel handles are multiples of 4; a run of unused values this long ends the table.
int CountKernelHandles() {
    int count = 0;
    int unused = 0;
    for (UINT_PTR value = 4; unused < 16384; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            unused = 0;
        } else {
            ++unused;
        }
    }
    return count;
}

// The low word of a GDI handle is its slot in the process's table; Wine takes a handle with
// an empty high word for whichever object holds the slot.
int CountGdiObjects() {
    int count = 0;
    for (UINT_PTR slot = 1; slot < 0x10000; ++slot) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) {
            ++count;
        }
    }
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lp) {
    ++*reinterpret_cast<int*>(lp);
    EnumChildWindows(hwnd, CountChild, lp);
    return TRUE;
}

int CountWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

struct Counts {
    int handles;
    int gdiObjects;
    int windows;
};

Counts Take() {
    return Counts{CountKernelHandles(), CountGdiObjects(), CountWindows()};
}

std::string OwnPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length);
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The counts themselves must see what they are to count, or a flat line proves nothing.
HWND MakeWindow(HWND parent) {
    return CreateWindowExA(0, "STATIC", "probe", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           nullptr, nullptr);
}

TEST(Resources, TheCountsSeeWhatIsMadeAndReleased) {
    // A thread's top-level windows bring what the thread keeps while it has any (Wine adds a
    // window of its own and a few handles then): the window counted is a child.
    HWND parent = MakeWindow(nullptr);
    const Counts before = Take();
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HWND window = MakeWindow(parent);
    const Counts made = Take();
    EXPECT_EQ(made.handles, before.handles + 1);
    EXPECT_EQ(made.gdiObjects, before.gdiObjects + 1);
    EXPECT_EQ(made.windows, before.windows + 1);
    DestroyWindow(window);
    DeleteObject(brush);
    CloseHandle(event);
    const Counts released = Take();
    EXPECT_EQ(released.handles, before.handles);
    EXPECT_EQ(released.gdiObjects, before.gdiObjects);
    EXPECT_EQ(released.windows, before.windows);
    DestroyWindow(parent);
}

TEST(Resources, AHundredChecksOfARunningProgramLeaveTheCountsFlat) {
    const std::string ini = "C:\\windows\\TALMOD.INI";
    std::optional<std::string> savedIni;
    if (std::ifstream in(ini, std::ios::binary); in) {
        savedIni = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    DeleteFileA(ini.c_str());
    {
        TForm1 form;
        form.Create();
        ASSERT_NE(form.Handle(), nullptr);
        form.Show(SW_SHOWNOACTIVATE);
        Pump();
        form.SetProgramText(OwnPath());
        const auto check = [&] {
            form.StartButtonClick();
            Pump();
        };
        // The first checks make what is kept for good: the list, the grid's rows and buffer.
        check();
        check();
        ASSERT_GT(form.Tabelle.RowCount(), 2) << "the check listed no modules";
        ASSERT_TRUE(form.PrintButton.Enabled());
        const Counts before = Take();
        for (int i = 0; i < 100; ++i) {
            check();
        }
        const Counts after = Take();
        EXPECT_GT(form.Tabelle.RowCount(), 2);
        EXPECT_EQ(form.StartButton.Text(), "&Version's Check");
        // Flat: a leak of one per check would show as a hundred.
        EXPECT_LE(after.handles, before.handles) << "kernel handles " << before.handles << " -> " << after.handles;
        EXPECT_LE(after.gdiObjects, before.gdiObjects)
            << "GDI objects " << before.gdiObjects << " -> " << after.gdiObjects;
        EXPECT_LE(after.windows, before.windows) << "windows " << before.windows << " -> " << after.windows;
        std::printf("after 100 checks: %d -> %d kernel handles, %d -> %d GDI objects, %d -> %d windows\n",
                    before.handles, after.handles, before.gdiObjects, after.gdiObjects, before.windows,
                    after.windows);
        SendMessageA(form.Handle(), WM_CLOSE, 0, 0);
        Pump();
    }
    DeleteFileA(ini.c_str());
    if (savedIni) {
        std::ofstream(ini, std::ios::binary) << *savedIni;
    }
}

}  // namespace
}  // namespace talmod
