# Sourced after scripts/env.sh: the project's test printer, a cups-pdf queue "PDF" set as the
# default printer, whose PDFs land in TALMOD_PDF_DIR. talmod_stop_printer undoes only what
# talmod_start_printer did: the scheduler if it started one, the queue if it created it, and
# cups-pdf.conf's "Out" setting.

export TALMOD_PDF_DIR="${TALMOD_PDF_DIR:-${TALMOD_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}/build/pdf}"

talmod_printer_cupsd_pid=""
talmod_printer_created_queue=""
talmod_printer_conf=/etc/cups/cups-pdf.conf
talmod_printer_conf_saved=""

talmod_cups_running() {
    lpstat -r 2>/dev/null | grep -q "is running"
}

talmod_start_printer() {
    mkdir -p "$TALMOD_PDF_DIR" || return 1
    # cups-pdf writes as the user the job belongs to, which need not be us.
    chmod 1777 "$TALMOD_PDF_DIR" 2>/dev/null || true

    if ! talmod_cups_running; then
        /usr/sbin/cupsd -f </dev/null >/dev/null 2>&1 &
        talmod_printer_cupsd_pid=$!
        local i
        for i in $(seq 1 100); do
            talmod_cups_running && break
            if ! kill -0 "$talmod_printer_cupsd_pid" 2>/dev/null; then
                echo "printer: cupsd did not start" >&2
                talmod_printer_cupsd_pid=""
                return 1
            fi
            sleep 0.1
        done
        talmod_cups_running || { echo "printer: cupsd does not answer" >&2; return 1; }
    fi

    if [ -f "$talmod_printer_conf" ] && [ -z "$talmod_printer_conf_saved" ]; then
        talmod_printer_conf_saved=$(mktemp "${TMPDIR:-/tmp}/cups-pdf.conf.XXXXXX")
        cp -p "$talmod_printer_conf" "$talmod_printer_conf_saved"
        # Every "Out" line goes (commented or not); ours is the only one left.
        { grep -vE '^[#[:space:]]*Out[[:space:]]' "$talmod_printer_conf_saved"; echo "Out $TALMOD_PDF_DIR"; } \
            >"$talmod_printer_conf"
    fi

    if ! lpstat -p PDF >/dev/null 2>&1; then
        talmod_printer_created_queue=PDF
    fi
    talmod_add_pdf_queue
}

# The queue and the default; tests that take the printer away call this to bring it back.
talmod_add_pdf_queue() {
    if ! lpstat -p PDF >/dev/null 2>&1; then
        lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E 2>/dev/null || return 1
    fi
    cupsenable PDF 2>/dev/null || true
    cupsaccept PDF 2>/dev/null || true
    lpadmin -d PDF
}

talmod_stop_printer() {
    if [ -n "$talmod_printer_created_queue" ]; then
        lpadmin -x "$talmod_printer_created_queue" 2>/dev/null || true
        talmod_printer_created_queue=""
    fi
    if [ -n "$talmod_printer_conf_saved" ]; then
        cp -p "$talmod_printer_conf_saved" "$talmod_printer_conf" && rm -f "$talmod_printer_conf_saved"
        talmod_printer_conf_saved=""
    fi
    if [ -n "$talmod_printer_cupsd_pid" ]; then
        kill "$talmod_printer_cupsd_pid" 2>/dev/null || true
        wait "$talmod_printer_cupsd_pid" 2>/dev/null || true
        talmod_printer_cupsd_pid=""
    fi
}
