#include <windows.h>

#include <commctrl.h>

#include "app/language.h"
#include "app/main_window.h"
#include "base/system_dll_win.h"
#include "inspect/version_lookup.h"
#include "ui/application.h"

// The resources name the edition by TALMOD_64BIT, the captions by the build's bitness: the two agree.
#ifdef TALMOD_64BIT
static_assert(talmod::kBuildEdition == talmod::Edition::SixtyFourBit, "talmod64.exe is the 64-bit build");
#else
static_assert(talmod::kBuildEdition == talmod::Edition::ThirtyTwoBit, "talmod.exe is the 32-bit build");
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    // Before anything loads a DLL by name: never from the program's own folder.
    talmod::sys::RestrictDllSearch();
    // The spooler from the start, as when it was imported: Wine's takes the list of printers
    // when it is loaded, so a print sees the printers of the program's start.
    talmod::sys::SystemLibrary("winspool.drv");

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    talmod::sys::InitCommonControlsEx(&controls);

    talmod::ui::Application& app = talmod::ui::Application::Instance();
    try {
        talmod::EmptyVersionCache();
        app.SetTitle(talmod::ApplicationTitle(talmod::kBuildEdition));
        talmod::TForm1 form;
        form.Create();
        form.Show(showCommand);
        form.Tabelle.Focus();
        return app.Run();
    } catch (...) {
        app.HandleException();
        return 1;
    }
}
