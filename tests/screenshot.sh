#!/usr/bin/env bash
# A picture of TALMOD's main window after a check, title bar included: TALMOD runs in Wine's
# virtual desktop on a private Xvfb, driven by run_demo, which also leaves the copied list.
#
#   [TALMOD_SHOT_INI=TEXT] tests/screenshot.sh [BUILD_DIR [PNG [PROGRAM]]]
#
# BUILD_DIR is a Windows build with talmod.exe, run_demo and the sample programs built
# (default build/win32); PNG defaults to docs/main-window.png; PROGRAM (a Windows or Linux
# path) to the GUI sample program, installed into the prefix as C:\Programme\Beispiel, where a
# Windows user would have it. The copied list is printed on standard output. Uses the Wine
# prefix of scripts/env.sh (TALMOD_PREFIX, else the project's .wine).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win32}" && pwd)
png=${2:-$root/docs/main-window.png}
program=${3:-}

source "$root/scripts/env.sh"
exe=$(ls "$build"/talmod.exe "$build"/talmod64.exe 2>/dev/null | head -n 1 || true)
demo=$build/tests/run_demo.exe
for f in "$exe" "$demo"; do
    if [ -z "$f" ] || [ ! -f "$f" ]; then
        echo "screenshot: ${f:-talmod.exe} is not built in $build" >&2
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
# TALMOD_SHOT_INI, when set, is written as TALMOD.INI before the start (a language, a window
# size); otherwise TALMOD starts without one.
args=(--list "$work/list.txt" --ready "$work/ready" --done "$work/done")
if [ -n "${TALMOD_SHOT_INI:-}" ]; then
    printf '%s' "$TALMOD_SHOT_INI" >"$WINEPREFIX/drive_c/windows/TALMOD.INI"
else
    args+=(--fresh)
fi
if [ -z "$program" ]; then
    mkdir -p "$WINEPREFIX/drive_c/Programme/Beispiel"
    cp "$build/e2e_fixtures/gui_sample.exe" "$build/e2e_fixtures/e2e_sample.dll" "$WINEPREFIX/drive_c/Programme/Beispiel/"
    program='C:\Programme\Beispiel\gui_sample.exe'
fi
args+=("$program")
wine explorer /desktop=talmod,1024x768 "$(winepath -w "$demo")" "${args[@]}" </dev/null >"$work/wine.log" 2>&1 &
explorer_pid=$!

# Wait for the check to be on the screen, or for the demo to give up.
for _ in $(seq 1 1200); do
    [ -s "$work/ready" ] && break
    kill -0 "$explorer_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$work/ready" ]; then
    echo "screenshot: TALMOD did not show a check" >&2
    cat "$work/wine.log" >&2
    exit 1
fi

read -r left top right bottom <"$work/ready"
mkdir -p "$(dirname "$png")"
# The window's own rectangle, a few pixels more for its frame's shadow line.
import -window root -display "$DISPLAY" "$work/desktop.png"
convert "$work/desktop.png" -crop "$((right - left + 2))x$((bottom - top + 2))+$left+$top" +repage "$png"
touch "$work/done"

for _ in $(seq 1 300); do
    kill -0 "$explorer_pid" 2>/dev/null || break
    sleep 0.1
done
# The clipboard's text is Windows-1252 with CR LF; the terminal wants UTF-8 lines.
[ -f "$work/list.txt" ] && iconv -f WINDOWS-1252 -t UTF-8 "$work/list.txt" | tr -d '\r'
echo "screenshot: $png" >&2
