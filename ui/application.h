#pragma once

#include <windows.h>

#include <string>

namespace talmod::ui {

// The application object: its title, the message loop, the processing of pending messages,
// the message boxes it owns and the default error handler.
class Application {
  public:
    static Application& Instance();

    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& Title() const { return title_; }

    // The window whose closing ends the loop, and that owns the application's message boxes.
    void SetMainWindow(HWND window) { mainWindow_ = window; }
    HWND MainWindow() const { return mainWindow_; }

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

    std::string title_;
    HWND mainWindow_ = nullptr;
};

}  // namespace talmod::ui
