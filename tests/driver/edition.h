#pragma once

// The texts by which the edition under test names itself: each build's tests drive the program
// of their own bitness, talmod64.exe in the 64-bit build.
namespace talmod::e2e {

#if defined(_WIN64)
inline constexpr char kApplicationTitle[] = "QMR - TALMOD64 V3.0";
inline constexpr char kWindowCaptionGerman[] = "QMR - TALMOD64 - Programm V3.1";
inline constexpr char kWindowCaptionEnglish[] = "QMR - TALMOD64 - Program V3.1";
#else
inline constexpr char kApplicationTitle[] = "QMR - TALMOD V3.0";
inline constexpr char kWindowCaptionGerman[] = "QMR - TALMOD - Programm V3.1";
inline constexpr char kWindowCaptionEnglish[] = "QMR - TALMOD - Program V3.1";
#endif

}  // namespace talmod::e2e
