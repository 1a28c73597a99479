/*
 * Turns window messages into the form's virtual events and passes commands to the menu item or
 * child control they belong to. Messages arrive in HandleMessage, and those it does not consume go
 * to Default. activeControl_ carries the keyboard focus across deactivation: WM_ACTIVATE and
 * FocusForm save it and give it back, and each restore first checks that it is still a child.
 * Create must come first; until then Show does nothing and the client sizes are 0.
 */
#include "ui/form.h"

#include "ui/application.h"
#include "ui/screen.h"

namespace talmod::ui {

void Form::Create(const CreateArgs& a) {
    // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, and OnDblClick would never run.
    RegisterWindowClass(a.className, CS_DBLCLKS, a.icon ? a.icon : LoadIcon(nullptr, IDI_APPLICATION),
                        LoadCursor(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    menu_ = a.menu;
    CreateOwnWindow(0, a.className, a.caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, a.x, a.y, a.width,
                    a.height, nullptr, menu_ ? menu_->Handle() : nullptr);
    if (menu_ && hwnd_) {
        menu_->AttachTo(hwnd_);
    }
}

void Form::Show(int showCommand) {
    if (hwnd_) {
        ShowWindow(hwnd_, showCommand);
        UpdateWindow(hwnd_);
    }
}

int Form::ClientWidth() const {
    RECT r{};
    if (hwnd_) {
        GetClientRect(hwnd_, &r);
    }
    return r.right - r.left;
}

int Form::ClientHeight() const {
    RECT r{};
    if (hwnd_) {
        GetClientRect(hwnd_, &r);
    }
    return r.bottom - r.top;
}

void Form::FocusForm() {
    if (!hwnd_) {
        return;
    }
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) {
        // Saved before the window comes forward, because activation runs the WM_ACTIVATE case,
        // which focuses activeControl_.
        activeControl_ = focus;
    }
    if (GetForegroundWindow() != hwnd_ && IsWindowEnabled(hwnd_)) {
        SetForegroundWindow(hwnd_);
    }
    SetFocus(activeControl_ && IsChild(hwnd_, activeControl_) ? activeControl_ : hwnd_);
}

HWND Form::ChildAt(POINT pt) const {
    // Disabled controls pass the mouse on to the window; they are still not its free area.
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Tests the child's own style bit; IsWindowVisible would also be false whenever the form
        // itself is hidden.
        if (!(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE)) {
            continue;
        }
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        if (PtInRect(&r, pt)) {
            return child;
        }
    }
    return nullptr;
}

void Form::MoveFocus(WPARAM wParam, LPARAM lParam) {
    HWND target = nullptr;
    // A nonzero low word means wParam is the window to focus; otherwise wParam 0 asks for the next
    // tab stop and nonzero for the previous one.
    if (LOWORD(lParam)) {
        target = reinterpret_cast<HWND>(wParam);
    } else {
        HWND focus = GetFocus();
        target = GetNextDlgTabItem(hwnd_, focus && IsChild(hwnd_, focus) ? focus : nullptr, wParam != 0);
    }
    if (!target || !IsChild(hwnd_, target)) {
        return;
    }
    SetFocus(target);
    // Edit controls report this flag; 0 to -1 selects their whole text, as tabbing does in a
    // dialog.
    if (SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) {
        SendMessageA(target, EM_SETSEL, 0, -1);
    }
}

void Form::RouteCommand(WPARAM wParam, LPARAM lParam) {
    // A disabled window takes no commands: nothing a user could not do reaches a handler.
    if (!IsWindowEnabled(hwnd_)) {
        return;
    }
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND child = reinterpret_cast<HWND>(lParam);
    if (!child) {
        // Menu commands carry code 0 and no window handle. A known id ends here even if its item
        // cannot be clicked, so it is not then taken for a control's id.
        if (code == 0 && menu_) {
            if (MenuItem* item = menu_->FindById(id)) {
                if (item->Reachable() && item->onClick) {
                    item->onClick();
                }
                return;
            }
        }
        // A command posted from outside that names a control only by its id.
        child = GetDlgItem(hwnd_, id);
        if (!child) {
            return;
        }
    }
    Window* control = FromHandle(child);
    // Only an enabled direct child gets the notification; a grandchild's is dropped.
    if (control && control->Handle() == child && GetParent(child) == hwnd_ && IsWindowEnabled(child)) {
        control->OnCommand(code);
    }
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            RouteCommand(wParam, lParam);
            return 0;
        case WM_NEXTDLGCTL:
            // The dialog navigation (access keys of labels) asks for this as a dialog would.
            MoveFocus(wParam, lParam);
            return 0;
        case WM_SETCURSOR:
            if (ApplyScreenCursor()) {
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd_, focus)) {
                    activeControl_ = focus;
                }
            } else if (!HIWORD(wParam)) {
                // Reached only with a zero high word; a nonzero one marks a minimised window.
                SetFocus(activeControl_ && IsChild(hwnd_, activeControl_) ? activeControl_ : hwnd_);
            }
            return 0;
        case WM_SETFOCUS:
            // The window itself never keeps the focus while it has a control to hand it to.
            if (activeControl_ && IsChild(hwnd_, activeControl_) && IsWindowEnabled(activeControl_)) {
                SetFocus(activeControl_);
            }
            return 0;
        case WM_CLOSE:
            if (OnCloseQuery()) {
                // OnClose still has a live window; DestroyWindow then sends WM_DESTROY, so
                // OnDestroy runs before it returns.
                OnClose();
                DestroyWindow(hwnd_);
            }
            return 0;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) {
                OnResize();
            }
            return 0;
        case WM_LBUTTONDBLCLK: {
            // The coordinates are signed: 0xFFFF means -1, not 65535.
            const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (!ChildAt(pt)) {
                OnDblClick();
            }
            return 0;
        }
        case WM_DESTROY:
            OnDestroy();
            // Destroying any other form leaves the message loop running.
            if (Application::Instance().MainWindow() == hwnd_) {
                PostQuitMessage(0);
            }
            return 0;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}

}  // namespace talmod::ui
