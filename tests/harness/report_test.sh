#!/usr/bin/env bash
# The end of scripts/test.sh names every failing test of a ctest run and prints its whole log:
# here on a small project of passing, failing and timed-out tests, run by the real ctest.
set -uo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/suite_report.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$work/src"
cat >"$work/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(report_fixture LANGUAGES NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo fine")
# A passing test whose name starts like a failing one's, logged before it.
add_test(NAME broken_not COMMAND sh -c "echo not this one")
add_test(NAME broken COMMAND sh -c "echo only line; exit 2")
add_test(NAME long_log COMMAND sh -c "seq -f 'line %g' 1 5000; exit 1")
# Stands for a test that hangs; ctest ends it.
add_test(NAME hangs COMMAND sh -c "echo waiting; sleep 120")
set_tests_properties(hangs PROPERTIES TIMEOUT 1)
CMAKE
cmake -S "$work/src" -B "$work/build" -G Ninja >/dev/null || { echo "FAIL: the fixture project does not configure"; exit 1; }
# One after another: ctest's log then holds them in the order above.
ctest --test-dir "$work/build" >"$work/ctest.log" 2>&1

# name|why|a line of its log|a line its log must not have
cases=(
    "broken|(Failed)|only line|not this one"
    "long_log|(Failed)|line 1|fine"
    "hangs|(Timeout)|waiting|only line"
)
got=$(suite_failed_tests "$work/ctest.log" | sort)
want=$(for c in "${cases[@]}"; do IFS='|' read -r n why _ <<<"$c"; echo "$n $why"; done | sort)
[ "$got" = "$want" ] || fail "failing tests: '$got', expected '$want'"
for c in "${cases[@]}"; do
    IFS='|' read -r name why has hasnt <<<"$c"
    log=$(suite_test_log "$work/build" "$name")
    grep -qxF "$has" <<<"$log" || fail "$name: its log lacks '$has'"
    grep -qxF "$hasnt" <<<"$log" && fail "$name: its log has another test's '$hasnt'"
    [ "$(grep -c "Test: $name\$" <<<"$log")" = 1 ] || fail "$name: not one log"
    echo "ok: $name"
done
# In full: every line of the long one.
[ "$(suite_test_log "$work/build" long_log | grep -c '^line [0-9]*$')" = 5000 ] ||
    fail "long_log: not all 5000 lines in its log"
[ -z "$(suite_test_log "$work/build" no_such_test)" ] || fail "a log for a test that does not exist"
echo "ok: whole logs"

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
