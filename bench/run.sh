#!/usr/bin/env bash
# Builds the module walk's benchmark (if needed) and runs it under Wine; prints its figures.
#   bash bench/run.sh [32|64] [MODULES [ROUNDS]]
#   bash bench/run.sh wait [32|64] [ROUNDS]      the wait after a start (bench/wait_run.sh)
set -euo pipefail

if [ "${1:-}" = wait ]; then
    shift
    exec bash "$(dirname "$0")/wait_run.sh" "$@"
fi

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
