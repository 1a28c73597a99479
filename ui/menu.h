#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talmod::ui {

class MainMenu;

// An item of the menu bar or of one of its drop-down menus. Items are addressed by position in
// their parent menu, so that drop-down menus (which have no command id) work the same way.
class MenuItem {
  public:
    int Id() const { return id_; }
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // False when this item or the drop-down menu that holds it is disabled.
    bool Reachable() const;

    std::function<void()> onClick;

  private:
    friend class MainMenu;
    MainMenu* owner_ = nullptr;
    MenuItem* parentItem_ = nullptr;  // the drop-down menu's item on the bar, or null
    HMENU parentMenu_ = nullptr;
    HMENU popup_ = nullptr;  // for a drop-down menu
    int position_ = 0;
    int id_ = 0;
    std::string caption_;
    bool enabled_ = true;
    bool checked_ = false;
};

class MainMenu {
  public:
    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    MenuItem& AddPopup(const std::string& caption);
    // A command item, in popup or (when popup is null) on the bar itself.
    MenuItem& AddItem(MenuItem* popup, int id, const std::string& caption);
    void AddSeparator(MenuItem& popup);

    HMENU Handle() const { return bar_; }
    // The window that shows the bar, so that changes of bar items are redrawn.
    void AttachTo(HWND window);
    MenuItem* FindById(int id);
    void Redraw();

  private:
    HMENU bar_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace talmod::ui
