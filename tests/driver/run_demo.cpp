// Shows TALMOD at work without a user: starts it, checks a program, prints the copied list
// and, for a screenshot, can hold the window open until told to go on.
//
//   run_demo [--list FILE] [--ready FILE --done FILE] [--fresh] [PROGRAM]
//
// PROGRAM defaults to the GUI sample program of the end-to-end tests. The list goes to
// standard output, or with --list into FILE (a program started inside Wine's virtual desktop
// has no standard output of the shell). With --ready, FILE is created once the grid shows the
// check, holding the main window's rectangle on the screen ("left top right bottom"), and the
// window stays until the --done FILE exists. --fresh deletes TALMOD.INI first, for a start with
// the default settings.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/driver/driver.h"

using namespace talmod::e2e;

namespace {

bool FileThere(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFileText(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(f);
    return ok;
}

int Fail(const char* what) {
    std::fprintf(stderr, "run_demo: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string list, ready, done, program = FixtureDir() + "\\gui_sample.exe";
    bool fresh = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc) {
            list = DosPath(argv[++i]);
        } else if (arg == "--ready" && i + 1 < argc) {
            ready = DosPath(argv[++i]);
        } else if (arg == "--done" && i + 1 < argc) {
            done = DosPath(argv[++i]);
        } else if (arg == "--fresh") {
            fresh = true;
        } else {
            program = DosPath(arg);
        }
    }

    Talmod::Options options;
    options.deleteIni = fresh;
    Talmod app(options);
    const bool wasRunning = !ProcessesWithPath(program).empty();
    // A program the demo had TALMOD start is ended with the demo; one that ran before stays.
    if (!wasRunning)
        app.KillOnExit(program);
    if (!app.Start())
        return Fail("TALMOD did not start");

    const auto end = app.Check(program);
    if (end.box) {
        std::fprintf(stderr, "run_demo: %s: %s\n", end.box->caption.c_str(), end.box->text.c_str());
        app.Answer(*end.box);
        return 1;
    }
    if (!end.finished)
        return Fail("the check did not finish");

    const auto text = app.CopyGrid();
    if (!text)
        return Fail("nothing came on the clipboard");
    if (list.empty()) {
        std::fwrite(text->data(), 1, text->size(), stdout);
        std::fflush(stdout);
    } else if (!WriteFileText(list, *text)) {
        return Fail("cannot write the list");
    }

    if (!ready.empty()) {
        const RECT r = RectIn(app.Main(), nullptr);
        char rect[64];
        std::snprintf(rect, sizeof rect, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        if (!WriteFileText(ready, rect))
            return Fail("cannot write the ready file");
        if (!done.empty() && !WaitFor([&] { return FileThere(done); }, Millis(120000)))
            return Fail("nobody said done");
    }
    if (!app.Close())
        return Fail("TALMOD did not close");
    return 0;
}
