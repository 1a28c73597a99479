#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace talmod::ui {

// A font handle that is deleted with its owner. height is the LOGFONT height: negative for a
// character height in pixels.
class Font {
  public:
    Font() = default;
    Font(const char* face, int height, bool bold = false);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    void Reset(const char* face, int height, bool bold = false);
    HFONT Handle() const { return font_; }
    int Height() const { return height_; }

  private:
    HFONT font_ = nullptr;
    int height_ = 0;
};

// The small icon that the system would make of icon for a class registered without one,
// made once for the run: the main window's class and the application's share the program's
// icon, and each registration would otherwise scale it again.
HICON SmallIconOf(HICON icon);

// The object behind a window. Windows of our own classes link to it on WM_NCCREATE; stock
// controls are linked right after creation. GWLP_USERDATA holds the Window*.
class Window {
  public:
    Window() = default;
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return hwnd_; }
    static Window* FromHandle(HWND hwnd);

    std::string Text() const;
    virtual void SetText(const std::string& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    // Position and size relative to the parent's client area (the screen for a top-level window).
    RECT Bounds() const;
    void SetBounds(int x, int y, int width, int height);
    void SetFont(HFONT font);
    void Focus();
    int Id() const;

    // A WM_COMMAND notification sent by this window to its parent.
    virtual void OnCommand(int code) { (void)code; }

  protected:
    // Registers a class of our own whose procedure forwards to HandleMessage.
    static void RegisterWindowClass(const char* className,
                                    UINT style,
                                    HICON icon,
                                    HCURSOR cursor,
                                    HBRUSH background);
    HWND CreateOwnWindow(DWORD exStyle,
                         const char* className,
                         const std::string& text,
                         DWORD style,
                         int x,
                         int y,
                         int width,
                         int height,
                         HWND parent,
                         HMENU menuOrId);
    HWND CreateStockControl(DWORD exStyle,
                            const char* className,
                            const std::string& text,
                            DWORD style,
                            int x,
                            int y,
                            int width,
                            int height,
                            HWND parent,
                            int id,
                            HFONT font);

    virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;

  private:
    static LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

// Geometry and font shared by the child-control argument structs.
struct ControlArgs {
    HWND parent = nullptr;
    int id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text;
    HFONT font = nullptr;
};

// Sizes itself to its text, as the designer's labels do; the access key in its caption moves
// the focus to the control created right after it.
class Label : public Window {
  public:
    void Create(const ControlArgs& args);
    void SetText(const std::string& text) override;

  private:
    void FitToText();
};

class Button : public Window {
  public:
    void Create(const ControlArgs& args);
    void OnCommand(int code) override;

    std::function<void()> onClick;
};

// An editable text with a drop-down list (an edit child inside the combo box).
class ComboBox : public Window {
  public:
    struct CreateArgs : ControlArgs {
        int itemHeight = 0;  // 0 leaves the system's
        int dropDownCount = 8;
    };
    void Create(const CreateArgs& args);
    void AddItem(const std::string& text);
    void Clear();
    int Count() const;
    std::string Item(int index) const;
};

}  // namespace talmod::ui
