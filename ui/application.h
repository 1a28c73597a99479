#pragma once

#include <windows.h>

#include <string>

namespace talmod::ui {

// The application object: its title, the message loop, the processing of pending messages,
// the message boxes it owns and the default error handler.
//
// The task bar shows the title, not the main window's caption: the application has a window of
// its own, of no size, that carries the task-bar button and owns the main window (an owned
// window gets no button). It hands minimising, restoring, activation and closing on to the
// main window.
class Application {
  public:
    static Application& Instance();

    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // The window whose closing ends the loop, and that owns the application's message boxes.
    // Call it before the window is shown: it becomes owned by the application window, which
    // is created and shown here.
    void SetMainWindow(HWND window);
    HWND MainWindow() const { return mainWindow_; }
    // The window with the task-bar button; null until there is a main window.
    HWND Handle() const { return handle_; }

    // GetMessage until WM_QUIT; returns its exit code (or -1 when GetMessage fails).
    int Run();
    // Dispatches every message waiting now and returns. A WM_QUIT found on the way is posted
    // again, so that the loop of Run still sees it.
    void ProcessMessages();

    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags);

    // The default error handler; call it inside a catch block. Shows the error's message
    // followed by a full stop, captioned with the title, MB_ICONERROR; the program goes on.
    void HandleException();
    void ShowError(const std::string& message);

  private:
    void Dispatch(MSG& msg);
    void CreateHandle();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::string title_;
    HWND mainWindow_ = nullptr;
    HWND handle_ = nullptr;
};

}  // namespace talmod::ui
