# Sourced by the scripts: the project's Wine prefix and a private X display.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TALMOD_ROOT="$here"
export WINEPREFIX="${TALMOD_PREFIX:-$here/.wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH="${WINEARCH:-win64}"

talmod_started_pids=()

# A persistent wineserver, with Wine's own services (and, with a display, its desktop process)
# started here with no inherited output. Started by a test instead, they would keep ctest's
# pipes open long after the test ended.
talmod_start_wine() {
    [ -f "$WINEPREFIX/system.reg" ] || return 0
    wineserver -p >/dev/null 2>&1 || true
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# Starts Xvfb on a free display number and exports DISPLAY.
talmod_start_xvfb() {
    local n=91
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    talmod_started_pids+=("$!")
    local i
    for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
    talmod_start_wine
}

talmod_cleanup() {
    if declare -F talmod_stop_printer >/dev/null; then talmod_stop_printer; fi
    wineserver -k >/dev/null 2>&1 || true
    local p
    for p in "${talmod_started_pids[@]}"; do
        kill "$p" >/dev/null 2>&1 || true
    done
}

# Without a display the services would come up on a desktop that can never show a window;
# talmod_start_xvfb starts them once the display is there.
if [ -n "${DISPLAY:-}" ]; then
    talmod_start_wine
fi
