#!/usr/bin/env bash
# desktop_run.sh ends with the command it runs, whatever that command leaves behind: a process
# that outlives it and keeps its output open must not keep the reader of our output waiting.
# Exit codes and every byte of both outputs are relayed; a closed standard input is no error;
# a signal to the wrapper reaches the command.
set -uo pipefail

run=$(cd "$(dirname "$0")" && pwd)/desktop_run.sh
work=$(mktemp -d)
failures=0
cleanup() {
    local f
    for f in "$work"/*.pid; do
        [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the wrapper on a bash script with both outputs into one pipe, as ctest reads it. The
# reader gives up after 60 s; a leftover process in the cases holds the pipe for 120 s.
through_pipe() {
    local script=$1 out=$2
    { "$run" bash -c "$script"; printf '\nrc=%s\n' "$?"; } 2>&1 | timeout 60 cat >"$out"
    [ "${PIPESTATUS[1]}" != 124 ]
}

# label | script | exit code | lines relayed, sorted (the two outputs are relayed side by side)
cases=(
    "both outputs|echo out; echo err >&2|0|err out"
    "exit code|echo out; exit 3|3|out"
    "a child that keeps both outputs open|sleep 120 & echo \$! >$work/child.pid; echo out; echo err >&2|0|err out"
    "a detached child|setsid sleep 120 </dev/null & echo \$! >$work/detached.pid; echo out|0|out"
    "no newline at the end|printf last|0|last"
    "killed by a signal|echo out; kill -KILL \$\$|137|out"
)
for c in "${cases[@]}"; do
    IFS='|' read -r label script rc lines <<<"$c"
    if ! through_pipe "$script" "$work/out"; then
        fail "$label: the output pipe stayed open after the command had ended"
        continue
    fi
    got_rc=$(sed -n 's/^rc=//p' "$work/out")
    [ "$got_rc" = "$rc" ] || fail "$label: exit code $got_rc, expected $rc"
    got=$(grep -v '^rc=\|^$' "$work/out" | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$lines" ] || fail "$label: relayed '$got', expected '$lines'"
    echo "ok: $label"
done

# Every line of a long output, in order.
"$run" bash -c 'seq 1 50000; seq 1 3000 >&2' >"$work/long.out" 2>"$work/long.err"
cmp -s "$work/long.out" <(seq 1 50000) || fail "long output: standard output differs"
cmp -s "$work/long.err" <(seq 1 3000) || fail "long output: standard error differs"
echo "ok: long output"

# Standard input is handed on; a closed one becomes the null device.
got=$(echo hello | "$run" bash -c 'read -r x; echo "$x"')
[ "$got" = hello ] || fail "standard input: '$got'"
got=$("$run" bash -c 'read -r x; echo "read $?"' <&-)
[ "$got" = "read 1" ] || fail "closed standard input: '$got'"
echo "ok: standard input"

# A lock that flock(1) holds for the test goes with the test, not with what the test left behind.
flock "$work/lock" "$run" bash -c "sleep 120 & echo \$! >$work/locker.pid" >/dev/null 2>&1
[ -s "$work/locker.pid" ] && kill -0 "$(cat "$work/locker.pid")" 2>/dev/null || fail "lock: no leftover process"
flock -n "$work/lock" true || fail "lock: still held after the test, by what it left behind"
echo "ok: lock"

# A TERM to the wrapper (ctest's timeout, timeout(1)) ends the command, and its code comes back.
"$run" bash -c "trap 'exit 7' TERM; echo \$\$ >$work/term.pid; sleep 120 & echo \$! >$work/termchild.pid; wait" \
    >/dev/null 2>&1 &
wrapper=$!
deadline=$((SECONDS + 30))
while [ ! -s "$work/term.pid" ] && ((SECONDS < deadline)); do sleep 0.05; done
if [ -s "$work/term.pid" ]; then
    kill -TERM "$wrapper"
    wait "$wrapper"
    rc=$?
    [ "$rc" = 7 ] || fail "TERM: the wrapper ended with $rc, the command's trap says 7"
    kill -0 "$(cat "$work/term.pid")" 2>/dev/null && fail "TERM: the command still runs"
    echo "ok: TERM"
else
    fail "TERM: the command never started"
    kill "$wrapper" 2>/dev/null
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
