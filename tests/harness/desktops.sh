# Sourced after scripts/env.sh: a pool of desktops for the tests, each a copy of the project's
# initialised Wine prefix with its own Xvfb, persistent wineserver and Wine system processes.
# Tests registered with the "desktop" lock ask ctest for one ("desktops" resource groups); ctest
# hands each a free one and tests/harness/desktop_run.sh puts the test on it.
#
#   talmod_desktops_up [N]     makes N desktops (default: half the cores, at least 2), writes
#                              the resource spec file for ctest and exports its path as
#                              TALMOD_DESKTOP_SPEC (which lets those tests leave the lock)
#   talmod_desktops_down       ends what talmod_desktops_up started and removes the copies
#
# By hand: source scripts/env.sh && source tests/harness/desktops.sh && talmod_desktops_up 3
#          ctest --test-dir build/win32 -j4 --resource-spec-file "$TALMOD_DESKTOP_SPEC"

export TALMOD_DESKTOP_POOL="${TALMOD_DESKTOP_POOL:-${TALMOD_ROOT:?source scripts/env.sh first}/build/desktops}"

talmod_desktop_ids=()
talmod_desktop_xvfb_pids=()

talmod_desktops_default_count() {
    local half=$(($(nproc) / 2))
    echo $((half < 2 ? 2 : half))
}

# Starts Xvfb on the first free display number from 100 and prints "PID :N". Another run may
# take the same number at the same moment: then its Xvfb ends at once and the next is tried.
talmod_desktop_xvfb() {
    local n=100 pid deadline
    while ((n < 400)); do
        if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
            n=$((n + 1))
            continue
        fi
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        pid=$!
        deadline=$((SECONDS + 20))
        while kill -0 "$pid" 2>/dev/null && [ ! -e "/tmp/.X11-unix/X$n" ] && ((SECONDS < deadline)); do
            sleep 0.05
        done
        if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
            echo "$pid :$n"
            return 0
        fi
        kill "$pid" 2>/dev/null
        n=$((n + 1))
    done
    return 1
}

talmod_desktops_up() {
    local count=${1:-$(talmod_desktops_default_count)} base=${WINEPREFIX:?} i id dir xvfb
    [ -f "$base/system.reg" ] || { echo "desktops: $base is no initialised Wine prefix" >&2; return 1; }
    talmod_desktops_down
    local spec=$TALMOD_DESKTOP_POOL/resources.json
    # What a run that was killed left behind: its wineservers and Xvfbs, by their prefix and pid.
    for dir in "$TALMOD_DESKTOP_POOL"/d*; do
        [ -d "$dir/prefix" ] && WINEPREFIX=$dir/prefix wineserver -k >/dev/null 2>&1
        if [ -f "$dir/xvfb.pid" ] && [ -f "$dir/display" ] &&
            tr '\0' ' ' <"/proc/$(cat "$dir/xvfb.pid")/cmdline" 2>/dev/null | grep -q "^Xvfb $(cat "$dir/display") "; then
            kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
        fi
    done
    rm -rf "$TALMOD_DESKTOP_POOL"
    mkdir -p "$TALMOD_DESKTOP_POOL" || return 1
    for ((i = 1; i <= count; i++)); do
        id=d$i
        dir=$TALMOD_DESKTOP_POOL/$id
        mkdir -p "$dir"
        # The copy gets a wineserver of its own: Wine names a server after its prefix's inode.
        cp -a "$base" "$dir/prefix" || { echo "desktops: could not copy $base" >&2; return 1; }
        rm -f "$dir/prefix/.talmod-desktop.lock"
        xvfb=$(talmod_desktop_xvfb) || { echo "desktops: no free X display" >&2; return 1; }
        talmod_desktop_xvfb_pids+=("${xvfb%% *}")
        echo "${xvfb%% *}" >"$dir/xvfb.pid"
        echo "${xvfb#* }" >"$dir/display"
        talmod_desktop_ids+=("$id")
    done
    # The wineservers and system processes, all at once; nothing of theirs reaches our output.
    local pids=()
    for id in "${talmod_desktop_ids[@]}"; do
        dir=$TALMOD_DESKTOP_POOL/$id
        (
            export WINEPREFIX=$dir/prefix DISPLAY
            DISPLAY=$(cat "$dir/display")
            wineserver -p </dev/null >/dev/null 2>&1 || true
            timeout 120 wine cmd /c exit </dev/null >/dev/null 2>&1
        ) &
        pids+=("$!")
    done
    local p failed=0
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    ((failed == 0)) || { echo "desktops: Wine did not start on every desktop" >&2; return 1; }
    {
        printf '{\n  "version": {"major": 1, "minor": 0},\n  "local": [{\n    "desktops": [\n'
        local sep=""
        for id in "${talmod_desktop_ids[@]}"; do
            printf '%s      {"id": "%s", "slots": 1}' "$sep" "$id"
            sep=$',\n'
        done
        printf '\n    ]\n  }]\n}\n'
    } >"$spec"
    export TALMOD_DESKTOP_SPEC=$spec
    # What a test inherits and gives way to its desktop's (desktop_run.sh); a test that sets a
    # prefix or a display of its own keeps that.
    export TALMOD_DEFAULT_PREFIX=$base
    export TALMOD_DEFAULT_DISPLAY=${DISPLAY:-}
    echo "desktops: ${#talmod_desktop_ids[@]} in $TALMOD_DESKTOP_POOL"
}

talmod_desktops_down() {
    local id p
    for id in "${talmod_desktop_ids[@]}"; do
        WINEPREFIX=$TALMOD_DESKTOP_POOL/$id/prefix wineserver -k >/dev/null 2>&1 || true
    done
    for p in "${talmod_desktop_xvfb_pids[@]}"; do
        kill "$p" 2>/dev/null || true
    done
    for id in "${talmod_desktop_ids[@]}"; do
        rm -rf "${TALMOD_DESKTOP_POOL:?}/$id"
    done
    if ((${#talmod_desktop_ids[@]})); then
        rm -f "$TALMOD_DESKTOP_POOL/resources.json"
        unset TALMOD_DESKTOP_SPEC
    fi
    talmod_desktop_ids=()
    talmod_desktop_xvfb_pids=()
}
