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

source_prefix=${WINEPREFIX:?set WINEPREFIX to the prefix to copy}
cp -a "$source_prefix" "$prefix"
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

picture() { python3 "$(dirname "$0")/prefix_picture.py" take "$prefix" "$work/$1.json"; }
run_test() {
    RELEASE_INSTALL_DIRS="C:\\Programme\\TALMOD;C:\\users\\Public\\Downloads\\Prüf Werkzeuge für Kunden\\TALMOD 3" \
    E2E_FIXTURE_DIR='C:\Programme\Beispiel' \
        wine "$test_exe" --gtest_filter="FreshPrefix.$1" </dev/null
    wineserver -w
}

# Wine's own services write their state when they first start; then a picture, the sample on
# its own (what it and Wine's start of a program write), another picture, TALMOD's runs, the
# last picture.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wineserver -w
picture before
status=0
run_test SampleAlone || status=1
picture baseline
run_test EachWindowEditionChecksTheSampleFromEachFolder || status=1
picture after

# Wine's spooler keeps a copy of the machine's CUPS queues in the prefix (driver files, printer
# entries) and brings it up to date in every process that loads it; another test run on this
# machine may add or remove the test queue at any moment. That copy is Wine's, not TALMOD's.
if ! python3 "$(dirname "$0")/prefix_picture.py" compare "$work/before.json" "$work/baseline.json" \
        "$work/after.json" drive_c/windows/TALMOD.INI 'drive_c/windows/system32/spool/*' \
        'system.reg:System\\CurrentControlSet\\Control\\Print\\*'; then
    echo "fresh prefix: the runs changed more than TALMOD.INI" >&2
    status=1
fi
exit $status
