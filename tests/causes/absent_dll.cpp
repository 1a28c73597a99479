// A library that the missing_dll program imports. It is built, so that the program can link
// against its import library, and then left out of the program's folder.
extern "C" __declspec(dllexport) int CausesAbsentValue() {
    return 42;
}
