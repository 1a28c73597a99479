#!/usr/bin/env bash
# Pictures of the main window after a check, in English and in German, title bar included:
# docs/main-window-en.png and docs/main-window-de.png. The language comes from a TALMOD.INI
# written into the prefix's Windows directory before each start; run_demo (the end-to-end
# driver's demo) starts TALMOD inside Wine's virtual desktop and checks the GUI sample.
#
#   tests/settings/screenshots.sh [BUILD_DIR]
#
# BUILD_DIR is a Windows build with talmod.exe, run_demo and the sample programs (default
# build/win32). Uses the Wine prefix of scripts/env.sh (TALMOD_PREFIX, else the project's .wine).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)

source "$root/scripts/env.sh"
exe=$(ls "$build"/talmod.exe "$build"/talmod64.exe 2>/dev/null | head -n 1 || true)
demo=$build/tests/run_demo.exe
for f in "$exe" "$demo"; do
    if [ -z "$f" ] || [ ! -f "$f" ]; then
        echo "screenshots: ${f:-talmod.exe} is not built in $build" >&2
        exit 1
    fi
done

work=$(mktemp -d)
explorer_pid=
cleanup() {
    if [ -n "$explorer_pid" ] && kill -0 "$explorer_pid" 2>/dev/null; then kill "$explorer_pid" 2>/dev/null || true; fi
    local p
    for p in "${talmod_started_pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

talmod_start_xvfb
export TALMOD_EXE=$exe
ini="$WINEPREFIX/drive_c/windows/TALMOD.INI"

shoot() {
    local language=$1 png=$2
    rm -f "$work/ready" "$work/done"
    # A window large enough to show every column; the profile functions read CR LF text.
    printf '[Init]\r\nLanguage=%s\r\n[Window]\r\nHeight=448\r\nWidth=700\r\nTop=20\r\nLeft=20\r\n' "$language" >"$ini"
    wine explorer /desktop=talmod,1024x768 "$(winepath -w "$demo")" --ready "$work/ready" --done "$work/done" \
        </dev/null >"$work/wine.log" 2>&1 &
    explorer_pid=$!
    for _ in $(seq 1 1200); do
        [ -s "$work/ready" ] && break
        kill -0 "$explorer_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$work/ready" ]; then
        echo "screenshots: TALMOD did not show a check" >&2
        cat "$work/wine.log" >&2
        exit 1
    fi
    read -r left top right bottom <"$work/ready"
    import -window root -display "$DISPLAY" "$work/desktop.png"
    convert "$work/desktop.png" -crop "$((right - left + 2))x$((bottom - top + 2))+$left+$top" +repage "$png"
    touch "$work/done"
    for _ in $(seq 1 300); do
        kill -0 "$explorer_pid" 2>/dev/null || break
        sleep 0.1
    done
    explorer_pid=
    echo "screenshots: $png" >&2
}

mkdir -p "$root/docs"
shoot 2 "$root/docs/main-window-en.png"
shoot 1 "$root/docs/main-window-de.png"
