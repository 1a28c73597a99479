#!/usr/bin/env bash
# The whole test suite: native tests under the sanitizers, the Windows builds' tests under Wine
# (with a private Xvfb and the project's CUPS printer), and the fuzz targets' bounded runs.
# Ends with one summary line; exits non-zero on any failure.
set -uo pipefail

cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
source scripts/env.sh
trap talmod_cleanup EXIT

jobs=$(nproc)
total_pass=0
total_fail=0
failed_suites=()

# Runs one ctest suite and adds its counts to the totals.
run_suite() {
    local name=$1 dir=$2
    shift 2
    echo "=== $name"
    local log="$dir/ctest.log"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@" 2>&1 | tee "$log"
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "$name: no test summary" >&2
        total_fail=$((total_fail + 1))
        failed_suites+=("$name")
        return
    fi
    local failed all
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    all=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    total_pass=$((total_pass + all - failed))
    total_fail=$((total_fail + failed))
    [ "$failed" = 0 ] || failed_suites+=("$name")
}

build() {
    local name=$1 dir=$2
    shift 2
    echo "=== build $name"
    if ! { cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; }; then
        echo "build $name failed" >&2
        total_fail=$((total_fail + 1))
        failed_suites+=("build $name")
        return 1
    fi
}

if build native build/native -DCMAKE_BUILD_TYPE=Debug; then
    run_suite native build/native
fi

talmod_start_xvfb
[ -f scripts/printer.sh ] && source scripts/printer.sh && talmod_start_printer

for bits in 32 64; do
    # The 64-bit build's tests also drive the 32-bit edition, from the build before it.
    case $bits in
        32) tc=mingw-i686 other=() ;;
        64) tc=mingw-x86_64 other=(-DTALMOD_WIN32_BUILD="$PWD/build/win32") ;;
    esac
    if build "win$bits" "build/win$bits" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
            "${other[@]}"; then
        run_suite "win$bits" "build/win$bits"
    fi
done

if ls fuzz/*.cmake >/dev/null 2>&1 && build fuzz build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DTALMOD_FUZZ=ON; then
    run_suite fuzz build/fuzz
fi

echo
if ((${#failed_suites[@]})); then
    echo "failing: ${failed_suites[*]}"
fi
echo "Summary: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
