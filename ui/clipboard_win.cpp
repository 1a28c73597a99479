/*
 * Copies the text into a movable global block, then opens the clipboard, empties it and hands the
 * block over. The block is filled before opening, so other programs are kept out only briefly.
 * Scope guards close the clipboard and free an untaken block, also on a throw.
 */
#include "ui/clipboard.h"

#include <cstring>

#include "base/errors.h"

namespace talmod::ui {

namespace {

// Another program (Wine's clipboard manager, a clipboard viewer) may hold the clipboard for a
// moment.
bool OpenClipboardWithRetry(HWND owner) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (OpenClipboard(owner)) {
            return true;
        }
        // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (GetTickCount() - start >= 250) {
            return false;
        }
        Sleep(5);
    }
}

class OpenedClipboard {
  public:
    ~OpenedClipboard() { CloseClipboard(); }
};

class GlobalBlock {
  public:
    explicit GlobalBlock(size_t size) : block_(GlobalAlloc(GMEM_MOVEABLE, size)) {}
    ~GlobalBlock() {
        if (block_) {
            GlobalFree(block_);
        }
    }
    HGLOBAL Get() const { return block_; }
    // The clipboard owns the block once SetClipboardData has taken it.
    void Release() { block_ = nullptr; }

  private:
    HGLOBAL block_;
};

}  // namespace

void Clipboard::SetText(HWND owner, const std::string& text) {
    GlobalBlock block(text.size() + 1);
    if (!block.Get()) {
        throw PlatformError("Out of memory");
    }
    void* data = GlobalLock(block.Get());
    if (!data) {
        throw PlatformError("Out of memory");
    }
    std::memcpy(data, text.c_str(), text.size() + 1);
    GlobalUnlock(block.Get());

    if (!OpenClipboardWithRetry(owner)) {
        throw PlatformError("Cannot open clipboard");
    }
    // Declared after block, so on a throw the clipboard is closed before the block is freed.
    OpenedClipboard opened;
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block.Get())) {
        throw PlatformError("Cannot set the clipboard data");
    }
    block.Release();
}

}  // namespace talmod::ui
