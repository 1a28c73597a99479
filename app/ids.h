#pragma once

// Control and menu command ids of the main window. Tests that drive the program from outside
// post WM_COMMAND with these, since another process cannot read a menu under Wine.
namespace talmod::ids {

enum : int {
    // Controls (WM_COMMAND from a child carries these).
    kText1 = 101,
    kSearchFileButton = 102,
    kStartButton = 103,
    kPrintButton = 104,
    kInfoButton = 105,
    kTabelle = 106,
    kLabel1 = 107,

    // Menu items.
    kDurchsuchen1 = 201,
    kDrucken1 = 202,
    kCopyClip = 203,
    kVersionsCheck1 = 204,
    kProgrammbeenden1 = 205,
    kWaitForAnswer = 206,
    kInfo1 = 207,
};

}  // namespace talmod::ids
