#!/usr/bin/env bash
# Runs one test command on a desktop: a Wine prefix with its own X display.
#
#   desktop_run.sh [--desktop ID] PROGRAM.exe ARGS...   a Windows program, through Wine
#   desktop_run.sh [--desktop ID] COMMAND ARGS...       anything else (a shell test), as it is
#   desktop_run.sh --wine ARGS...                       Wine itself (bin/wine calls this)
#   desktop_run.sh --tool NAME ARGS...                  another Wine tool (wineserver, winepath)
#   desktop_run.sh [--desktop ID] --env                 prints the desktop's WINEPREFIX and DISPLAY
#
# The desktop: --desktop ID, or the one a desktop_run.sh further up chose (TALMOD_DESKTOP), or
# the one ctest handed the test (CTEST_RESOURCE_GROUP_*_DESKTOPS, from the resource spec that
# tests/harness/desktops.sh writes), or else the default desktop: the caller's own WINEPREFIX
# (the project's .wine when unset) and DISPLAY. A test that made a prefix or a display of its
# own keeps it: only the default ones (TALMOD_DEFAULT_PREFIX, TALMOD_DEFAULT_DISPLAY) give way
# to the desktop's, and all give way to --desktop. A test that wants a desktop to itself
# (TALMOD_DESKTOP_TEST=1) and was handed none holds the default desktop's lock while it runs.
#
# Wine's system processes (services.exe, winedevice.exe, ...) get the standard handles of the
# program that starts them and outlive it; started by a test, they would keep the runner's
# output pipe open and the runner waiting. So they are started here with no inherited output
# when they are missing, and the command writes into files that are relayed to our own output
# as they grow; this script ends when the command has ended, whatever keeps the files open.
set -uo pipefail

harness=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$harness/../.." && pwd)
shims=$harness/bin

die() {
    echo "desktop_run: $*" >&2
    exit 125
}

# The first PROGRAM on PATH that is not one of our shims.
real_tool() {
    local dir
    local IFS=:
    for dir in $PATH; do
        [ -n "$dir" ] && [ "$(cd "$dir" 2>/dev/null && pwd)" != "$shims" ] && [ -x "$dir/$1" ] &&
            { echo "$dir/$1"; return 0; }
    done
    return 1
}

# The desktop ID that ctest handed this test, if any: "id:ID,slots:1" in the group of type
# "desktops".
assigned_desktop() {
    local count=${CTEST_RESOURCE_GROUP_COUNT:-0} g types var
    for ((g = 0; g < count; g++)); do
        var=CTEST_RESOURCE_GROUP_$g
        types=${!var:-}
        case ",$types," in
            *,desktops,*)
                var=CTEST_RESOURCE_GROUP_${g}_DESKTOPS
                sed -nE 's/^id:([^,;]+).*/\1/p' <<<"${!var:-}"
                return 0
                ;;
        esac
    done
    return 1
}

args=("$@")
desktop=""
forced=0
mode=run
tool=""
while (($#)); do
    case $1 in
        --desktop) desktop=${2:?--desktop needs an ID}; forced=1; shift 2 ;;
        --wine) mode=wine; shift; break ;;
        --tool) mode=tool; tool=${2:?--tool needs a name}; shift 2; break ;;
        --env) mode=env; shift ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ -n "$desktop" ] || desktop=${TALMOD_DESKTOP:-}
[ -n "$desktop" ] || desktop=$(assigned_desktop || true)

pool=${TALMOD_DESKTOP_POOL:-$root/build/desktops}
if [ -n "$desktop" ] && [ "$desktop" != default ]; then
    [ -f "$pool/$desktop/display" ] && [ -f "$pool/$desktop/prefix/system.reg" ] ||
        die "desktop $desktop is not in the pool $pool (talmod_desktops_up of tests/harness/desktops.sh makes one)"
    desktop_prefix=$pool/$desktop/prefix
    desktop_display=$(cat "$pool/$desktop/display")
    if ((forced)); then
        unset WINEPREFIX DISPLAY
    fi
    case ${WINEPREFIX:-} in
        "" | "$desktop_prefix" | "$root/.wine" | "${TALMOD_DEFAULT_PREFIX:-$root/.wine}") export WINEPREFIX=$desktop_prefix ;;
    esac
    case ${DISPLAY:-} in
        "" | "$desktop_display" | "${TALMOD_DEFAULT_DISPLAY:-}") export DISPLAY=$desktop_display ;;
    esac
    # Whatever the command starts in turn is on this desktop already.
    export TALMOD_DESKTOP=$desktop
    unset TALMOD_DESKTOP_TEST
else
    export WINEPREFIX=${WINEPREFIX:-${TALMOD_PREFIX:-$root/.wine}}
fi
export WINEDEBUG=${WINEDEBUG:--all}

case $mode in
    env)
        printf 'WINEPREFIX=%s\nDISPLAY=%s\n' "$WINEPREFIX" "${DISPLAY:-}"
        exit 0
        ;;
    tool)
        real=$(real_tool "$tool") || die "$tool is not installed"
        exec "$real" "$@"
        ;;
esac

