#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine (run as root) and
# creates the project's own Wine prefix. Quick when everything is there already.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
: "${TALMOD_PREFIX:=$here/.wine}"

need_pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev googletest
           g++-mingw-w64-i686 g++-mingw-w64-x86-64
           wine wine32:i386 wine64 xvfb xauth x11-utils xdotool
           cups cups-bsd cups-client printer-driver-cups-pdf libcups2:i386
           poppler-utils fonts-liberation imagemagick python3)

missing=()
for p in "${need_pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [ "$(id -u)" != 0 ]; then
        echo "setup: missing packages (${missing[*]}); run this script as root" >&2
        exit 1
    fi
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The project's own Wine prefix, never the user's ~/.wine.
if [ ! -f "$TALMOD_PREFIX/system.reg" ]; then
    echo "setup: creating the Wine prefix $TALMOD_PREFIX"
    mkdir -p "$TALMOD_PREFIX"
    # Without Mono and Gecko a new prefix can open an installer dialog; keep it from asking.
    WINEPREFIX="$TALMOD_PREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        DISPLAY= wine wineboot -i </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$TALMOD_PREFIX" WINEDEBUG=-all wineserver -w || true
    # A crash dialog would hang an unattended run.
    WINEPREFIX="$TALMOD_PREFIX" WINEDEBUG=-all DISPLAY= \
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        </dev/null >/dev/null 2>&1 || true
    WINEPREFIX="$TALMOD_PREFIX" WINEDEBUG=-all wineserver -w || true
fi
