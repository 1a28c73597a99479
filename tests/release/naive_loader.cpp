// Loads a DLL by its bare name, the way that searches the program's own folder first: the
// planted-DLL test's proof that its planted files and its DLL overrides do take effect.
// Exit code 0 when the DLL was loaded.
#include <windows.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    return LoadLibraryA(argv[1]) ? 0 : 1;
}
