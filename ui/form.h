#pragma once

#include <windows.h>

#include <string>

#include "ui/menu.h"
#include "ui/window.h"

namespace talmod::ui {

// A top-level window with child controls and an optional menu bar. It routes WM_COMMAND to the
// control or menu item that sent it, keeps the keyboard focus across activation, shows the
// screen's hourglass, and turns the window messages into the virtual events below.
class Form : public Window {
  public:
    struct CreateArgs {
        const char* className = "TForm";
        std::string caption;
        int x = CW_USEDEFAULT;
        int y = CW_USEDEFAULT;
        int width = CW_USEDEFAULT;
        int height = CW_USEDEFAULT;
        HICON icon = nullptr;
        MainMenu* menu = nullptr;
    };
    // Creates the window hidden.
    void Create(const CreateArgs& args);
    void Show(int showCommand);

    int ClientWidth() const;
    int ClientHeight() const;
    // The control that gets the focus when the window is activated next.
    void SetActiveControl(HWND control) { activeControl_ = control; }
    HWND ActiveControl() const { return activeControl_; }
    // Brings the window forward and gives the focus back to its active control.
    void FocusForm();

  protected:
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // False refuses the close.
    virtual bool OnCloseQuery() { return true; }
    virtual void OnClose() {}
    virtual void OnResize() {}
    // A double click on the client area outside every child control.
    virtual void OnDblClick() {}
    virtual void OnDestroy() {}

  private:
    // The visible child control under a point of the client area, enabled or not.
    HWND ChildAt(POINT pt) const;
    // WM_NEXTDLGCTL as a dialog handles it.
    void MoveFocus(WPARAM wParam, LPARAM lParam);
    void RouteCommand(WPARAM wParam, LPARAM lParam);

    MainMenu* menu_ = nullptr;
    HWND activeControl_ = nullptr;
};

}  // namespace talmod::ui
