#!/usr/bin/env bash
# The archive as a user gets it: unpacked into a fresh Wine prefix under C:\Programme\TALMOD and
# under a folder whose path has blanks and umlauts, both window editions check a sample program
# installed under C:\Programme; afterwards the prefix differs from before only by TALMOD.INI.
#   fresh_prefix_test.sh DIST_DIR TEST_EXE SAMPLE_DIR
# The prefix is a copy of this tree's initialised one (booting a new one takes ~20 s); its
# wineserver is ended here.
set -euo pipefail
dist=$1 test_exe=$2 sample_dir=$3
zips=("$dist"/talmod-*.zip)
[ -f "${zips[0]}" ] || { echo "fresh prefix: no archive in $dist" >&2; exit 1; }
zip=${zips[0]}

work=$(mktemp -d "${TMPDIR:-/tmp}/talmod-fresh-prefix.XXXXXX")
prefix=$work/prefix
cleanup() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

source_prefix=${WINEPREFIX:?WINEPREFIX names the tree's prefix}
cp -a "$source_prefix" "$prefix"
rm -f "$prefix/wineserver"
# A prefix in which TALMOD never ran.
rm -f "$prefix/drive_c/windows/TALMOD.INI"
export WINEPREFIX=$prefix

# Unix names in UTF-8; Wine shows them as Windows-1252 ("ü" is FC there).
plain='drive_c/Programme/TALMOD'
spaced='drive_c/users/Public/Downloads/Prüf Werkzeuge für Kunden/TALMOD 3'
samples='drive_c/Programme/Beispiel'
for dir in "$plain" "$spaced"; do
    mkdir -p "$prefix/$dir"
    python3 -m zipfile -e "$zip" "$prefix/$dir"
done
mkdir -p "$prefix/$samples"
cp "$sample_dir/gui_sample.exe" "$sample_dir/e2e_sample.dll" "$prefix/$samples/"

# Every file of the prefix with its size and change time, registry files included.
listing() {
    (cd "$prefix" && find . -type f ! -name '*.lock' -printf '%P\t%s\t%T@\n' | LC_ALL=C sort)
}
# Wine's own services write their state when they start; let them settle before the picture.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wineserver -w
listing >"$work/before"

status=0
RELEASE_INSTALL_DIRS="C:\\Programme\\TALMOD;C:\\users\\Public\\Downloads\\Prüf Werkzeuge für Kunden\\TALMOD 3" \
E2E_FIXTURE_DIR='C:\Programme\Beispiel' \
    wine "$test_exe" --gtest_filter='FreshPrefix.*' </dev/null || status=1
wineserver -w
listing >"$work/after"

# What changed: TALMOD.INI may come and change; nothing else may.
changed=$(diff "$work/before" "$work/after" | grep -E '^[<>]' | cut -c3- | cut -f1 | LC_ALL=C sort -u |
          grep -vx 'drive_c/windows/TALMOD.INI' || true)
if [ -n "$changed" ]; then
    echo "fresh prefix: files changed besides TALMOD.INI:" >&2
    echo "$changed" >&2
    status=1
fi
if ! grep -q $'^drive_c/windows/TALMOD.INI\t' "$work/after"; then
    echo "fresh prefix: no TALMOD.INI after the runs" >&2
    status=1
fi
exit $status
