#!/usr/bin/env bash
# Pictures of the main window after a check, in English and in German, title bar included:
# docs/main-window-en.png and docs/main-window-de.png. The language comes from a TALMOD.INI
# written into the prefix's Windows directory before each start.
#
#   tests/settings/screenshots.sh [BUILD_DIR]
#
# BUILD_DIR is a Windows build with talmod.exe, run_demo and the sample programs (default
# build/win32). Uses the Wine prefix of scripts/env.sh (TALMOD_PREFIX, else the project's .wine).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win32}

# A window large enough to show every column; the profile functions read CR LF text.
settings() {
    printf '[Init]\r\nLanguage=%s\r\n[Window]\r\nHeight=448\r\nWidth=700\r\nTop=20\r\nLeft=20\r\n' "$1"
}

mkdir -p "$root/docs"
TALMOD_SHOT_INI=$(settings 2) bash "$root/tests/screenshot.sh" "$build" "$root/docs/main-window-en.png" >/dev/null
TALMOD_SHOT_INI=$(settings 1) bash "$root/tests/screenshot.sh" "$build" "$root/docs/main-window-de.png" >/dev/null
