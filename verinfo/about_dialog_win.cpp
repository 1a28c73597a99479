/*
 * Shows the about dialog and runs its own message loop until it is closed. ShowModal creates the
 * window, its controls and their texts while still hidden, then disables the owner and pumps
 * messages until closed_ is set. The button, the access key and WM_CLOSE do no more than set that
 * flag; the window itself lives on until the TVerInfo is destroyed. An exception inside the window
 * procedure is parked in error_ and rethrown once the owner is usable again. As closed_ is not
 * reset, an object serves for one ShowModal call.
 */
#include "verinfo/about_dialog.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "base/errors.h"
#include "ui/application.h"
#include "ui/screen.h"
#include "verinfo/about_text.h"

namespace talmod {

namespace {

const char kClassName[] = "TVerInfo";
const COLORREF kSilver = RGB(192, 192, 192);
const int kClientWidth = 420;
const int kClientHeight = 242;

enum : int { kCommand1 = 1001, kGroupBox1 = 1002, kSLabel0 = 1003, kSymbol = 1004 };

// Sole owner of a font handle; a copy would delete the same handle twice, so copying is off.
class GdiFont {
  public:
    GdiFont(const char* face, int characterHeight) {
        LOGFONTA lf{};
        // Negative asks for the height of the characters; a positive value would mean the whole
        // cell, with its internal leading.
        lf.lfHeight = -characterHeight;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        // Cuts a longer face name to 31 characters and terminates it, as the field holds
        // LF_FACESIZE chars.
        lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
        font_ = CreateFontIndirectA(&lf);
    }
    ~GdiFont() {
        if (font_) {
            DeleteObject(font_);
        }
    }
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;
    HFONT get() const { return font_; }

  private:
    HFONT font_ = nullptr;
};

// The name may be an integer id in pointer form, so it is stored as it comes and not read as text.
BOOL CALLBACK TakeFirstIcon(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
    *reinterpret_cast<LPCSTR*>(found) = name;
    // Ends the enumeration at the first icon. EnumResourceNamesA then returns FALSE as well, so
    // ProgramIcon goes by the name and not by that result.
    return FALSE;
}

// The program's own icon, whatever its resource name; the default application icon for a
// program that carries none.
HICON ProgramIcon() {
    HMODULE module = GetModuleHandleA(nullptr);
    LPCSTR name = nullptr;
    EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_GROUP_ICON), TakeFirstIcon,
                       reinterpret_cast<LONG_PTR>(&name));
    HICON icon = nullptr;
    if (name) {
        // LR_SHARED leaves the icon with the system, so nobody here destroys it.
        icon = static_cast<HICON>(LoadImageA(module, name, IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR | LR_SHARED));
    }
    return icon ? icon : LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
}

class TVerInfo {
  public:
    explicit TVerInfo(int languageCode)
        : languageCode_(languageCode),
          systemFont_("System", 13),
          sansSerif_("MS Sans Serif", 12),
          background_(CreateSolidBrush(kSilver)) {}

    // The window goes first, while its brush and fonts still exist; the font members are destroyed
    // after this body. WM_NCDESTROY clears hwnd_, so a window already gone is not destroyed again.
    ~TVerInfo() {
        if (hwnd_) {
            DestroyWindow(hwnd_);
        }
        if (background_) {
            DeleteObject(background_);
        }
    }
    TVerInfo(const TVerInfo&) = delete;
    TVerInfo& operator=(const TVerInfo&) = delete;

