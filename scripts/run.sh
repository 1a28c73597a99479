#!/usr/bin/env bash
# Builds TALMOD and runs it.
#
# On the user's display (DISPLAY set and answering) TALMOD opens there for the user, until
# they close it. With no display it runs on a private Xvfb: it checks a sample program (or
# the program given as the first argument), prints the copied list here and leaves a
# screenshot of the window in out/talmod.png.
set -euo pipefail

cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/env.sh

build=${TALMOD_RUN_BUILD:-build/win32}
echo "run: building TALMOD in $build" >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target talmod run_demo e2e_fixtures >/dev/null

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    echo "run: starting TALMOD on $DISPLAY" >&2
    exec wine "$build/talmod.exe"
fi

echo "run: no display; checking a sample program on a private X server" >&2
bash tests/screenshot.sh "$build" out/talmod.png "${1:-}"
