#!/usr/bin/env bash
# Builds the module walk's benchmark (if needed) and runs it under Wine; prints its figures.
#   bash bench/run.sh [32|64] [MODULES [ROUNDS]]
# The console edition has its own: bench/run_console.sh.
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
