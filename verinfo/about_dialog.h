#pragma once

namespace talmod {

// Creates a fresh about dialog (TVerInfo) owned by the application and shows it modally.
void ShowAboutDialog(int languageCode);

}  // namespace talmod
