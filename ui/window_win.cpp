/*
 * Ties C++ objects to window handles by keeping the object's pointer in the window's
 * GWLP_USERDATA. A window of a class registered here is linked during WM_NCCREATE, and from then
 * on its messages run from StaticProc through the virtual HandleMessage to Default. Stock controls
 * keep the system's window procedure and are linked only once created, so HandleMessage is not
 * called for them. Label, Button and ComboBox build on that second path and work their control by
 * sending it messages. Window methods called while hwnd_ is null do nothing or return an empty
 * value.
 */
#include "ui/window.h"

#include <vector>

#include "ui/application.h"

namespace talmod::ui {

Font::Font(const char* face, int height, bool bold) {
    Reset(face, height, bold);
}

Font::~Font() {
    if (font_) {
        DeleteObject(font_);
    }
}

// The old font is deleted before the new one exists, so a window that was given the old Handle()
// needs another SetFont afterwards. If CreateFontA fails, Handle() is null, and Window::SetFont
// ignores a null font.
void Font::Reset(const char* face, int height, bool bold) {
    if (font_) {
        DeleteObject(font_);
    }
    height_ = height;
    font_ = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        face);
}

// The handle is tested in three steps: it was set, it still names a window, and that window still
// links back here. The last step matters because the system can reuse a handle value for a
// different window.
Window::~Window() {
    // A child control is destroyed with its parent without telling us; its handle may be stale.
    if (hwnd_ && IsWindow(hwnd_) && FromHandle(hwnd_) == this) {
        // Unlinked first: the messages of the destruction must not reach a half-destroyed object.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        // With the link gone, StaticProc passes the closing messages straight to DefWindowProcA,
        // so a derived HandleMessage does not see WM_DESTROY on this path.
        DestroyWindow(hwnd_);
    }
}

// The slot is cast without a check, so this is meant for windows linked by Window. Other code may
// keep another type there, as the about dialog does with its TVerInfo pointer.
Window* Window::FromHandle(HWND hwnd) {
    return hwnd ? reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)) : nullptr;
}

