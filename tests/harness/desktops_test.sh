#!/usr/bin/env bash
# Two desktops of a pool made as the suite makes its own (desktops.sh, from the prefix this test
# runs on) share none of what the desktop tests change: TALMOD.INI, the clipboard, the locale,
# the display and the Wine processes (and with them the registry that holds the locale).
#   desktops_test.sh HARNESS_PROBE.exe
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
run=$here/desktop_run.sh
probe=$1
work=$(mktemp -d)
failures=0
export TALMOD_ROOT=${TALMOD_ROOT:-$(cd "$here/../.." && pwd)}
export TALMOD_DESKTOP_POOL=$work/pool
export WINEPREFIX=${WINEPREFIX:-$TALMOD_ROOT/.wine}
unset TALMOD_DESKTOP TALMOD_DESKTOP_SPEC CTEST_RESOURCE_GROUP_COUNT
source "$here/desktops.sh"
holder=""
cleanup() {
    [ -n "$holder" ] && kill "$holder" 2>/dev/null && wait "$holder" 2>/dev/null
    talmod_desktops_down
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

on() {
    local desktop=$1
    shift
    timeout 120 "$run" --desktop "$desktop" "$probe" "$@" 2>>"$work/stderr" | tr -d '\r'
}

talmod_desktops_up 2 >/dev/null || { echo "FAIL: no pool of two desktops"; exit 1; }
[ -s "$TALMOD_DESKTOP_SPEC" ] && grep -q '"id": "d1"' "$TALMOD_DESKTOP_SPEC" && grep -q '"id": "d2"' "$TALMOD_DESKTOP_SPEC" ||
    fail "the resource spec does not name d1 and d2: $(cat "$TALMOD_DESKTOP_SPEC")"

# Each desktop has its prefix and display, and its own wineserver with its system processes.
env1=$("$run" --desktop d1 --env)
env2=$("$run" --desktop d2 --env)
[ "$(grep DISPLAY <<<"$env1")" != "$(grep DISPLAY <<<"$env2")" ] || fail "one display for both: $env1"
[ "$(grep WINEPREFIX <<<"$env1")" != "$(grep WINEPREFIX <<<"$env2")" ] || fail "one prefix for both: $env1"
for d in d1 d2; do
    prefix=$TALMOD_DESKTOP_POOL/$d/prefix
    servers=$(for p in /proc/[0-9]*; do
        { read -r comm <"$p/comm"; } 2>/dev/null || continue
        [ "$comm" = services.exe ] && tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$prefix" && echo "${p#/proc/}"
    done)
    [ -n "$servers" ] || fail "$d: no services.exe of its own"
done
echo "ok: displays, prefixes and system processes"

# Which desktop a command is put on, and what it keeps of its own.
d1_prefix=$TALMOD_DESKTOP_POOL/d1/prefix d1_display=$(cat "$TALMOD_DESKTOP_POOL/d1/display")
d2_prefix=$TALMOD_DESKTOP_POOL/d2/prefix d2_display=$(cat "$TALMOD_DESKTOP_POOL/d2/display")
group="CTEST_RESOURCE_GROUP_COUNT=1 CTEST_RESOURCE_GROUP_0=desktops"
# label | environment | prefix | display
choices=(
    "handed d2 by ctest|$group CTEST_RESOURCE_GROUP_0_DESKTOPS=id:d2,slots:1|$d2_prefix|$d2_display"
    "chosen further up|TALMOD_DESKTOP=d1|$d1_prefix|$d1_display"
    "a prefix of its own|TALMOD_DESKTOP=d1 WINEPREFIX=$work/own|$work/own|$d1_display"
    "a display of its own|TALMOD_DESKTOP=d1 DISPLAY=:4242|$d1_prefix|:4242"
    "none handed|TALMOD_DESKTOP=|$TALMOD_DEFAULT_PREFIX|$TALMOD_DEFAULT_DISPLAY"
)
for c in "${choices[@]}"; do
    IFS='|' read -r label vars prefix display <<<"$c"
    got=$(env $vars "$run" --env | tr '\n' ' ')
    want="WINEPREFIX=$prefix DISPLAY=$display "
    [ "$got" = "$want" ] || fail "$label: '$got', expected '$want'"
done
got=$(TALMOD_DESKTOP=d1 WINEPREFIX=$work/own "$run" --desktop d2 --env | tr '\n' ' ')
[ "$got" = "WINEPREFIX=$d2_prefix DISPLAY=$d2_display " ] || fail "--desktop d2: '$got'"
echo "ok: which desktop"

# A prefix a test made itself is the test's: Wine runs there as it would without us, and its
# wineserver ends when its last program has (no persistent one of ours keeps it).
cp -a "$WINEPREFIX" "$work/own"
TALMOD_DESKTOP=d1 WINEPREFIX=$work/own "$run" --wine cmd /c exit </dev/null >/dev/null 2>&1
TALMOD_DESKTOP=d1 WINEPREFIX=$work/own timeout 30 "$run" --tool wineserver -w ||
    fail "a prefix of its own: its wineserver did not end"
TALMOD_DESKTOP=d1 WINEPREFIX=$work/own "$run" --tool wineserver -k
rm -rf "$work/own"
echo "ok: a prefix of its own"

# TALMOD.INI
on d1 ini-set one >/dev/null
[ "$(on d2 ini-get)" = "(none)" ] || fail "TALMOD.INI: d2 reads what d1 wrote"
on d2 ini-set two >/dev/null
[ "$(on d1 ini-get)" = one ] || fail "TALMOD.INI: d1 reads '$(on d1 ini-get)', wrote one"
[ "$(on d2 ini-get)" = two ] || fail "TALMOD.INI: d2 reads '$(on d2 ini-get)', wrote two"
echo "ok: TALMOD.INI"

# The clipboard: the text stays while its owner runs.
"$run" --desktop d1 "$probe" clip-set "only on d1" >"$work/holder.out" 2>&1 &
holder=$!
deadline=$((SECONDS + 60))
while ! grep -q '^set' "$work/holder.out" && kill -0 "$holder" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.05; done
if grep -q '^set' "$work/holder.out"; then
    [ "$(on d1 clip-get)" = "only on d1" ] || fail "clipboard: d1 reads '$(on d1 clip-get)'"
    [ "$(on d2 clip-get)" != "only on d1" ] || fail "clipboard: d2 reads d1's text"
    echo "ok: clipboard"
else
    fail "clipboard: the text was not set: $(cat "$work/holder.out")"
fi

# The locale values live in each prefix's registry, which its own wineserver keeps: a German
# LANG on d1 gives German formats there, and d2 keeps the American ones. Each wineserver
# writes its registry out when it ends; the files show what each prefix holds.
german=$({ LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 on d1 locale; } 2>/dev/null)
[ "${german%% *}" = d.M.yyyy ] || fail "locale: a German LANG on d1 gives '$german'"
american=$({ LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 on d2 locale; } 2>/dev/null)
[ "${american%% *}" = M/d/yyyy ] || fail "locale: an American LANG on d2 gives '$american'"
for d in d1 d2; do
    "$run" --desktop "$d" --tool wineserver -k
    "$run" --desktop "$d" --tool wineserver -w
done
stored() { grep -m 1 '^"sShortDate"=' "$TALMOD_DESKTOP_POOL/$1/prefix/user.reg" | tr -d '\r'; }
[ "$(stored d1)" = '"sShortDate"="d.M.yyyy"' ] || fail "locale: d1's registry holds $(stored d1)"
[ "$(stored d2)" = '"sShortDate"="M/d/yyyy"' ] || fail "locale: d2's registry holds $(stored d2)"
echo "ok: locale"

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