    void ShowModal(HWND owner) {
        RegisterClassOnce();
        DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        DWORD exStyle = WS_EX_DLGMODALFRAME;
        RECT frame = {0, 0, kClientWidth, kClientHeight};
        // Grows the client area to the full frame. If the borders make it (-3,-26)-(423,245), the
        // window is 426 wide and 271 high and the client area is still 420 by 242.
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        int width = frame.right - frame.left;
        int height = frame.bottom - frame.top;
        // Centred on the primary screen, wherever the owner is: 1920 and 426 give x = 747.
        int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        // hwnd_ is assigned only when this returns, so HandleMessage works with its own hwnd
        // parameter during creation.
        hwnd_ = CreateWindowExA(exStyle, kClassName, "", style, x, y, width, height, owner, nullptr,
                                GetModuleHandleA(nullptr), this);
        if (!hwnd_) {
            throw PlatformError("The about dialog could not be created");
        }
        // The controls come first because Form_Load writes into label_. If either call throws, the
        // owner has not been disabled yet.
        CreateControls();
        Form_Load();

        // An owner that was disabled before, say by another modal window, must stay so afterwards.
        bool ownerWasEnabled = owner && IsWindowEnabled(owner);
        if (ownerWasEnabled) {
            EnableWindow(owner, FALSE);
        }
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        SetFocus(command1_);
        RunModalLoop();
        if (ownerWasEnabled) {
            // Enabled before the dialog is hidden: with the owner still disabled, the system would
            // activate some other window instead.
            EnableWindow(owner, TRUE);
            SetActiveWindow(owner);
        }
        ShowWindow(hwnd_, SW_HIDE);
        if (error_) {
            std::rethrow_exception(error_);
        }
    }

