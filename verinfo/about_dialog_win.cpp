#include "verinfo/about_dialog.h"

namespace talmod {

void ShowAboutDialog(int languageCode) {
    (void)languageCode;
}

}  // namespace talmod
