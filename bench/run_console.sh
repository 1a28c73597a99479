#!/usr/bin/env bash
# Builds the console edition's benchmark (if needed) and runs it under Wine; prints its figures.
#   bash bench/run_console.sh [32|64] [MODULES [ROUNDS]]
set -euo pipefail

cd "$(dirname "$0")/.."
bits=32
if [ "${1:-}" = 32 ] || [ "${1:-}" = 64 ]; then
    bits=$1
    shift
fi
case $bits in 32) tc=mingw-i686 ;; 64) tc=mingw-x86_64 ;; esac
dir=${TALMOD_BENCH_BUILD:-build/bench-console-win$bits}

bash scripts/setup.sh
source scripts/env.sh
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
        -DBUILD_TESTING=OFF -DTALMOD_EXTRA_DIRS="bench" >/dev/null
fi
cmake --build "$dir" --target console_bench >/dev/null
wine "$dir/console_bench.exe" "$@"
