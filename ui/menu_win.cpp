/*
 * Builds a Win32 menu bar with drop-down menus and keeps a MenuItem beside each entry except
 * separators. Setters store the new state in the item and pass it to the system menu by position.
 * Changes to captions and enabled state on the bar also go through MainMenu::Redraw, which needs a
 * window from AttachTo to have an effect.
 */
#include "ui/menu.h"

namespace talmod::ui {

void MenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    // The API takes a non-const pointer, though setting a caption only reads the text.
    info.dwTypeData = const_cast<char*>(caption_.c_str());
    SetMenuItemInfoA(parentMenu_, static_cast<UINT>(position_), TRUE, &info);
    // Only items on the bar are visible all the time; a drop-down menu is drawn when it opens.
    if (!parentItem_ && owner_) {
        owner_->Redraw();
    }
}

void MenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    EnableMenuItem(parentMenu_, static_cast<UINT>(position_),
                   MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
    if (!parentItem_ && owner_) {
        owner_->Redraw();
    }
}

void MenuItem::SetChecked(bool checked) {
    checked_ = checked;
    CheckMenuItem(parentMenu_, static_cast<UINT>(position_),
                  MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool MenuItem::Reachable() const {
    // Climbs through the parents, so an enabled command in a disabled drop-down menu is not
    // reachable.
    return enabled_ && (!parentItem_ || parentItem_->Reachable());
}

MainMenu::MainMenu() : bar_(CreateMenu()) {}

MainMenu::~MainMenu() {
    // A menu attached to a window is destroyed with it.
    if (bar_ && !window_) {
        DestroyMenu(bar_);
    }
}

MenuItem& MainMenu::AddPopup(const std::string& caption) {
    auto item = std::make_unique<MenuItem>();
    item->owner_ = this;
    item->parentMenu_ = bar_;
    item->popup_ = CreatePopupMenu();
    // Taken before the append, so the count equals the new item's zero-based position.
    item->position_ = GetMenuItemCount(bar_);
    item->caption_ = caption;
    AppendMenuA(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(item->popup_), caption.c_str());
    items_.push_back(std::move(item));
    // The reference stays valid as items_ grows, since the vector moves only the pointers and not
    // the items.
    return *items_.back();
}

MenuItem& MainMenu::AddItem(MenuItem* popup, int id, const std::string& caption) {
    auto item = std::make_unique<MenuItem>();
    item->owner_ = this;
    item->parentItem_ = popup;
    item->parentMenu_ = popup ? popup->popup_ : bar_;
    item->position_ = GetMenuItemCount(item->parentMenu_);
    item->id_ = id;
    item->caption_ = caption;
    AppendMenuA(item->parentMenu_, MF_STRING, static_cast<UINT_PTR>(id), caption.c_str());
    items_.push_back(std::move(item));
    return *items_.back();
}

void MainMenu::AddSeparator(MenuItem& popup) {
    // A separator takes up a position: after two items and a separator the next item gets position
    // 3.
    AppendMenuA(popup.popup_, MF_SEPARATOR, 0, nullptr);
}

void MainMenu::AttachTo(HWND window) {
    window_ = window;
}

MenuItem* MainMenu::FindById(int id) {
    if (id == 0) {
        return nullptr;
    }
    for (auto& item : items_) {
        // Drop-down menus are skipped because their id_ stays 0. If an id was added twice, the
        // first item added is found.
        if (!item->popup_ && item->id_ == id) {
            return item.get();
        }
    }
    return nullptr;
}

void MainMenu::Redraw() {
    // The window may have been destroyed while this object lives on.
    if (window_ && IsWindow(window_)) {
        DrawMenuBar(window_);
    }
}

}  // namespace talmod::ui
