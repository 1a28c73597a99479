#!/usr/bin/env bash
# The wait's benchmark: builds it in the build of the tests (build/win32 or build/win64) and
# runs it under Wine on a private display. TALMOD_EXE picks another talmod.exe to measure.
#   bash bench/run.sh wait [32|64] [ROUNDS]
set -euo pipefail

cd "$(dirname "$0")/.."
bits=32
if [ "${1:-}" = 32 ] || [ "${1:-}" = 64 ]; then
    bits=$1
    shift
fi
case $bits in
    32) tc=mingw-i686 other=() ;;
    64) tc=mingw-x86_64 other=(-DTALMOD_WIN32_BUILD="$PWD/build/win32") ;;
esac
dir=build/win$bits

bash scripts/setup.sh
source scripts/env.sh
trap talmod_cleanup EXIT
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
        "${other[@]}" >/dev/null
fi
cmake --build "$dir" --target wait_bench talmod >/dev/null
[ -n "${DISPLAY:-}" ] || talmod_start_xvfb
wine "$dir/wait_bench.exe" "$@"