  private:
    static void RegisterClassOnce() {
        static bool registered = false;
        if (registered) {
            return;
        }
        WNDCLASSA wc{};
        wc.lpfnWndProc = StaticProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.lpszClassName = kClassName;
        wc.hbrBackground = nullptr;  // WM_ERASEBKGND paints silver
        if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            throw PlatformError("The about dialog's window class could not be registered");
        }
        // Set only on success, so a failed registration is tried again by the next dialog.
        registered = true;
    }

    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
            // Linked before self is read below, so WM_NCCREATE itself already reaches
            // HandleMessage.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<TVerInfo*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (!self) {
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        // No exception crosses the window procedure; ShowModal hands it on after the loop.
        try {
            return self->HandleMessage(hwnd, msg, wParam, lParam);
        } catch (...) {
            // Setting closed_ as well ends the modal loop; otherwise the error would wait there
            // until the user closed the dialog.
            self->error_ = std::current_exception();
            self->closed_ = true;
            return 0;
        }
    }

    LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
            case WM_ERASEBKGND: {
                RECT client;
                GetClientRect(hwnd, &client);
                FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
                // Nonzero tells the system that the background is done.
                return 1;
            }
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
                SetBkColor(reinterpret_cast<HDC>(wParam), kSilver);
                // The control fills its background with this brush, while SetBkColor covers the
                // cells behind the text; both need the same silver. The brush remains ours to
                // delete.
                return reinterpret_cast<LRESULT>(background_);
            case WM_COMMAND:
                // Mouse clicks and the Space key arrive here through the button. Enter and the
                // access key are caught earlier, in RunModalLoop.
                if (LOWORD(wParam) == kCommand1 && HIWORD(wParam) == BN_CLICKED) {
                    Command1_Click();
                }
                // IDOK and IDCANCEL from the keyboard mean nothing here: Command1 is neither
                // a default nor a cancel button.
                return 0;
            case WM_ACTIVATE:
                // Whenever the dialog becomes active again, the button takes the focus back.
                if (LOWORD(wParam) != WA_INACTIVE && command1_) {
                    // Returning without DefWindowProcA matters, as that would put the focus on the
                    // dialog itself.
                    SetFocus(command1_);
                    return 0;
                }
                break;
            case WM_SETFOCUS:
                if (command1_) {
                    SetFocus(command1_);
                    return 0;
                }
                break;
            case WM_CLOSE:
                // Not passed on, because the default handling would destroy the window while the
                // modal loop still runs.
                closed_ = true;
                return 0;
            case WM_NCDESTROY:
                SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                hwnd_ = nullptr;
                break;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    HWND CreateChild(const char* cls,
                     const char* text,
                     DWORD style,
                     int x,
                     int y,
                     int w,
                     int h,
                     int id,
                     HFONT font) {
        HWND child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, hwnd_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                     GetModuleHandleA(nullptr), nullptr);
        // Children made before the failing one are destroyed along with the dialog.
        if (!child) {
            throw PlatformError("The about dialog's controls could not be created");
        }
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return child;
    }

    void CreateControls() {
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(systemFont_.get()), FALSE);
        // Created first, so first in the tab order.
        command1_ = CreateChild("BUTTON", "&Ok", WS_TABSTOP | BS_PUSHBUTTON, 358, 31, 53, 29, kCommand1,
                                sansSerif_.get());
        CreateChild("BUTTON", "", BS_GROUPBOX | WS_CLIPSIBLINGS, 54, 0, 289, 151, kGroupBox1,
                    systemFont_.get());
        // The group box is a sibling and not the parent, so its origin (54,0) is added by hand.
        // The size of 1 by 1 lasts until SetLabelText.
        label_ = CreateChild("STATIC", "", SS_LEFT | SS_NOPREFIX, 54 + 10, 0 + 12, 1, 1, kSLabel0,
                             sansSerif_.get());
        HWND symbol = CreateChild("STATIC", "", SS_ICON, 10, 16, 32, 32, kSymbol, systemFont_.get());
        SendMessageA(symbol, STM_SETICON, reinterpret_cast<WPARAM>(ProgramIcon()), 0);
        // An icon control may take the size of its icon, so the intended rectangle is set again.
        SetWindowPos(symbol, nullptr, 10, 16, 32, 32, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Form_Load() {
        SetWindowTextA(hwnd_, AboutCaption(languageCode_).c_str());
        SetLabelText(AboutText(languageCode_));
        ui::SetScreenCursor(ui::CursorShape::Default);
    }

    // The label takes the size of its text.
    void SetLabelText(const std::string& text) {
        SetWindowTextA(label_, text.c_str());
        HDC dc = GetDC(label_);
        // Measured with the label's own font; a fresh device context would measure with the system
        // font.
        HGDIOBJ old = SelectObject(dc, sansSerif_.get());
        RECT box = {0, 0, 0, 0};
        // Without DT_SINGLELINE each CR LF starts a new line and adds to the height. DT_NOPREFIX
        // matches the label's SS_NOPREFIX.
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        ReleaseDC(label_, dc);
        SetWindowPos(label_, nullptr, 0, 0, box.right - box.left, box.bottom - box.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void Command1_Click() { closed_ = true; }

    // Keys are filtered before TranslateMessage and DispatchMessageA, so a message skipped with
    // continue reaches no window. The loop takes messages for the whole thread, which keeps the
    // application's other windows painting meanwhile.
    void RunModalLoop() {
        MSG msg;
        while (!closed_) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) {
                // The application is ending: the main loop must still see WM_QUIT.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // On failure msg holds nothing usable, and trying again could spin forever.
            if (got == -1) {
                break;
            }
            if (msg.message == WM_KEYDOWN && (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) {
                if (msg.wParam == VK_RETURN) {
                    // A push button does not react to Enter by itself, so the click is made here,
                    // and only while the button has the focus.
                    if (GetFocus() == command1_) {
                        Command1_Click();
                    }
                    continue;
                }
                if (msg.wParam == VK_ESCAPE) {
                    continue;
                }
            }
            // The caption's access key, with or without Alt, as in a dialog.
            if ((msg.message == WM_CHAR || msg.message == WM_SYSCHAR) &&
                (msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd)) && (msg.wParam == 'o' || msg.wParam == 'O')) {
                // The character was made by TranslateMessage from a key press in an earlier pass;
                // both cases are accepted because Shift and Caps Lock decide which one arrives.
                Command1_Click();
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    int languageCode_;
    GdiFont systemFont_;
    GdiFont sansSerif_;
    HBRUSH background_;
    HWND hwnd_ = nullptr;
    HWND command1_ = nullptr;
    HWND label_ = nullptr;
    bool closed_ = false;
    std::exception_ptr error_;
};

}  // namespace

void ShowAboutDialog(int languageCode) {
    TVerInfo dialog(languageCode);
    // Without a main window the owner is null, which ShowModal accepts.
    dialog.ShowModal(ui::Application::Instance().MainWindow());
}

}  // namespace talmod