# A test that wants the default desktop to itself: flock holds the lock and runs us again. -o
# keeps the lock's descriptor away from the command, and so from any Wine process that would
# outlive it.
# Only the test's own command takes it: Wine calls inside a test run under the test's lock.
if [ "$mode" = run ] && [ "${TALMOD_DESKTOP_TEST:-}" = 1 ] && [ -z "$desktop" ]; then
    export TALMOD_DESKTOP_TEST=held
    exec flock -o -w "${TALMOD_DESKTOP_LOCK_WAIT:-900}" "$WINEPREFIX/.talmod-desktop.lock" \
        "${BASH_SOURCE[0]}" "${args[@]}"
fi

wine=$(real_tool wine) || die "wine is not installed"
wineserver=$(real_tool wineserver) || die "wineserver is not installed"

# The pids of this prefix's processes whose name is one of the arguments.
prefix_processes() {
    local p comm want
    for p in /proc/[0-9]*; do
        { read -r comm <"$p/comm"; } 2>/dev/null || continue
        for want in "$@"; do
            if [ "$comm" = "$want" ] &&
                tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
                echo "${p#/proc/}"
            fi
        done
    done
}

# Descriptors other than the standard three that we were handed: a lock that flock(1) holds for
# the test, say. A Wine process that outlives the test would keep them, and the lock with them.
close_inherited_fds() {
    local fd
    for fd in /proc/self/fd/*; do
        fd=${fd##*/}
        case $fd in 0 | 1 | 2 | 255) ;; *) eval "exec $fd>&-" 2>/dev/null ;; esac
    done
}

# A persistent wineserver and the system processes, started with no inherited output. Only
# the prefix's own tools are used, and only when services.exe is not running.
start_system_processes() {
    [ -f "$WINEPREFIX/system.reg" ] || return 0
    # Only on a desktop of ours: a prefix a test made itself is the test's to run (it may wait
    # for its wineserver to end, which a persistent one never does).
    case $WINEPREFIX in
        "${desktop_prefix:-}" | "$root/.wine" | "${TALMOD_DEFAULT_PREFIX:-$root/.wine}" | "${TALMOD_PREFIX:-$root/.wine}") ;;
        *) return 0 ;;
    esac
    # Until services.exe is there: just after the old one was ended, the wineserver may still
    # count it, and cmd ends without starting another; the test's program would then start it,
    # with the test's output.
    local deadline=$((SECONDS + 60))
    while [ -z "$(prefix_processes services.exe)" ] && ((SECONDS < deadline)); do
        (
            close_inherited_fds
            "$wineserver" -p </dev/null >/dev/null 2>&1
            timeout 120 "$wine" cmd /c exit </dev/null >/dev/null 2>&1
        )
    done
}

case $mode in
    wine) cmd=("$wine" "$@") ;;
    *)
        (($#)) || die "no command"
        shopt -s nocasematch
        if [[ $1 == *.exe ]]; then cmd=("$wine" "$@"); else cmd=("$@"); fi
        shopt -u nocasematch
        ;;
esac

start_system_processes

# Wine called from inside a test with its output going to files (or nowhere): nothing can hold
# a reader waiting, and whoever started it keeps the pid of the real program to stop it by.
if [ "$mode" = wine ] && ! [ -p /dev/fd/1 ] && ! [ -S /dev/fd/1 ] && ! [ -p /dev/fd/2 ] && ! [ -S /dev/fd/2 ]; then
    close_inherited_fds
    exec "${cmd[@]}"
fi

# Shell tests that call wine, wineserver or winepath themselves reach this desktop through
# the shims, and the same care about output.
case ":$PATH:" in
    *":$shims:"*) ;;
    *) export PATH="$shims:$PATH" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/talmod-run.XXXXXX") || die "no scratch directory"
: >"$work/out"
: >"$work/err"
child=""
signalled=0
trap 'signalled=1; [ -n "$child" ] && kill -TERM "$child" 2>/dev/null' TERM INT HUP
# Bash reports a background job that a signal ended on its own standard error, whenever it
# happens to reap it: until the command has been waited for, ours goes to the null device and
# the command's errors reach the caller through descriptor 9.
exec 9>&2 2>/dev/null
# A closed standard input (CI has none) becomes the null device.
if [ -e /dev/fd/0 ]; then
    (close_inherited_fds && exec "${cmd[@]}") <&0 >"$work/out" 2>"$work/err" &
else
    (close_inherited_fds && exec "${cmd[@]}") </dev/null >"$work/out" 2>"$work/err" &
fi
child=$!
tail -q -s 0.1 --pid="$child" -c +1 -f "$work/out" &
relay_out=$!
tail -q -s 0.1 --pid="$child" -c +1 -f "$work/err" >&9 &
relay_err=$!

# A signal that reaches us interrupts the wait; bash keeps the command's status for the next one.
# Quietly: the command's own output says what happened, not bash's job report.
while :; do
    signalled=0
    wait "$child" 2>/dev/null
    rc=$?
    ((signalled)) || break
done
wait "$relay_out" "$relay_err" 2>/dev/null
exec 2>&9 9>&-
rm -rf "$work"
exit "$rc"
