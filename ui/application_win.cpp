#include "ui/application.h"

#include <exception>

#include "ui/app_icon.h"
#include "ui/error_text.h"
#include "ui/window.h"

namespace talmod::ui {

namespace {

constexpr char kWindowClass[] = "TApplication";

}  // namespace

Application& Application::Instance() {
    static Application app;
    return app;
}

void Application::SetTitle(const std::string& title) {
    title_ = title;
    if (handle_) {
        SetWindowTextA(handle_, title_.c_str());
    }
}

void Application::CreateHandle() {
    if (handle_ && IsWindow(handle_)) {
        return;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExA(instance, kWindowClass, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &Application::WindowProc;
        wc.hInstance = instance;
        wc.hIcon = ProgramIcon();
        wc.hIconSm = SmallIconOf(wc.hIcon);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClass;
        RegisterClassExA(&wc);
    }
    // No size, in the middle of the screen: nothing of it is seen but its task-bar button.
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
    handle_ = CreateWindowExA(0, kWindowClass, title_.c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0,
                              0, nullptr, nullptr, instance, nullptr);
}

void Application::SetMainWindow(HWND window) {
    mainWindow_ = window;
    if (!window || !IsWindow(window)) {
        return;
    }
    CreateHandle();
    if (!handle_) {
        // Without it the main window keeps a button of its own, with its caption.
        return;
    }
    // For a top-level window this slot is its owner.
    SetWindowLongPtrA(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(handle_));
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CALLBACK Application::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Application& app = Instance();
    HWND main = (app.mainWindow_ && IsWindow(app.mainWindow_)) ? app.mainWindow_ : nullptr;
    if (hwnd == app.handle_ && main) {
        switch (msg) {
            case WM_SYSCOMMAND:
                switch (wParam & 0xFFF0) {
                    case SC_MINIMIZE:
                        ShowWindow(main, SW_MINIMIZE);
                        return 0;
                    case SC_RESTORE:
                        ShowWindow(main, SW_RESTORE);
                        return 0;
                    case SC_CLOSE:
                        PostMessageA(main, WM_CLOSE, 0, 0);
                        return 0;
                    default:
                        break;
                }
                break;
            case WM_CLOSE:
                PostMessageA(main, WM_CLOSE, 0, 0);
                return 0;
            case WM_ACTIVATE:
                // Not while the main window is being hidden or destroyed: the activation comes
                // back here, its owner, and must not go round.
                if (LOWORD(wParam) != WA_INACTIVE && IsWindowVisible(main)) {
                    // A click on the task-bar button activates this window; the user means the
                    // main window, or the box or dialog that is up in front of it.
                    if (IsIconic(main)) {
                        ShowWindow(main, SW_RESTORE);
                    }
                    HWND popup = GetLastActivePopup(main);
                    SetActiveWindow(popup && IsWindowEnabled(popup) ? popup : main);
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void Application::Dispatch(MSG& msg) {
    // Tab, the arrow keys between buttons and the access keys work in the main window as in a
    // dialog.
    if (mainWindow_ && IsWindow(mainWindow_) && msg.hwnd &&
        (msg.hwnd == mainWindow_ || IsChild(mainWindow_, msg.hwnd)) && IsDialogMessageA(mainWindow_, &msg)) {
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

int Application::Run() {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The main window is gone: so goes the task-bar button.
            if (handle_ && !(mainWindow_ && IsWindow(mainWindow_))) {
                DestroyWindow(handle_);
                handle_ = nullptr;
            }
            return static_cast<int>(msg.wParam);
        }
        if (got == -1) {
            return -1;
        }
        Dispatch(msg);
    }
}

void Application::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        Dispatch(msg);
    }
}

int Application::ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    HWND owner = (mainWindow_ && IsWindow(mainWindow_)) ? mainWindow_ : nullptr;
    const int answer = MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
    if (answer == 0) {
        // No box could be shown (no desktop yet, out of memory): leave the text for a debugger.
        OutputDebugStringA((caption + ": " + text + "\n").c_str());
    }
    return answer;
}

void Application::ShowError(const std::string& message) {
    ShowMessageBox(ErrorBoxText(message), title_, MB_ICONERROR);
}

void Application::HandleException() {
    std::string message = "Unknown error";
    try {
        throw;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
    }
    // The handler itself must not throw back into a window procedure.
    try {
        ShowError(message);
    } catch (...) {
    }
}

}  // namespace talmod::ui
