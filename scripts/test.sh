#!/usr/bin/env bash
# The whole test suite: native tests under the sanitizers, the Windows builds' tests under Wine
# (on a pool of desktops, each a Wine prefix with its own Xvfb, and the project's CUPS printer),
# and the fuzz targets' bounded runs. Ends with the failing tests, each with its part and its
# log, and one summary line; exits non-zero on any failure.
set -uo pipefail

cd "$(dirname "$0")/.."
bash scripts/setup.sh || exit 1
source scripts/env.sh
source tests/harness/desktops.sh
source scripts/suite_report.sh
cleanup() {
    talmod_desktops_down
    talmod_cleanup
}
trap cleanup EXIT

jobs=$(nproc)
total_pass=0
total_fail=0
failed=()       # "PART NAME (WHY)"
failed_logs=()  # "PART|BUILD DIR|NAME"
started=$SECONDS

# Runs one ctest suite and adds its counts and its failing tests to the totals.
run_suite() {
    local name=$1 dir=$2
    shift 2
    echo "=== $name"
    local log="$dir/ctest.log" t0=$SECONDS
    ctest --test-dir "$dir" -j "$jobs" --timeout 600 "$@" 2>&1 | tee "$log"
    echo "=== $name took $((SECONDS - t0)) s"
    local line
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$line" ]; then
        echo "$name: no test summary" >&2
        total_fail=$((total_fail + 1))
        failed+=("$name (ctest ended without a summary)")
        return
    fi
    local nfailed all
    nfailed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    all=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    total_pass=$((total_pass + all - nfailed))
    total_fail=$((total_fail + nfailed))
    local test why
    while read -r test why; do
        [ -n "$test" ] || continue
        failed+=("$name $test $why")
        failed_logs+=("$name|$dir|$test")
    done < <(suite_failed_tests "$log")
}

build() {
    local name=$1 dir=$2
    shift 2
    echo "=== build $name"
    if ! { cmake -S . -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"; }; then
        echo "build $name failed" >&2
        total_fail=$((total_fail + 1))
        failed+=("build $name")
        return 1
    fi
}

if build native build/native -DCMAKE_BUILD_TYPE=Debug; then
    run_suite native build/native
fi

# The desktops are copies of the project's prefix, made before anything runs in it.
desktops=()
if talmod_desktops_up; then
    desktops=(--resource-spec-file "$TALMOD_DESKTOP_SPEC")
else
    echo "No desktop pool: the desktop tests run one after another on the default desktop." >&2
fi
talmod_start_xvfb
export TALMOD_DEFAULT_DISPLAY=$DISPLAY
[ -f scripts/printer.sh ] && source scripts/printer.sh && talmod_start_printer

for bits in 32 64; do
    # The 64-bit build's tests also drive the 32-bit edition, from the build before it.
    case $bits in
        32) tc=mingw-i686 other=() ;;
        64) tc=mingw-x86_64 other=(-DTALMOD_WIN32_BUILD="$PWD/build/win32") ;;
    esac
    if build "win$bits" "build/win$bits" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" \
            "${other[@]}"; then
        run_suite "win$bits" "build/win$bits" "${desktops[@]}"
    fi
done

if ls fuzz/*.cmake >/dev/null 2>&1 && build fuzz build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DTALMOD_FUZZ=ON; then
    run_suite fuzz build/fuzz
fi

echo
for entry in "${failed_logs[@]}"; do
    IFS='|' read -r part dir test <<<"$entry"
    echo "=================== $part: $test"
    suite_test_log "$dir" "$test"
done
echo "The suite took $((SECONDS - started)) s."
for f in "${failed[@]}"; do
    echo "FAILED: $f"
done
echo "Summary: $total_pass passed, $total_fail failed"
[ "$total_fail" = 0 ]
