#pragma once

// The product's version: the one place the version resources, the about dialog, the window
// captions and the release archive take it from. Plain macros, so that resource scripts can
// include this file as well as C++.
#define TALMOD_VERSION_MAJOR 3
#define TALMOD_VERSION_MINOR 1
#define TALMOD_VERSION_TEXT "3.1"
