#!/usr/bin/env python3
"""talmodc's command line under Wine, driven as a script would drive it.

Every run of talmodc, and of the fixture programs, is bounded; standard output and error go to
files rather than pipes, because Wine's services inherit a program's handles and can keep a
pipe open after the program has ended. Prints one line per case and ends with a summary; the
exit status is 1 when a case failed.
"""

import argparse
import csv
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

RUN_TIMEOUT = 120  # seconds; a passing run takes about one
WAIT_TIMEOUT = 60

GERMAN_HEADING = ["Name", "Produktname", "Filename", "Fileversion", "Filegr\xf6sse", "Filedatum",
                  "Filezeit", "Check"]
ENGLISH_HEADING = ["Name", "Productname", "Filename", "Fileversion", "Filesize", "Filedate",
                   "Filetime", "Check"]


def dos(path):
    """The Windows form of a Linux path: Wine maps / to drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wait_for(condition, timeout=WAIT_TIMEOUT, what="a condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


class Skipped(Exception):
    pass


class Result:
    def __init__(self, status, out, err):
        self.status = status
        self.out = out  # bytes
        self.err = err.decode("cp1252")

    def text(self):
        return self.out.decode("cp1252")

    def lines(self):
        text = self.text()
        assert text == "" or text.endswith("\r\n"), "output ends with CR LF: %r" % text[-20:]
        return text.split("\r\n")[:-1]

    def rows(self):
        return [line.split("\t") for line in self.lines()]


class Suite:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.work)
        self.hosts = []
        self.passed = 0
        self.failed = []

    # ---- programs -------------------------------------------------------------------------

    def talmodc(self, *arguments, timeout=RUN_TIMEOUT):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.Popen(["wine", self.args.talmodc] + list(arguments),
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=err)
            try:
                status = process.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=30)
                raise AssertionError("talmodc %s did not end within %d s" % (arguments, timeout))
            out.seek(0)
            err.seek(0)
            return Result(status, out.read(), err.read())

    def start_host(self, program, *arguments):
        """Starts a fixture program and returns its Windows process id once talmodc sees it."""
        path = dos(program).lower()
        before = set(self.pids_of(path))
        with open(os.path.join(self.work, "host%d.log" % len(self.hosts)), "wb") as log:
            process = subprocess.Popen(["wine", program] + list(arguments), stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=log)
        self.hosts.append(process)

        def new_pid():
            assert process.poll() is None, "%s ended at once" % program
            fresh = set(self.pids_of(path)) - before
            return fresh.pop() if fresh else None

        return process, wait_for(new_pid, what=program + " to run")

    def pids_of(self, dos_path):
        listing = self.talmodc("--running")
        assert listing.status == 0, listing.err
        return [int(row[0]) for row in listing.rows() if row[2].lower() == dos_path]

    def modules_when_loaded(self, pid, dll_name):
        """Waits until pid has dll_name loaded (a host loads its DLLs as it starts)."""
        def loaded():
            result = self.talmodc("--pid", str(pid), "--lang", "en")
            return result if result.status == 0 and any(
                row[0].lower() == dll_name for row in result.rows()) else None
        return wait_for(loaded, what=dll_name + " in process %d" % pid)

    def stop_hosts(self):
        for process in self.hosts:
            if process.poll() is None:
                process.kill()
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    pass
        self.hosts = []

    # ---- the cases ------------------------------------------------------------------------

    def case(self, function):
        name = function.__name__
        try:
            function()
            self.passed += 1
            print("PASS", name, flush=True)
        except Skipped as reason:
            print("SKIP", name + ":", reason, flush=True)
        except Exception:  # every failure is reported and the next case runs
            self.failed.append(name)
            print("FAIL", name, flush=True)
            traceback.print_exc()
            sys.stdout.flush()
        finally:
            self.stop_hosts()

    def sample_host(self, dll=None):
        dll = dll or self.args.sample_dll
        process, pid = self.start_host(self.args.modhost, dos(dll))
        return pid, self.modules_when_loaded(pid, "e2e_sample.dll")

    def test_json_parses_and_matches_the_rows(self):
        pid, tsv = self.sample_host()
        result = self.talmodc("--pid", str(pid), "--format", "json", "--hash", "--lang", "en")
        assert result.status == 0, result.err
        assert result.err == "", "the set value is inside the json: " + result.err
        document = json.loads(result.out.decode("utf-8"))
        assert document["processId"] == pid
        assert document["bitness"] == self.args.bits
        assert document["program"].lower() == dos(self.args.modhost).lower()
        assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", document["snapshotTime"])
        assert re.fullmatch(r"[0-9A-F]{8}", document["setValue"])
        rows = tsv.rows()
        assert rows[0] == ENGLISH_HEADING
        modules = document["modules"]
        assert len(modules) == len(rows) - 1, (len(modules), len(rows))
        for module, row in zip(modules, rows[1:]):
            assert [module["name"], module["product"], module["path"], module["fileVersion"],
                    str(module["size"]), module["date"], module["time"], module["check"]] == row, (module, row)
            assert isinstance(module["size"], int)
            if module["date"] != "???":
                assert re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:[0-5][02468]Z", module["lastWrite"]), module
        sample = next(m for m in modules if m["name"].lower() == "e2e_sample.dll")
        assert sample["fileVersion"] == "4.3.2.1" and sample["productVersion"] == "4.3"
        assert sample["product"] == "TALMOD e2e sample"
        with open(self.args.sample_dll, "rb") as f:
            content = f.read()
        assert sample["sha256"] == hashlib.sha256(content).hexdigest()
        assert sample["size"] == len(content)
        mtime = time.gmtime(int(os.stat(self.args.sample_dll).st_mtime) // 2 * 2)
        assert sample["lastWrite"] == time.strftime("%Y-%m-%dT%H:%M:%SZ", mtime), sample["lastWrite"]
        # tsv and csv give the same set value on standard error.
        tsv_value = re.search(r"Set value: ([0-9A-F]{8})", tsv.err)
        assert tsv_value and tsv_value.group(1) == document["setValue"], tsv.err

    def test_every_format_round_trips_through_compare(self):
        pid, _ = self.sample_host()
        for fmt in ("tsv", "csv", "json"):
            saved = os.path.join(self.work, "base." + fmt)
            # --out replaces what is there whole.
            with open(saved, "wb") as f:
                f.write(b"old content that must go\r\n" * 5000)
            result = self.talmodc("--pid", str(pid), "--format", fmt, "--out", dos(saved))
            assert result.status == 0 and result.out == b"", (fmt, result.err)
            with open(saved, "rb") as f:
                content = f.read()
            assert b"old content" not in content, fmt
            if fmt == "csv":
                rows = list(csv.reader(io.StringIO(content.decode("cp1252"), newline="")))
                assert rows[0] == GERMAN_HEADING or rows[0] == ENGLISH_HEADING, rows[0]
                assert any(r[0].lower() == "e2e_sample.dll" for r in rows[1:])
            compared = self.talmodc("--pid", str(pid), "--compare", dos(saved))
            assert compared.status == 0, (fmt, compared.text(), compared.err)
            assert compared.text() == "no differences\r\n", (fmt, compared.text())
        leftovers = [name for name in os.listdir(self.work) if name.endswith(".tmp")]
        assert leftovers == [], leftovers

    def test_a_changed_library_shows_exactly_the_changed_columns(self):
        pid, _ = self.sample_host()
        baseline = os.path.join(self.work, "before.tsv")
        saved = self.talmodc("--pid", str(pid), "--out", dos(baseline))
        assert saved.status == 0, saved.err
        self.stop_hosts()

        changed_pid, changed = self.sample_host(self.args.changed_dll)
        result = self.talmodc("--pid", str(changed_pid), "--compare", dos(baseline),
                              "--ignore", "path,date,time")
        assert result.status == 1, (result.text(), result.err)
        old_size = os.path.getsize(self.args.sample_dll)
        new_size = os.path.getsize(self.args.changed_dll)
        assert old_size != new_size
        lines = result.lines()
        assert len(lines) == 2, lines
        fields = lines[0].split("\t")
        assert fields[:4] == ["changed", "e2e_sample.dll", "version: 4.3.2.1 -> 4.3.2.2",
                              "size: %d -> %d" % (old_size, new_size)], fields
        assert len(fields) == 5 and re.fullmatch(r"check: [0-9A-F]{4} -> [0-9A-F]{4}", fields[4]), fields
        assert lines[1] == "1 difference: 1 changed, 0 only here, 0 only in baseline", lines[1]
        # Without --ignore the other folder shows as well.
        full = self.talmodc("--pid", str(changed_pid), "--compare", dos(baseline))
        assert full.status == 1
        assert "\tpath: %s -> %s" % (dos(self.args.sample_dll), dos(self.args.changed_dll)) in full.text(), \
            full.text()

    def test_who_finds_the_library_in_the_processes_that_load_it(self):
        pid, _ = self.sample_host()
        changed_pid, _ = self.sample_host(self.args.changed_dll)
        by_name = self.talmodc("--who", "E2E_SAMPLE.DLL")
        assert by_name.status == 0, by_name.err
        found = {int(row[0]): row for row in by_name.rows()}
        assert found[pid] == [str(pid), dos(self.args.modhost), dos(self.args.sample_dll), "4.3.2.1"], found[pid]
        assert found[changed_pid][2:] == [dos(self.args.changed_dll), "4.3.2.2"], found[changed_pid]
        by_path = self.talmodc("--who", dos(self.args.changed_dll).lower())
        assert [int(row[0]) for row in by_path.rows()] == [changed_pid], by_path.text()

    def test_watch_lists_a_library_loaded_and_freed_meanwhile(self):
        trigger = os.path.join(self.work, "go")
        process, pid = self.start_host(self.args.watchhost, dos(trigger), dos(self.args.plugin), "1000", "1000")
        out = os.path.join(self.work, "watch.json")
        watcher = subprocess.Popen(["wine", self.args.talmodc, "--pid", str(pid), "--watch", "8", "--format",
                                    "json", "--out", dos(out)], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.hosts.append(watcher)
        talmodc = dos(self.args.talmodc).lower()
        # Once the watcher runs, its walk takes a fraction of the second the host waits.
        wait_for(lambda: len(self.pids_of(talmodc)) >= 2, what="the watching talmodc to run")
        open(trigger, "w").close()
        assert watcher.wait(timeout=RUN_TIMEOUT) == 0
        with open(out, encoding="utf-8") as f:
            document = json.load(f)
        modules = {m["name"].lower(): m for m in document["modules"]}
        plugin = modules["watch_plugin.dll"]
        assert plugin["unloaded"] is True, plugin
        assert 0 < plugin["firstSeen"] <= plugin["lastSeen"] < 8, plugin
        assert plugin["fileVersion"] == "" and plugin["size"] == os.path.getsize(self.args.plugin), plugin
        host = modules["watchhost.exe"]
        assert host["unloaded"] is False and host["firstSeen"] == 0, host
        assert host["lastSeen"] >= 7.5, host

    def test_the_64bit_edition_reads_a_32bit_program(self):
        if not self.args.modhost32:
            raise Skipped("the 32-bit edition reads 32-bit programs only (status 4 is tested)")
        process, pid = self.start_host(self.args.modhost32, dos(self.args.sample_dll32))
        rows = self.modules_when_loaded(pid, "e2e_sample.dll").rows()
        sample = next(row for row in rows[1:] if row[0].lower() == "e2e_sample.dll")
        assert sample[2] == dos(self.args.sample_dll32) and sample[3] == "4.3.2.1", sample
        assert sample[4] == str(os.path.getsize(self.args.sample_dll32)), sample
        document = json.loads(self.talmodc("--pid", str(pid), "--format", "json").out.decode("utf-8"))
        assert document["bitness"] == 32, document["bitness"]
        assert len(document["modules"]) == len(rows) - 1

    def test_watch_adds_a_ninth_column_to_tsv(self):
        pid, _ = self.sample_host()
        result = self.talmodc("--pid", str(pid), "--watch", "0.3", "--lang", "de")
        assert result.status == 0, result.err
        rows = result.rows()
        assert rows[0] == GERMAN_HEADING + ["Gesehen (s)"], rows[0]
        for row in rows[1:]:
            assert len(row) == 9 and re.fullmatch(r"0\.00-0\.\d\d", row[8]), row

    def test_exit_statuses_and_their_messages(self):
        missing = dos(os.path.join(self.work, "nothing.exe"))
        bad_baseline = os.path.join(self.work, "bad.tsv")
        with open(bad_baseline, "wb") as f:
            f.write(("\t".join(ENGLISH_HEADING) + "\r\n").encode("cp1252"))
            f.write(b"a.dll\tA\tC:\\a.dll\t1\t2\t3/5/2024\t7:09 AM\t1234\r\n")
            f.write(b"b.dll\tB\r\n")
        quit_sample = dos(self.args.quit_sample)
        cases = [
            (["--frobnicate"], 2, "unknown option '--frobnicate'"),
            (["--format", "xml", missing], 2, "tsv, csv or json"),
            (["--compare", dos(bad_baseline), missing], 2, "bad.tsv, line 3: the row has 2 columns, not 8"),
            (["--compare", missing, missing], 2, "cannot read the baseline"),
            (["--lang", "de", missing], 3, "Programm '%s' existiert nicht!" % missing),
            (["--lang", "en", missing], 3, "Program '%s' does not exist!" % missing),
            (["--lang", "en", "--no-start", quit_sample], 3, "Program '%s' is not running!" % quit_sample),
            (["--lang", "en", quit_sample], 3,
             "The program '%s' ended before its modules could be read (exit code 0)." % quit_sample),
            (["--lang", "de", dos(self.args.sample_dll)], 3,
             "'%s' ist kein ausf\xfchrbares Programm." % dos(self.args.sample_dll)),
            (["--lang", "de", "--pid", "4000000000"], 3, "Es l\xe4uft kein Prozess mit der Nummer 4000000000!"),
        ]
        if self.args.bits == 32:
            services = self.pids_of("c:\\windows\\system32\\services.exe")
            assert services, "Wine's services.exe runs"
            cases.append((["--lang", "en", "--pid", str(services[0])], 4,
                          "This is a 64bit application please use TALMODC64.EXE to analyze the program!"))
        for arguments, status, message in cases:
            result = self.talmodc(*arguments)
            assert result.status == status, (arguments, result.status, result.err)
            assert message in result.err, (arguments, result.err)
            assert result.out == b"", (arguments, result.out)

    def test_an_output_file_is_never_left_half_written(self):
        pid, _ = self.sample_host()
        target = os.path.join(self.work, "kept.tsv")
        with open(target, "wb") as f:
            f.write(b"the old list\r\n")
        # A baseline that cannot be read stops the run before anything is written.
        result = self.talmodc("--pid", str(pid), "--out", dos(target), "--compare", dos(target + ".none"))
        assert result.status == 2
        with open(target, "rb") as f:
            assert f.read() == b"the old list\r\n"
        # A folder that does not exist: status 2, nothing left behind.
        nowhere = os.path.join(self.work, "no", "such", "dir", "list.tsv")
        result = self.talmodc("--pid", str(pid), "--out", dos(nowhere))
        assert result.status == 2 and "cannot write" in result.err, result.err
        assert not os.path.exists(os.path.dirname(nowhere))

    def test_language_comes_from_the_ini_which_is_never_written(self):
        pid, _ = self.sample_host()
        ini = os.path.join(os.environ["WINEPREFIX"], "drive_c", "windows", "TALMOD.INI")
        saved = open(ini, "rb").read() if os.path.exists(ini) else None
        try:
            for value, heading in (("2", ENGLISH_HEADING), ("1", GERMAN_HEADING), ("$2", ENGLISH_HEADING),
                                   ("7", GERMAN_HEADING)):
                content = ("[Init]\r\nLanguage=%s\r\n" % value).encode("cp1252")
                with open(ini, "wb") as f:
                    f.write(content)
                # Wine caches profile files for two seconds, unless they are younger than that.
                result = self.talmodc("--pid", str(pid))
                assert result.status == 0, result.err
                assert result.rows()[0] == heading, (value, result.rows()[0])
                with open(ini, "rb") as f:
                    assert f.read() == content, "talmodc wrote TALMOD.INI"
            # --lang wins over the file.
            assert self.talmodc("--pid", str(pid), "--lang", "en").rows()[0] == ENGLISH_HEADING
            os.remove(ini)
            assert self.talmodc("--pid", str(pid)).rows()[0] == GERMAN_HEADING
            assert not os.path.exists(ini), "talmodc made a TALMOD.INI"
        finally:
            if saved is not None:
                with open(ini, "wb") as f:
                    f.write(saved)
            elif os.path.exists(ini):
                os.remove(ini)

    def test_a_started_program_is_waited_for_without_progress_on_a_redirected_stream(self):
        gui = dos(self.args.gui_sample)
        for pid in self.pids_of(gui.lower()):
            subprocess.run(["wine", "taskkill", "/F", "/PID", str(pid)], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)
        try:
            result = self.talmodc("--lang", "en", "--wait", "20", gui)
            assert result.status == 0, result.err
            assert "Waiting" not in result.err and "\r" not in result.err.replace("\r\n", ""), result.err
            rows = result.rows()
            assert any(row[2].lower() == gui.lower() for row in rows[1:]), rows
            assert any(row[0].lower() == "e2e_sample.dll" for row in rows[1:]), rows
            pids = self.pids_of(gui.lower())
            assert len(pids) == 1, "started once and left running: %s" % pids
            again = self.talmodc("--lang", "en", "--no-start", gui)
            assert again.status == 0 and self.pids_of(gui.lower()) == pids, again.err
        finally:
            for pid in self.pids_of(gui.lower()):
                subprocess.run(["wine", "taskkill", "/F", "/PID", str(pid)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)


def main():
    parser = argparse.ArgumentParser()
    for option in ("talmodc", "modhost", "sample-dll", "changed-dll", "watchhost", "plugin", "gui-sample",
                   "quit-sample", "work"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--bits", type=int, required=True)
    parser.add_argument("--modhost32", help="the 32-bit build's modhost, for the 64-bit edition")
    parser.add_argument("--sample-dll32")
    parser.add_argument("cases", nargs="*", help="names of the cases to run (default: all)")
    args = parser.parse_args()
    suite = Suite(args)
    cases = [getattr(suite, name) for name in sorted(dir(suite)) if name.startswith("test_")]
    if args.cases:
        cases = [c for c in cases if any(wanted in c.__name__ for wanted in args.cases)]
    for case in cases:
        suite.case(case)
    print("%d passed, %d failed%s" % (suite.passed, len(suite.failed),
                                      (": " + ", ".join(suite.failed)) if suite.failed else ""))
    return 1 if suite.failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
