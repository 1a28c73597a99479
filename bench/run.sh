#!/usr/bin/env bash
# Builds the module walk's benchmark (if needed) and runs it under Wine; prints its figures.
#   bash bench/run.sh [32|64] [MODULES [ROUNDS]]
set -euo pipefail

cd "$(dirname "$0")/.."
bits=32
if [ "${1:-}" = 32 ] || [ "${1:-}" = 64 ]; then
    bits=$1
    shift
fi
case $bits in 32) tc=mingw-i686 ;; 64) tc=mingw-x86_64 ;; esac
dir=${TALMOD_BENCH_BUILD:-build/bench-win$bits}

bash scripts/setup.sh
source scripts/env.sh
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
        -DBUILD_TESTING=OFF -DTALMOD_DIRS="base;inspect" -DTALMOD_EXTRA_DIRS="bench" >/dev/null
fi
cmake --build "$dir" --target walk_bench >/dev/null
wine "$dir/walk_bench.exe" "$@"

# The grid at 400 and 10,000 rows and the start-up against a minimal window program, in a
# release build of the whole program (TALMOD_UI_BENCH=0 leaves them out).
if [ "${TALMOD_UI_BENCH:-1}" != 0 ]; then
    ui_dir=${TALMOD_UI_BENCH_BUILD:-build/bench-ui-win$bits}
    if [ ! -f "$ui_dir/build.ninja" ]; then
        cmake -S . -B "$ui_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
            -DBUILD_TESTING=OFF >/dev/null
    fi
    cmake --build "$ui_dir" -j4 --target talmod grid_bench startup_floor startup_bench >/dev/null
    if [ -z "${DISPLAY:-}" ]; then
        talmod_start_xvfb
        trap talmod_cleanup EXIT
    fi
    wine "$ui_dir/grid_bench.exe"
    talmod_exe=$ui_dir/talmod.exe
    [ "$bits" = 64 ] && talmod_exe=$ui_dir/talmod64.exe
    wine "$ui_dir/startup_bench.exe" "$(winepath -w "$talmod_exe")" "$(winepath -w "$ui_dir/startup_floor.exe")"
fi
