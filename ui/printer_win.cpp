/*
 * Prints through GDI on the default printer, holding the state in Printer::Impl: the printer's
 * name, its DEVMODE settings, the font and two device contexts. BeginDoc opens the job context and
 * its first page, text goes to that context, and NewPage and EndDoc advance or close it. Outside a
 * document, measuring uses an information context created on demand and dropped when the printer
 * or orientation changes. The printing flag decides which context is used and which calls are
 * allowed.
 */
#include "ui/printer.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "base/errors.h"
#include "base/system_dll_win.h"

namespace talmod::ui {

namespace {

const char kNoDefaultPrinter[] = "There is no default printer currently selected";
const char kInvalidPrinterOp[] = "Operation not supported on selected printer";
const char kInvalidPrinter[] = "Printer selected is not valid";
const char kPrinting[] = "Printing in progress";
const char kNotPrinting[] = "Printer is not currently printing";

// Owns a spooler handle for the length of a scope. A failed open leaves get() null instead of
// throwing, so the caller has to test it.
class PrinterHandle {
  public:
    explicit PrinterHandle(const std::string& name) {
        if (!sys::OpenPrinterA(const_cast<char*>(name.c_str()), &handle_, nullptr)) {
            handle_ = nullptr;
        }
    }
    ~PrinterHandle() {
        if (handle_) {
            sys::ClosePrinter(handle_);
        }
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_ = nullptr;
};

// A printer DC or information context with the font of the printer object selected into it;
// the DC's own font goes back in before the DC is deleted.
class DeviceContext {
  public:
    DeviceContext() = default;
    ~DeviceContext() { Release(); }
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Takes ownership of dc and frees the context held before; null just frees it.
    void Reset(HDC dc) {
        Release();
        dc_ = dc;
    }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

    void SelectFont(const PrinterFont& wanted) {
        if (!dc_) {
            return;
        }
        LOGFONTA lf{};
        // A negative height asks for the character height without internal leading, which is what
        // point sizes mean. 10 points at 600 dots per inch give 10 * 600 / 72, rounded to 83.
        lf.lfHeight = -MulDiv(wanted.points, GetDeviceCaps(dc_, LOGPIXELSY), 72);
        lf.lfWeight = wanted.bold ? FW_BOLD : FW_NORMAL;
        lf.lfUnderline = wanted.underline ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        // Cuts names that do not fit to LF_FACESIZE - 1 characters and ends them with a NUL.
        lstrcpynA(lf.lfFaceName, wanted.name.c_str(), LF_FACESIZE);
        HFONT font = CreateFontIndirectA(&lf);
        if (!font) {
            // Thrown before anything is selected, so the context keeps its previous font.
            throw PlatformError(kInvalidPrinterOp);
        }
        HGDIOBJ previous = SelectObject(dc_, font);
        // Only the first selection returns the DC's own font; later ones return a font made here,
        // which must not be restored at release.
        if (!original_) {
            original_ = previous;
        }
        // The old font is deleted only now, after the new one has replaced it in the DC, because a
        // font must not be deleted while selected.
        if (font_) {
            DeleteObject(font_);
        }
        font_ = font;
    }

    // Some drivers reset the DC's attributes at the start of a page.
    void PrepareForText(const PrinterFont& wanted) {
        SelectFont(wanted);
        SetMapMode(dc_, MM_TEXT);
        SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
        SetTextColor(dc_, RGB(0, 0, 0));
        SetBkColor(dc_, RGB(255, 255, 255));
        SetBkMode(dc_, OPAQUE);
    }

  private:
    void Release() {
        // Order matters: the original font goes back first, which frees font_ for deletion, and
        // the DC goes last.
        if (dc_ && original_) {
            SelectObject(dc_, original_);
        }
        original_ = nullptr;
        if (font_) {
            DeleteObject(font_);
            font_ = nullptr;
        }
        if (dc_) {
            DeleteDC(dc_);
            dc_ = nullptr;
        }
    }

