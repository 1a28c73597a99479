#!/usr/bin/env bash
# Builds the module walk's benchmark (if needed) and runs it under Wine; prints its figures.
#   bash bench/run.sh [32|64] [MODULES [ROUNDS]]
#   bash bench/run.sh walks [MODULES [ROUNDS]]   the walk in both editions on a 32-bit host and
#                                                talmod64 on a 64-bit one, each beside its floor,
#                                                and the version read alone (default 400 modules)
#   bash bench/run.sh checks [MODULES [ROUNDS]]  press to filled grid, talmod.exe and talmod64.exe
#                                                on one 32-bit program, running and not yet running
#                                                (uses the full builds build/win32 and build/win64)
#   bash bench/run.sh wait [32|64] [ROUNDS]      the wait after a start (bench/wait_run.sh)
# The console edition has its own: bench/run_console.sh.
set -euo pipefail

if [ "${1:-}" = wait ]; then
    shift
    exec bash "$(dirname "$0")/wait_run.sh" "$@"
fi

cd "$(dirname "$0")/.."

# Builds walk_bench for one bitness into its build folder.
bench_build() {
    local bits=$1 tc dir
    case $bits in 32) tc=mingw-i686 ;; 64) tc=mingw-x86_64 ;; esac
    dir=${TALMOD_BENCH_BUILD:-build/bench-win$bits}
    [ -n "${TALMOD_BENCH_BUILD:-}" ] && dir=$TALMOD_BENCH_BUILD$bits
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
            -DBUILD_TESTING=OFF -DTALMOD_DIRS="base;inspect" -DTALMOD_EXTRA_DIRS="bench" >/dev/null
    fi
    cmake --build "$dir" -j4 --target walk_bench >/dev/null
    echo "$dir"
}

# One figure of a walk_bench run: the value of KEY in its RESULT lines.
result() {
    grep '^RESULT' <<<"$1" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -n 1
}

if [ "${1:-}" = checks ]; then
    shift
    bash scripts/setup.sh
    source scripts/env.sh
    if [ -z "${DISPLAY:-}" ]; then
        trap talmod_cleanup EXIT
        talmod_start_xvfb
    fi
    cmake -S . -B build/win32 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
    cmake --build build/win32 -j4 --target talmod identity_host talmod_fixtures >/dev/null
    cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
        -DTALMOD_WIN32_BUILD="$PWD/build/win32" >/dev/null
    cmake --build build/win64 -j4 --target talmod check_bench >/dev/null
    wine build/win64/check_bench.exe "$PWD/build/win32/talmod.exe" "$PWD/build/win64/talmod64.exe" \
        "$PWD/build/win32/identity_fixtures/identity_host.exe" "$PWD/build/win32/fixtures/verdll_twotrans.dll" \
        "${1:-400}" "${2:-5}" | grep -v '^RESULT'
    exit 0
fi

if [ "${1:-}" = walks ]; then
    shift
    modules=${1:-400}
    rounds=${2:-7}
    bash scripts/setup.sh
    source scripts/env.sh
    dir32=$(bench_build 32)
    dir64=$(bench_build 64)
    host32=$(winepath -w "$(cd "$dir32" && pwd)/fixtures/modhost.exe")
    echo "=== talmod.exe's walk, 32-bit host"
    out32=$(wine "$dir32/walk_bench.exe" "$modules" "$rounds")
    echo "$out32" | grep -v '^RESULT'
    echo "=== talmod64.exe's walk, the same 32-bit host"
    out6432=$(wine "$dir64/walk_bench.exe" "$modules" "$rounds" "$host32")
    echo "$out6432" | grep -v '^RESULT'
    echo "=== talmod64.exe's walk, 64-bit host"
    out64=$(wine "$dir64/walk_bench.exe" "$modules" "$rounds")
    echo "$out64" | grep -v '^RESULT'
    echo
    echo "=== summary (medians, ms)"
    awk -v w32="$(result "$out32" walk_ms)" -v f32="$(result "$out32" floor_ms)" \
        -v w6432="$(result "$out6432" walk_ms)" \
        -v w64="$(result "$out64" walk_ms)" -v f64="$(result "$out64" floor_ms)" \
        -v v2="$(result "$out32" version_two_ms)" -v v1="$(result "$out32" version_one_ms)" \
        -v v642="$(result "$out64" version_two_ms)" -v v641="$(result "$out64" version_one_ms)" 'BEGIN {
        printf "  %-44s %10s %10s %7s\n", "", "TALMOD", "floor/peer", "ratio"
        printf "  %-44s %10.1f %10.1f %7.2f   (floor: snapshot + size + data + search; target <= 0.75)\n", \
            "talmod.exe, 32-bit host", w32, f32, w32 / f32
        printf "  %-44s %10.1f %10.1f %7.2f   (peer: talmod.exe on it; target <= 1.2)\n", \
            "talmod64.exe, 32-bit host", w6432, w32, w6432 / w32
        printf "  %-44s %10.1f %10.1f %7.2f   (floor as above)\n", "talmod64.exe, 64-bit host", w64, f64, w64 / f64
        printf "  %-44s %10.1f %10.1f %7.2f   (32-bit; one data call / size + data)\n", \
            "version read alone", v1, v2, v1 / v2
        printf "  %-44s %10.1f %10.1f %7.2f   (64-bit)\n", "version read alone", v641, v642, v641 / v642
    }'
    exit 0
fi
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
