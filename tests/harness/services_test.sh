#!/usr/bin/env bash
# Wine's system processes of the test's prefix end between two tests: the next test neither
# hangs nor fails, and the system processes that come back hold none of its output.
#   services_test.sh TEST_PROGRAM.exe     run through desktop_run.sh, on a desktop of its own
set -uo pipefail

run=$(cd "$(dirname "$0")" && pwd)/desktop_run.sh
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
system=(services.exe winedevice.exe plugplay.exe svchost.exe rpcss.exe)

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The pids of this prefix's processes named like the arguments.
prefix_processes() {
    local p comm want
    for p in /proc/[0-9]*; do
        { read -r comm <"$p/comm"; } 2>/dev/null || continue
        for want in "$@"; do
            [ "$comm" = "$want" ] && tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
                echo "${p#/proc/}"
        done
    done
}

end_system_processes() {
    local pids deadline=$((SECONDS + 30))
    pids=$(prefix_processes "${system[@]}")
    [ -n "$pids" ] || { fail "no system processes of $WINEPREFIX to end"; return; }
    kill $pids
    while [ -n "$(prefix_processes "${system[@]}")" ] && ((SECONDS < deadline)); do sleep 0.1; done
    [ -z "$(prefix_processes "${system[@]}")" ] || fail "the system processes did not end"
}

# Runs the test program as ctest does, both outputs into one pipe whose reader gives up after
# 150 s: a system process holding the pipe would keep it open long after the program.
run_test() {
    local label=$1
    { timeout 120 "$run" "$program"; printf '\nrc=%s\n' "$?"; } 2>&1 | timeout 150 cat >"$work/out"
    if [ "${PIPESTATUS[1]}" = 124 ]; then
        fail "$label: the output stayed open after the test program had ended"
        return
    fi
    local rc
    rc=$(sed -n 's/^rc=//p' "$work/out")
    [ "$rc" = 0 ] || fail "$label: the test program ended with '$rc': $(cat "$work/out")"
    grep -q '^\[  PASSED  \]' "$work/out" || fail "$label: no passed tests in its output: $(cat "$work/out")"
    echo "ok: $label"
}

run_test "first test"

# The hazard itself: a program that finds the system processes gone starts them again, and
# they take its standard error with them.
end_system_processes
"$run" --tool wine cmd /c exit </dev/null >/dev/null 2>"$work/raw.err"
services=$(prefix_processes services.exe)
[ -n "$services" ] || fail "plain Wine did not start services.exe again"
for p in $services; do
    [ "$(readlink "/proc/$p/fd/2")" = "$work/raw.err" ] ||
        fail "services.exe no longer takes the standard error of the program that starts it"
done
echo "ok: plain Wine hands its output to the system processes it starts"

end_system_processes
run_test "the next test, with the system processes gone"
services=$(prefix_processes "${system[@]}")
[ -n "$(prefix_processes services.exe)" ] || fail "the system processes are not back"
for p in $services; do
    for fd in 0 1 2; do
        target=$(readlink "/proc/$p/fd/$fd" 2>/dev/null)
        [ "$target" = /dev/null ] || fail "$(cat "/proc/$p/comm") (pid $p) holds $target as its descriptor $fd"
    done
done
echo "ok: the system processes came back without the test's output"

run_test "one more test"

# A lock held for a test (the printer's, by flock) is not kept by system processes it starts.
end_system_processes
flock "$work/lock" "$run" "$program" >/dev/null 2>&1 || fail "the test under a lock failed"
flock -n "$work/lock" true || fail "the lock is still held after the test, by the system processes"
echo "ok: a lock held for the test"

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