    HDC dc_ = nullptr;
    HFONT font_ = nullptr;
    HGDIOBJ original_ = nullptr;
};

std::string DefaultPrinterName() {
    DWORD size = 0;
    // The first call passes no buffer and is expected to fail with ERROR_INSUFFICIENT_BUFFER while
    // storing the needed size. Any other error means there is no default printer to use.
    if (!sys::GetDefaultPrinterA(nullptr, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        throw PlatformError(kNoDefaultPrinter);
    }
    if (size == 0) {
        throw PlatformError(kNoDefaultPrinter);
    }
    std::vector<char> name(size + 1, '\0');
    if (!sys::GetDefaultPrinterA(name.data(), &size) || name[0] == '\0') {
        throw PlatformError(kNoDefaultPrinter);
    }
    return std::string(name.data());
}

}  // namespace

struct Printer::Impl {
    std::string name;
    std::vector<char> devmode;  // DEVMODEA with the driver's private part behind it
    DeviceContext job;          // the document's DC while printing
    DeviceContext info;         // for measuring outside a document
    PrinterFont font;
    bool printing = false;

    DEVMODEA* Mode() { return reinterpret_cast<DEVMODEA*>(devmode.data()); }

    // Follows the default printer; a document in progress keeps the printer it began on.
    void EnsurePrinter() {
        if (printing) {
            return;
        }
        std::string current = DefaultPrinterName();
        // The loaded settings, including an orientation set here, are kept as long as the default
        // printer's name stays the same. A different default printer brings its own fresh
        // settings.
        if (current == name && !devmode.empty()) {
            return;
        }
        PrinterHandle handle(current);
        if (!handle.get()) {
            throw PlatformError(kInvalidPrinter);
        }
        // With mode 0 the call changes nothing and returns the size of the full DEVMODE, private
        // driver part included.
        LONG size = sys::DocumentPropertiesA(nullptr, handle.get(), const_cast<char*>(current.c_str()), nullptr,
                                        nullptr, 0);
        // Covers a negative error result as well as a size too small for the public structure; the
        // extra 4096 bytes leave room for the driver's private part.
        if (size < static_cast<LONG>(sizeof(DEVMODEA))) {
            size = sizeof(DEVMODEA) + 4096;
        }
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        if (sys::DocumentPropertiesA(nullptr, handle.get(), const_cast<char*>(current.c_str()),
                                reinterpret_cast<DEVMODEA*>(buffer.data()), nullptr, DM_OUT_BUFFER) != IDOK) {
            throw PlatformError(kInvalidPrinter);
        }
        // Name and settings are replaced only after every step has succeeded, so an exception
        // above leaves the previous printer's state whole.
        name = current;
        devmode.swap(buffer);
        // The old information context belongs to the previous printer; Measuring creates a new one
        // when needed.
        info.Reset(nullptr);
    }

    // While printing, measurements come from the job's DC and thus match the page being printed.
    // Otherwise an information context, which can be queried but not drawn on, is created once and
    // reused.
    HDC Measuring() {
        if (printing) {
            return job.get();
        }
        EnsurePrinter();
        if (!info) {
            HDC dc = CreateICA("WINSPOOL", name.c_str(), nullptr, Mode());
            if (!dc) {
                throw PlatformError(kInvalidPrinter);
            }
            info.Reset(dc);
            // A new context starts with its own default font, so text widths would be wrong
            // without this.
            info.SelectFont(font);
        }
        return info.get();
    }

