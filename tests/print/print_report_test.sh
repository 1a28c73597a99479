#!/usr/bin/env bash
# Prints through PrintReport onto the cups-pdf queue under Wine and reads the PDFs back.
#   print_report_test.sh PRINT_HOST DESKTOP_PROBE
# Needs Wine's environment (scripts/env.sh) and a display; starts the test printer itself when
# the suite has not.
set -uo pipefail

host=$1
probe=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
source "$root/scripts/printer.sh"
source "$root/tests/print/pdf_helpers.sh"
if ! talmod_cups_running; then
    talmod_start_printer || { echo "FAIL: no test printer"; exit 1; }
    trap talmod_stop_printer EXIT
else
    # A run that was killed half-way may have left the queue removed.
    talmod_add_pdf_queue || { echo "FAIL: no test printer"; exit 1; }
fi
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

headings_en='^Name +Productname +Filename +Filever\. +Size +Date +Time +Check *$'
headings_de='^Name +Produktname +Filename +File Ver\. +Grösse +Datum +Zeit +Check *$'

# Every page starts with the title and the headings; the module names appear once each, in
# order, and nothing else is printed.
check_report() {
    local pdf=$1 title=$2 headings=$3 rows=$4 label=$5 pages p text
    pages=$(pages_of "$pdf")
    landscape_pages "$pdf" || fail "$label: a page is not landscape"
    for ((p = 1; p <= pages; p++)); do
        text=$(text_of "$pdf" "$p" | sed '/^[[:space:]]*$/d')
        [ "$(sed -n 1p <<<"$text" | sed -E 's/^ +| +$//g')" = "$title" ] ||
            fail "$label: page $p title is '$(sed -n 1p <<<"$text")'"
        sed -n 2p <<<"$text" | grep -qE "$headings" || fail "$label: page $p headings are '$(sed -n 2p <<<"$text")'"
        # Title, headings and the first line sit at the same height on every page.
        local tops
        tops="$(word_top "$pdf" "$p" '.') $(word_top "$pdf" "$p" '^Name$') $(word_top "$pdf" "$p" '^mod[0-9][0-9][0-9][.]dll$')"
        [ "$(wc -w <<<"$tops")" = 3 ] || fail "$label: page $p: title, headings or a first line missing ($tops)"
        if [ "$p" = 1 ]; then
            first_tops=$tops
        else
            [ "$tops" = "$first_tops" ] || fail "$label: page $p has its title, headings and first line at $tops, page 1 at $first_tops"
        fi
    done
    local names expected
    names=$(text_of "$pdf" | grep -oE 'mod[0-9]{3}\.dll +Product [0-9]{3}' | sed -E 's/ +/ /')
    expected=$(for ((r = 1; r <= rows; r++)); do printf 'mod%03d.dll Product %03d\n' "$r" "$r"; done)
    [ "$names" = "$expected" ] || fail "$label: rows printed differ from rows 1..$rows: $(diff <(echo "$expected") <(echo "$names") | head -5)"
    local lines
    lines=$(text_of "$pdf" | sed '/^[[:space:]]*$/d' | grep -cvE "$headings|^ *$(sed 's/[\\.]/\\&/g' <<<"$title") *$|mod[0-9]{3}\.dll|^ +C[0-9A-F]{3} *$")
    [ "$lines" = 0 ] || fail "$label: $lines unexpected lines"
}

run_host() {
    local out=$1
    shift
    timeout 120 wine "$host" "$@" >"$out" 2>&1
}

# language rows program pages-at-least title headings
cases=(
    "2|0|C:\\tools\\app.exe|1|Modules in use by C:\\tools\\app.exe|$headings_en"
    "1|150|C:\\Programme\\Werkzeug\\app.exe|3|Benutzte Module für C:\\Programme\\Werkzeug\\app.exe|$headings_de"
    "2|70|C:\\tools\\app.exe|2|Modules in use by C:\\tools\\app.exe|$headings_en"
)
for c in "${cases[@]}"; do
    IFS='|' read -r lang rows program minpages title headings <<<"$c"
    label="language $lang, $rows rows"
    pdfs >"$work/before"
    run_host "$work/out" "$lang" "$rows" "$program" || { fail "$label: host failed: $(cat "$work/out")"; continue; }
    pdf=$(wait_new_pdfs "$work/before" 1) || { fail "$label: no PDF"; continue; }
    pages=$(pages_of "$pdf")
    [ "$pages" -ge "$minpages" ] || fail "$label: $pages pages, expected at least $minpages"
    if [ "$rows" = 0 ]; then
        text=$(text_of "$pdf" | sed '/^[[:space:]]*$/d')
        [ "$(wc -l <<<"$text")" = 2 ] || fail "$label: more than title and headings: $text"
        sed -n 2p <<<"$text" | grep -qE "$headings" || fail "$label: headings are '$(sed -n 2p <<<"$text")'"
        landscape_pages "$pdf" || fail "$label: not landscape"
    else
        check_report "$pdf" "$title" "$headings" "$rows" "$label"
    fi
    echo "ok: $label ($pages pages)"
done

# A page set to landscape before comes back portrait; a second print is landscape again, and
# the printer's own setting stays portrait throughout.
pdfs >"$work/before"
if run_host "$work/out" 2 70 'C:\tools\app.exe' --landscape-before --twice; then
    grep -qx "orientation after: portrait" <(tr -d '\r' <"$work/out") || fail "orientation after printing: $(cat "$work/out")"
    grep -qx "cursor after: default" <(tr -d '\r' <"$work/out") || fail "cursor after printing: $(cat "$work/out")"
    if both=$(wait_new_pdfs "$work/before" 2); then
        for pdf in $both; do
            check_report "$pdf" 'Modules in use by C:\tools\app.exe' "$headings_en" 70 "print $(basename "$pdf")"
        done
    else
        fail "two prints: not two PDFs"
    fi
else
    fail "two prints: host failed: $(cat "$work/out")"
fi
own=$(timeout 60 wine "$probe" printer-orientation | tr -d '\r')
[ "$own" = "PDF portrait" ] || fail "the printer's own orientation: $own"
echo "ok: orientation"

# No default printer: the platform's message in the application's error box, and the program
# goes on (the host returns from its handler with 3).
lpadmin -x PDF
timeout 120 wine "$host" 2 3 'C:\tools\app.exe' >"$work/out" 2>&1 &
hostpid=$!
box=$(timeout 60 wine "$probe" wait-box TALMOD 45 | tr -d '\r')
wait "$hostpid"
rc=$?
talmod_add_pdf_queue || fail "could not restore the PDF queue"
[ "$box" = "There is no default printer currently selected." ] || fail "no printer: box '$box'"
[ "$rc" = 3 ] || fail "no printer: host ended with $rc: $(cat "$work/out")"
# The orientation is read before anything else changes: the cursor never turned to the hourglass.
grep -qx "cursor after: default" <(tr -d '\r' <"$work/out") || fail "no printer: cursor: $(cat "$work/out")"
echo "ok: no default printer"

# With the printer back, printing works again.
pdfs >"$work/before"
run_host "$work/out" 2 1 'C:\tools\app.exe' || fail "after restoring the printer: $(cat "$work/out")"
wait_new_pdfs "$work/before" 1 >/dev/null || fail "after restoring the printer: no PDF"

rm -rf "$work"
if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "all passed"
