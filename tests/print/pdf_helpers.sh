# Reading back what the test printer wrote; sourced by the printing tests. Needs
# TALMOD_PDF_DIR (scripts/printer.sh) and a scratch directory in $work.

pdfdir=${TALMOD_PDF_DIR:?}
: "${work:=$(mktemp -d)}"

# The PDFs in the output directory, oldest job first.
pdfs() {
    ls "$pdfdir" 2>/dev/null | grep '\.pdf$' | sed -E 's/.*job_([0-9]+).*/\1 &/' | sort -n | cut -d' ' -f2-
}

# A PDF is complete once its end marker is written and poppler reads it without repairs:
# a half-written one can still pass pdfinfo by a rebuilt cross-reference table.
pdf_complete() {
    tail -c 64 "$1" 2>/dev/null | grep -q '%%EOF' && [ -z "$(pdfinfo "$1" 2>&1 >/dev/null)" ]
}

# Waits until COUNT PDFs beyond those listed in BEFORE are complete, and prints their paths.
wait_new_pdfs() {
    local before=$1 count=$2 deadline=$((SECONDS + 90)) new f ready
    while :; do
        new=$(pdfs | grep -vxF -f "$before" || true)
        ready=0
        for f in $new; do pdf_complete "$pdfdir/$f" && ready=$((ready + 1)); done
        if [ -n "$new" ] && [ "$ready" -ge "$count" ]; then
            for f in $new; do echo "$pdfdir/$f"; done
            return 0
        fi
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}

# The PDF's text as laid out, without the form feeds between pages; optionally one page.
text_of() {
    local pdf=$1 range=()
    [ $# -ge 2 ] && range=(-f "$2" -l "$2")
    pdftotext -layout "${range[@]}" "$pdf" - | tr -d '\f'
}

pages_of() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

# Landscape: the rendered page is wider than high.
landscape_pages() {
    local pdf=$1 png
    rm -f "$work"/shape-*.png
    pdftoppm -png -r 10 "$pdf" "$work/shape"
    for png in "$work"/shape-*.png; do
        identify -format '%w %h\n' "$png"
    done | awk '$1 <= $2 { bad++ } END { exit bad > 0 }'
}


# The top (in points) of the first word on page PAGE that matches the awk pattern RE.
word_top() {
    local pdf=$1 page=$2 re=$3
    pdftotext -bbox -f "$page" -l "$page" "$pdf" - | grep '<word' |
        sed -E 's/.*yMin="([0-9.]+)".*>(.*)<\/word>.*/\1 \2/' | awk -v re="$re" '$2 ~ re { print $1; exit }'
}