    void FinishJob() {
        printing = false;
        job.Reset(nullptr);
    }
};

Printer& Printer::Instance() {
    // Created on the first call and destroyed at program exit, where the destructor aborts a
    // document still open.
    static Printer printer;
    return printer;
}

Printer::Printer() : impl_(std::make_unique<Impl>()) {}

Printer::~Printer() {
    Abort();
}

PrinterOrientation Printer::Orientation() {
    impl_->EnsurePrinter();
    const DEVMODEA* mode = impl_->Mode();
    // The orientation field has meaning only if the driver has flagged it as set.
    if (!(mode->dmFields & DM_ORIENTATION)) {
        throw PlatformError(kInvalidPrinterOp);
    }
    return mode->dmOrientation == DMORIENT_LANDSCAPE ? PrinterOrientation::Landscape
                                                     : PrinterOrientation::Portrait;
}

void Printer::SetOrientation(PrinterOrientation orientation) {
    impl_->EnsurePrinter();
    DEVMODEA* mode = impl_->Mode();
    // Without this flag the driver would ignore dmOrientation. During a document the change
    // reaches only the next one, since the job's DC was created from the earlier settings.
    mode->dmFields |= DM_ORIENTATION;
    mode->dmOrientation =
        orientation == PrinterOrientation::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // The information context measured the old page.
    impl_->info.Reset(nullptr);
}

std::string Printer::PrinterName() const {
    return impl_->name;
}

void Printer::BeginDoc() {
    if (impl_->printing) {
        throw PlatformError(kPrinting);
    }
    impl_->EnsurePrinter();
    HDC dc = CreateDCA("WINSPOOL", impl_->name.c_str(), nullptr, impl_->Mode());
    if (!dc) {
        throw PlatformError(kInvalidPrinter);
    }
    impl_->job.Reset(dc);
    DOCINFOA doc{};
    doc.cbSize = sizeof(doc);
    doc.lpszDocName = "";
    if (StartDocA(dc, &doc) <= 0) {
        impl_->job.Reset(nullptr);
        throw PlatformError(kInvalidPrinterOp);
    }
    if (StartPage(dc) <= 0) {
        // printing is still false here and Abort would return without doing anything, so the
        // document is ended by hand.
        AbortDoc(dc);
        impl_->job.Reset(nullptr);
        throw PlatformError(kInvalidPrinterOp);
    }
    // Set only once document and page are both open, so that the other methods can rely on a
    // usable job DC.
    impl_->printing = true;
    impl_->job.PrepareForText(impl_->font);
}

void Printer::NewPage() {
    if (!impl_->printing) {
        throw PlatformError(kNotPrinting);
    }
    HDC dc = impl_->job.get();
    // StartPage runs only if EndPage succeeded. If either fails the whole document is aborted, and
    // printing is false when the exception arrives.
    if (EndPage(dc) <= 0 || StartPage(dc) <= 0) {
        Abort();
        throw PlatformError(kInvalidPrinterOp);
    }
    impl_->job.PrepareForText(impl_->font);
}

void Printer::EndDoc() {
    if (!impl_->printing) {
        throw PlatformError(kNotPrinting);
    }
    HDC dc = impl_->job.get();
    if (EndPage(dc) <= 0) {
        Abort();
        throw PlatformError(kInvalidPrinterOp);
    }
    // The global qualifier selects the GDI function rather than this method. Its result is kept so
    // that the DC is released before a failure is reported.
    bool ended = ::EndDoc(dc) > 0;
    impl_->FinishJob();
    if (!ended) {
        throw PlatformError(kInvalidPrinterOp);
    }
}

void Printer::Abort() {
    // Returning quietly lets the destructor call this whether or not a document is open.
    if (!impl_->printing) {
        return;
    }
    AbortDoc(impl_->job.get());
    impl_->FinishJob();
}

bool Printer::Printing() const {
    return impl_->printing;
}

int Printer::PageWidth() {
    return GetDeviceCaps(impl_->Measuring(), HORZRES);
}

int Printer::PageHeight() {
    return GetDeviceCaps(impl_->Measuring(), VERTRES);
}

int Printer::ClipRight() {
    HDC dc = impl_->Measuring();
    RECT box{};
    // When the clip box cannot be read, the printable width stands in for it.
    if (GetClipBox(dc, &box) == ERROR) {
        return GetDeviceCaps(dc, HORZRES);
    }
    return box.right;
}

int Printer::ClipBottom() {
    HDC dc = impl_->Measuring();
    RECT box{};
    if (GetClipBox(dc, &box) == ERROR) {
        return GetDeviceCaps(dc, VERTRES);
    }
    return box.bottom;
}

void Printer::SetFont(const PrinterFont& font) {
    impl_->font = font;
    // Both contexts may exist at once, as an information context made before BeginDoc survives the
    // document. Updating both keeps later measurements in step with the font.
    if (impl_->printing) {
        impl_->job.SelectFont(font);
    }
    if (impl_->info) {
        impl_->info.SelectFont(font);
    }
}

const PrinterFont& Printer::Font() const {
    return impl_->font;
}

int Printer::TextWidth(const std::string& text) {
    // Starts at zero, so a failed measurement yields 0. Measuring also works outside a document,
    // but may then throw if there is no usable default printer.
    SIZE size{};
    GetTextExtentPoint32A(impl_->Measuring(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int Printer::TextHeight(const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(impl_->Measuring(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cy;
}

void Printer::TextOutAt(int x, int y, const std::string& text) {
    if (!impl_->printing) {
        throw PlatformError(kNotPrinting);
    }
    HDC dc = impl_->job.get();
    // Sets the background again for each text, so a change made to the DC in between does not
    // matter.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace talmod::ui
