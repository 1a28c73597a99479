/*
 * Checks Clipboard::SetText against the system clipboard, reading the result back with plain Win32
 * calls. ClipboardHolder competes for the clipboard from a second thread, which lets the tests
 * cover both a short wait and giving up. The clipboard is shared by all tests and programs of the
 * session, so each test puts its own content there first. A holder must let go before
 * ReadClipboard can succeed.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "base/errors.h"
#include "ui/clipboard.h"

namespace talmod::ui {
namespace {

// The CF_TEXT content as another program reads it, up to its NUL; nullopt when there is none.
std::optional<std::string> ReadClipboard() {
    // After 100 failed attempts, about half a second, the clipboard is still not open,
    // GetClipboardData fails and the result is nullopt.
    for (int attempt = 0; attempt < 100 && !OpenClipboard(nullptr); ++attempt) {
        Sleep(5);
    }
    std::optional<std::string> text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            const size_t size = GlobalSize(data);
            // The block may be larger than the text, so the NUL sets the length; bounding the
            // search by the block size keeps it inside when there is no NUL.
            const void* end = std::memchr(p, '\0', size);
            if (end) {
                text = std::string(p, static_cast<const char*>(end));
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// Holds the clipboard open from another thread, as another program would, until released.
class ClipboardHolder {
  public:
    explicit ClipboardHolder(DWORD holdMillis = INFINITE)
        : opened_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        // Started in the body, once both events and the flag are initialised, because the thread
        // uses them at once.
        thread_ = std::thread([this, holdMillis] {
            // A window of its own: the system tells the openers apart by their windows.
            HWND window =
                CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            bool open = false;
            for (int attempt = 0; attempt < 100 && !(open = OpenClipboard(window)); ++attempt) {
                Sleep(5);
            }
            // Written before the event is set; the constructor waits for that event, so Opened()
            // is settled when it returns.
            opened_ok_ = open;
            SetEvent(opened_);
            // A finite holdMillis simply times out here, freeing the clipboard without a call to
            // Release().
            WaitForSingleObject(release_, holdMillis);
            if (open) {
                CloseClipboard();
            }
            DestroyWindow(window);
        });
        WaitForSingleObject(opened_, INFINITE);
    }
    ~ClipboardHolder() {
        // The thread must be joined before the handles it waits on are closed; after an earlier
        // Release() this does nothing more.
        Release();
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    bool Opened() const { return opened_ok_; }
    void Release() {
        SetEvent(release_);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

  private:
    HANDLE opened_;
    HANDLE release_;
    bool opened_ok_ = false;
    std::thread thread_;
};

TEST(Clipboard, TextReadsBackByteForByte) {
    std::string text = "Name\tProduktname\tFilegr\xF6sse\r\n";
    // Starts at 1 because a NUL would end the text.
    for (int b = 1; b < 256; ++b) {
        text.push_back(static_cast<char>(b));
    }
    text += "\r\n";
    Clipboard::SetText(nullptr, text);
    const std::optional<std::string> back = ReadClipboard();
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->size(), text.size());
    EXPECT_EQ(*back, text);
}

TEST(Clipboard, EmptyTextIsAnEmptyString) {
    Clipboard::SetText(nullptr, "something");
    Clipboard::SetText(nullptr, "");
    EXPECT_EQ(ReadClipboard(), std::optional<std::string>(""));
}

TEST(Clipboard, ReplacesEveryFormatThatWasThere) {
    const UINT custom = RegisterClipboardFormatA("TalmodClipboardTest");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    // On success the system owns the block, so the test does not free it.
    ASSERT_NE(SetClipboardData(custom, block), nullptr);
    CloseClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(custom));

    Clipboard::SetText(nullptr, "replaced");
    EXPECT_FALSE(IsClipboardFormatAvailable(custom));
    EXPECT_EQ(ReadClipboard(), std::optional<std::string>("replaced"));
}

TEST(Clipboard, WaitsForAProgramThatHoldsItBriefly) {
    Clipboard::SetText(nullptr, "before");
    ClipboardHolder holder(60);  // lets go well inside the quarter second the clipboard waits
    ASSERT_TRUE(holder.Opened());
    ASSERT_FALSE(OpenClipboard(nullptr));  // it is held indeed
    Clipboard::SetText(nullptr, "after the holder let go");
    holder.Release();
    EXPECT_EQ(ReadClipboard(), std::optional<std::string>("after the holder let go"));
}

TEST(Clipboard, GivesUpWithAnErrorWhenItStaysHeld) {
    Clipboard::SetText(nullptr, "kept");
    ClipboardHolder holder;  // until released
    ASSERT_TRUE(holder.Opened());
    try {
        Clipboard::SetText(nullptr, "never put");
        // FAIL returns from the test, and the holder's destructor then frees the clipboard and
        // joins the thread.
        FAIL() << "the clipboard was held, yet the text was put";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Cannot open clipboard");
    }
    holder.Release();
    // The old text survives, so the failed call did not empty the clipboard.
    EXPECT_EQ(ReadClipboard(), std::optional<std::string>("kept"));
}

}  // namespace
}  // namespace talmod::ui