std::string Window::Text() const {
    if (!hwnd_) {
        return {};
    }
    const int length = GetWindowTextLengthA(hwnd_);
    // One more char than the length leaves room for the terminator: "Ok" has length 2 and gets a
    // buffer of 3. The reported length may exceed the real one, so the result is cut to the count
    // that GetWindowTextA returns.
    std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    const int got = GetWindowTextA(hwnd_, buffer.data(), static_cast<int>(buffer.size()));
    return std::string(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void Window::SetText(const std::string& text) {
    if (hwnd_) {
        SetWindowTextA(hwnd_, text.c_str());
    }
}

bool Window::Enabled() const {
    return hwnd_ && IsWindowEnabled(hwnd_);
}

void Window::SetEnabled(bool enabled) {
    if (hwnd_) {
        EnableWindow(hwnd_, enabled ? TRUE : FALSE);
    }
}

bool Window::Visible() const {
    return hwnd_ && IsWindowVisible(hwnd_);
}

RECT Window::Bounds() const {
    RECT r{};
    if (!hwnd_) {
        return r;
    }
    GetWindowRect(hwnd_, &r);
    // For a popup, GetParent returns the owner, and the bounds would come out relative to it.
    // Testing WS_CHILD keeps top-level windows in screen coordinates.
    HWND parent = (GetWindowLongPtrA(hwnd_, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd_) : nullptr;
    if (parent) {
        // The RECT is mapped as two points. With the parent's client origin at (100,200) on the
        // screen, (110,220)-(160,250) becomes (10,20)-(60,50).
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

void Window::SetBounds(int x, int y, int width, int height) {
    if (hwnd_) {
        SetWindowPos(hwnd_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void Window::SetFont(HFONT font) {
    if (hwnd_ && font) {
        // The control uses the handle but does not own it, so the font must outlive that use.
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void Window::Focus() {
    if (hwnd_) {
        SetFocus(hwnd_);
    }
}

int Window::Id() const {
    return hwnd_ ? GetDlgCtrlID(hwnd_) : 0;
}

// One result is remembered: asking for A, A, B and A again makes three copies. The icon is shared
// between callers, so none of them may destroy it. A failed copy is remembered as null too, and a
// null hIconSm leaves the choice of small icon to the system.
HICON SmallIconOf(HICON icon) {
    static HICON made = nullptr;
    static HICON madeFrom = nullptr;
    if (!icon) {
        return nullptr;
    }
    if (icon != madeFrom) {
        // As RegisterClassEx does it when hIconSm is null: the best image of the icon's
        // resource for the small size.
        made = static_cast<HICON>(CopyImage(icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                            GetSystemMetrics(SM_CYSMICON), LR_COPYFROMRESOURCE));
        madeFrom = icon;
    }
    return made;
}

void Window::RegisterWindowClass(const char* className,
                                 UINT style,
                                 HICON icon,
                                 HCURSOR cursor,
                                 HBRUSH background) {
    WNDCLASSEXA wc{};
    // The first registration of a name wins: a later call with another style, icon, cursor or
    // brush changes nothing.
    if (GetClassInfoExA(GetModuleHandleA(nullptr), className, &wc)) {
        return;
    }
    wc = WNDCLASSEXA{};
    wc.cbSize = sizeof(wc);
    wc.style = style;
    wc.lpfnWndProc = &Window::StaticProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = icon;
    wc.hIconSm = SmallIconOf(icon);
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
}

HWND Window::CreateOwnWindow(DWORD exStyle,
                             const char* className,
                             const std::string& text,
                             DWORD style,
                             int x,
                             int y,
                             int width,
                             int height,
                             HWND parent,
                             HMENU menuOrId) {
    // Passing this as the creation parameter is what lets StaticProc make the link, so className
    // must have been registered through RegisterWindowClass.
    HWND hwnd = CreateWindowExA(exStyle, className, text.c_str(), style, x, y, width, height, parent,
                                menuOrId, GetModuleHandleA(nullptr), this);
    // hwnd_ was set on WM_NCCREATE already.
    return hwnd;
}

HWND Window::CreateStockControl(DWORD exStyle,
                                const char* className,
                                const std::string& text,
                                DWORD style,
                                int x,
                                int y,
                                int width,
                                int height,
                                HWND parent,
                                int id,
                                HFONT font) {
    // For a child window the menu argument carries the control id, which comes back in WM_COMMAND
    // and from Id(). During this call the control is not linked yet, so FromHandle gives null for
    // it.
    hwnd_ = CreateWindowExA(exStyle, className, text.c_str(), style, x, y, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                            nullptr);
    if (hwnd_) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetFont(font);
    }
    return hwnd_;
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return Default(msg, wParam, lParam);
}

LRESULT Window::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Needs hwnd_, which is why StaticProc sets it before the first HandleMessage call and clears
    // it after the last.
    return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

LRESULT CALLBACK Window::StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* self = nullptr;
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no link and get the
    // default handling.
    if (msg == WM_NCCREATE) {
        self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        if (self) {
            self->hwnd_ = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
    } else {
        self = FromHandle(hwnd);
    }
    if (!self) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    LRESULT result = 0;
    // No exception may cross into the system: the default error handler shows it and the
    // message loop goes on.
    try {
        result = self->HandleMessage(msg, wParam, lParam);
    } catch (...) {
        Application::Instance().HandleException();
        // FALSE for WM_NCCREATE makes the creation fail, so CreateWindowExA returns null.
        result = (msg == WM_NCCREATE) ? FALSE : 0;
    }
    // The last message of a window. The link is cleared after HandleMessage because Default still
    // needs hwnd_, and since self is written to here, a handler must not delete its own object.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = nullptr;
    }
    return result;
}

void Label::Create(const ControlArgs& a) {
    // SS_NOTIFY: a label is not transparent to the mouse, so a click on it is not one on the
    // window's free area.
    CreateStockControl(0, "STATIC", a.text, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOTIFY, a.x, a.y,
                       a.width, a.height, a.parent, a.id, a.font);
    // The width and height arguments serve only until this call; it needs the text and font that
    // CreateStockControl has already set.
    FitToText();
}

void Label::SetText(const std::string& text) {
    Window::SetText(text);
    FitToText();
}

void Label::FitToText() {
    if (!hwnd_) {
        return;
    }
    HDC dc = GetDC(hwnd_);
    if (!dc) {
        return;
    }
    // Null means the control uses the system font, which a fresh device context has selected
    // already.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd_, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const std::string text = Text();
    RECT r{0, 0, 0, 0};
    // DrawText measures as the static control draws: the '&' of the access key takes no room.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_LEFT);
    if (old) {
        SelectObject(dc, old);
    }
    ReleaseDC(hwnd_, dc);
    // The themed static control draws its text a little right of where DrawText measures it.
    constexpr int kThemeSlack = 3;
    // A text measured as 40 by 13 gives a label of 43 by 13; its position stays as it was.
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + kThemeSlack, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Button::Create(const ControlArgs& a) {
    CreateStockControl(0, "BUTTON", a.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, a.x, a.y,
                       a.width, a.height, a.parent, a.id, a.font);
}

void Button::OnCommand(int code) {
    // The function object being called lives in this Button, so a handler must neither replace
    // onClick nor destroy the Button while it runs.
    if (code == BN_CLICKED && onClick) {
        onClick();
    }
}

// With height 21, itemHeight 13 and dropDownCount 8 the list height is 21 + 13 * 8 + 2 = 127. With
// itemHeight 0 the sum uses 16 per row, and the item heights stay the system's.
void ComboBox::Create(const CreateArgs& a) {
    // The height given to the system is that of the open list; the closed box takes its
    // height from the selection field set below.
    const int listHeight = a.height + (a.itemHeight > 0 ? a.itemHeight : 16) * a.dropDownCount + 2;
    CreateStockControl(0, "COMBOBOX", a.text,
                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, a.x,
                       a.y, a.width, listHeight, a.parent, a.id, a.font);
    if (hwnd_ && a.itemHeight > 0) {
        SendMessageA(hwnd_, CB_SETITEMHEIGHT, 0, a.itemHeight);
        // The closed box: selection field plus its 3-pixel frame above and below.
        if (a.height > 6) {
            // The index -1 addresses the selection field, where 0 above addressed the list rows. A
            // height of 21 gives a field of 15; the test keeps the value above zero.
            SendMessageA(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), a.height - 6);
        }
    }
}

void ComboBox::AddItem(const std::string& text) {
    if (hwnd_) {
        // The style has no CBS_SORT, so items are appended and their indexes follow the order of
        // the calls.
        SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void ComboBox::Clear() {
    if (hwnd_) {
        // CB_RESETCONTENT empties the edit too; the text is not part of the list.
        const std::string text = Text();
        SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
        SetText(text);
    }
}

int ComboBox::Count() const {
    if (!hwnd_) {
        return 0;
    }
    const LRESULT n = SendMessageA(hwnd_, CB_GETCOUNT, 0, 0);
    return n == CB_ERR ? 0 : static_cast<int>(n);
}

std::string ComboBox::Item(int index) const {
    if (!hwnd_) {
        return {};
    }
    // CB_GETLBTEXT takes no buffer size, so the length must be asked first. An index out of range
    // gives CB_ERR and thus an empty string, the same as an empty item.
    const LRESULT length = SendMessageA(hwnd_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(hwnd_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data());
}

}  // namespace talmod::ui
