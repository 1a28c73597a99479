#include "ui/application.h"

#include <exception>

#include "ui/error_text.h"

namespace talmod::ui {

Application& Application::Instance() {
    static Application app;
    return app;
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
