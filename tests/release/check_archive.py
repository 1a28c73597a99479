#!/usr/bin/env python3
"""The release archive as a Windows user gets it: its file list, the entries' dates and
attributes, SHA256SUMS, the guides' encoding and line ends, and the executables' headers and
imports (read with objdump): stripped, debug information beside the zip, no link time, large
address aware, only KnownDLLs imported, and the minimum Windows version that README.md and the
guides state.

    check_archive.py DIST_DIR SOURCE_DIR CONSOLE(0|1)
"""
import hashlib
import pathlib
import re
import subprocess
import sys
import time
import unittest
import zipfile
import zlib

DIST = SOURCE = None
CONSOLE = False


def version_text():
    header = (SOURCE / "base" / "version.h").read_text()
    return re.search(r'#define TALMOD_VERSION_TEXT "([^"]+)"', header).group(1)


def commit_time():
    """The time of the commit the archive was built for, as the build recorded it."""
    return int((DIST / "SOURCE_DATE_EPOCH").read_text())


def archive():
    return DIST / f"talmod-{version_text()}.zip"


def editions():
    names = ["TALMOD.EXE", "TALMOD64.EXE"]
    if CONSOLE:
        names += ["TALMODC.EXE", "TALMODC64.EXE"]
    return names


def entry(name):
    with zipfile.ZipFile(archive()) as z:
        return z.read(name)


def objdump(name):
    tool = "x86_64-w64-mingw32-objdump" if "64" in name else "i686-w64-mingw32-objdump"
    path = DIST / "unpacked" / name
    if not path.exists():
        path.parent.mkdir(exist_ok=True)
        path.write_bytes(entry(name))
    return subprocess.run([tool, "-p", "-h", str(path)], capture_output=True, text=True, check=True).stdout


def imports(dump):
    """{dll (lower case): [function names]} from objdump's import tables."""
    result = {}
    dll = None
    for line in dump.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            result.setdefault(dll, [])
            continue
        m = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\w+)$", line)
        if dll and m:
            result[dll].append(m.group(1))
        elif not line.strip():
            dll = None
    return result


def header_value(dump, key):
    return re.search(rf"^{key}\s+(\S+)", dump, re.M).group(1)


# The KnownDLLs of Windows (HKLM\System\CurrentControlSet\Control\Session Manager\KnownDLLs):
# Windows maps them from the system folder whatever a program's folder holds.
KNOWN_DLLS = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
              "oleaut32.dll", "rpcrt4.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "imm32.dll",
              "psapi.dll", "ws2_32.dll", "setupapi.dll", "normaliz.dll", "nsi.dll", "sechost.dll"}

# Entry points that mingw-w64 code is known to pull in, with the first Windows version (NT
# major, minor) that has them. Anything not named here is older than Windows 2000.
NEWER_FUNCTIONS = {
    "QueryFullProcessImageNameA": (6, 0), "QueryFullProcessImageNameW": (6, 0),
    "GetTickCount64": (6, 0), "InitializeSRWLock": (6, 0), "AcquireSRWLockExclusive": (6, 0),
    "InitializeConditionVariable": (6, 0), "SleepConditionVariableCS": (6, 0),
    "WakeConditionVariable": (6, 0), "InitOnceExecuteOnce": (6, 0), "GetFinalPathNameByHandleA": (6, 0),
    "GetFinalPathNameByHandleW": (6, 0), "CreateSymbolicLinkA": (6, 0), "GetErrorMode": (6, 0),
    "K32EnumProcessModules": (6, 1), "K32EnumProcessModulesEx": (6, 1), "K32GetModuleBaseNameA": (6, 1),
    "K32GetModuleFileNameExA": (6, 1), "K32GetModuleInformation": (6, 1),
    "K32GetProcessImageFileNameA": (6, 1), "K32EnumProcesses": (6, 1),
    "SetDefaultDllDirectories": (6, 2), "AddDllDirectory": (6, 2), "RemoveDllDirectory": (6, 2),
    "GetSystemTimePreciseAsFileTime": (6, 2), "CreateFile2": (6, 2),
    "IsWow64Process2": (10, 0), "GetThreadDescription": (10, 0), "SetThreadDescription": (10, 0),
    "IsDebuggerPresent": (4, 0), "AddVectoredExceptionHandler": (5, 1), "IsWow64Process": (5, 1),
    "GetProcessId": (5, 1), "GetDefaultPrinterA": (5, 0), "TryEnterCriticalSection": (4, 0),
}

WINDOWS_NAMES = {(4, 0): "Windows NT 4.0", (5, 0): "Windows 2000", (5, 1): "Windows XP",
                 (5, 2): "Windows XP x64", (6, 0): "Windows Vista", (6, 1): "Windows 7",
                 (6, 2): "Windows 8", (6, 3): "Windows 8.1", (10, 0): "Windows 10"}


def minimum_windows(name):
    dump = objdump(name)
    header = max((int(header_value(dump, "MajorOSystemVersion")), int(header_value(dump, "MinorOSystemVersion"))),
                 (int(header_value(dump, "MajorSubsystemVersion")), int(header_value(dump, "MinorSubsystemVersion"))))
    needed = [NEWER_FUNCTIONS.get(f, (0, 0)) for functions in imports(dump).values() for f in functions]
    # kernel32's copies of the psapi functions came with Windows 7.
    needed += [(6, 1) for functions in imports(dump).values() for f in functions if f.startswith("K32")]
    # 64-bit Windows itself began with XP x64.
    floor = (5, 2) if "64" in name else (0, 0)
    return max([header, floor] + needed)


class Archive(unittest.TestCase):
    def test_entries_in_their_fixed_order(self):
        with zipfile.ZipFile(archive()) as z:
            self.assertEqual(z.namelist(), editions() + ["LIESMICH.TXT", "README.TXT", "SHA256SUMS"])

    def test_entries_carry_the_commits_date_and_plain_attributes(self):
        recent = subprocess.run(["git", "-C", str(SOURCE), "log", "-20", "--format=%ct"], capture_output=True,
                                text=True, check=True).stdout.split()
        self.assertIn(str(commit_time()), recent, "the archive's time is no commit's time")
        stamp = time.gmtime(commit_time())
        # A ZIP time counts seconds in steps of two.
        expected = (*stamp[:5], stamp[5] // 2 * 2)
        with zipfile.ZipFile(archive()) as z:
            for info in z.infolist():
                with self.subTest(entry=info.filename):
                    self.assertEqual(info.date_time, expected)
                    self.assertEqual(info.create_system, 0)
                    self.assertEqual(info.external_attr, 0x20)
                    self.assertEqual(info.compress_type, zipfile.ZIP_DEFLATED)

    def test_sha256sums_lists_every_other_file_with_its_hash(self):
        lines = entry("SHA256SUMS").decode("ascii").splitlines()
        listed = [line.split("  ", 1) for line in lines]
        names = editions() + ["LIESMICH.TXT", "README.TXT"]
        self.assertEqual([name for _, name in listed], names)
        for digest, name in listed:
            with self.subTest(entry=name):
                self.assertEqual(digest, hashlib.sha256(entry(name)).hexdigest())

    def test_no_path_of_the_build_machine_in_any_file(self):
        for name in editions() + ["LIESMICH.TXT", "README.TXT", "SHA256SUMS"]:
            with self.subTest(entry=name):
                data = entry(name)
                for needle in (str(SOURCE).encode(), b"/tmp/", b"/work/", b"/root/", b"/home/"):
                    self.assertFalse(needle in data, needle)


class Guides(unittest.TestCase):
    # Every key of TALMOD.INI, and (in German) a word with each umlaut.
    INI_KEYS = ["[Init]", "[Window]", "[Table]", "Programm=", "Language=", "WaitForAnswer=", "Height=",
                "Width=", "Top=", "Left=", "Name=", "Productname=", "Filename=", "Fileversion=",
                "Filesize=", "Filedate=", "Filetime=", "Checksum="]
    CASES = [("LIESMICH.TXT", ["für", "Grösse", "Schliessen", "Prüfsumme", "Höhe", "Änderung"]),
             ("README.TXT", ["Check Version", "Copy to Clipboard"])]

    def test_windows_1252_with_cr_lf_and_short_lines(self):
        for name, _ in self.CASES:
            with self.subTest(guide=name):
                data = entry(name)
                text = data.decode("cp1252")  # strict: fails on a byte cp1252 does not have
                self.assertNotIn(b"\xc3", data, "UTF-8 text in a Windows-1252 file")
                self.assertTrue(data.endswith(b"\r\n"))
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "a line ends without CR")
                self.assertEqual(data.count(b"\r"), data.count(b"\r\n"), "a CR without LF")
                for line in text.split("\r\n"):
                    self.assertLessEqual(len(line), 79, line)

    def test_cover_the_version_the_settings_and_the_messages(self):
        for name, words in self.CASES:
            with self.subTest(guide=name):
                text = entry(name).decode("cp1252")
                self.assertIn(f"TALMOD {version_text()}", text)
                for word in self.INI_KEYS + words + ["TALMOD64.EXE", "VirtualStore", "SHA256SUMS"]:
                    self.assertTrue(word in text, word)
                for message in ("existiert nicht!" if name == "LIESMICH.TXT" else "does not exist!",
                                "64Bit Applikation" if name == "LIESMICH.TXT" else "64bit application"):
                    self.assertTrue(message in text, message)

    def test_console_part_exactly_when_the_console_editions_ship(self):
        for name, _ in self.CASES:
            with self.subTest(guide=name):
                text = entry(name).decode("cp1252")
                for word in ("TALMODC.EXE", "TALMODC64.EXE", "--compare", "--running", "--who"):
                    self.assertEqual(word in text, CONSOLE, word)


class Executables(unittest.TestCase):
    def test_small_and_stripped_with_the_debug_information_beside_the_zip(self):
        debug_dir = DIST / f"talmod-{version_text()}-debug"
        for name in editions():
            with self.subTest(edition=name):
                data = entry(name)
                # The window editions stay under 600 KB; the console editions carry their
                # formats, comparison and hash on top of the same pipeline.
                limit = 1000 * 1000 if name.startswith("TALMODC") else 600 * 1000
                self.assertLess(len(data), limit)
                dump = objdump(name)
                self.assertNotRegex(dump, r"\s\.debug_\w+\s", "debug sections left in the executable")
                debug = debug_dir / f"{name}.debug"
                self.assertTrue(debug.is_file())
                tool = "x86_64-w64-mingw32-objdump" if "64" in name else "i686-w64-mingw32-objdump"
                self.assertRegex(subprocess.run([tool, "-h", str(debug)], capture_output=True,
                                                text=True).stdout, r"\.debug_info")
                # The debuglink: the debug file's name, padding to 4 bytes, its CRC-32.
                section = data[data.index(f"{name}.debug\0".encode()):]
                name_len = (len(name) + len(".debug") + 1 + 3) // 4 * 4
                crc = int.from_bytes(section[name_len:name_len + 4], "little")
                self.assertEqual(crc, zlib.crc32(debug.read_bytes()))
        with zipfile.ZipFile(archive()) as z:
            self.assertFalse([n for n in z.namelist() if n.endswith(".debug")])

    def test_no_link_time_and_large_address_aware_32_bit_editions(self):
        epoch = commit_time()
        for name in editions():
            with self.subTest(edition=name):
                data = entry(name)
                pe = int.from_bytes(data[0x3C:0x40], "little")
                self.assertEqual(data[pe:pe + 4], b"PE\0\0")
                stamp = int.from_bytes(data[pe + 8:pe + 12], "little")
                self.assertIn(stamp, (0, epoch), "a link time in the header")
                characteristics = int.from_bytes(data[pe + 22:pe + 24], "little")
                if "64" not in name:
                    self.assertTrue(characteristics & 0x20, "not LARGE_ADDRESS_AWARE")

    def test_imports_only_known_dlls(self):
        for name in editions():
            with self.subTest(edition=name):
                dlls = set(imports(objdump(name)))
                self.assertTrue(dlls, "no import table read")
                self.assertEqual(dlls - KNOWN_DLLS, set(), "DLLs Windows would look for beside the program")

    def test_readme_and_guides_state_the_real_minimum_windows(self):
        readme = (SOURCE / "README.md").read_text(encoding="utf-8")
        english = entry("README.TXT").decode("cp1252")
        german = entry("LIESMICH.TXT").decode("cp1252")
        for name in ("TALMOD.EXE", "TALMOD64.EXE"):
            with self.subTest(edition=name):
                expected = WINDOWS_NAMES[minimum_windows(name)]
                version = r"(Windows [A-Za-z0-9]+(?:\.\d)?)"
                exe = re.escape(name)
                for text, pattern in ((readme, rf"`{exe}`[^\n]*?{version} or later"),
                                      (english, rf"{exe} [^\n]*?{version} or later"),
                                      (german, rf"{exe} [^\n]*?ab {version}")):
                    m = re.search(pattern, text)
                    self.assertIsNotNone(m, pattern)
                    self.assertEqual(m.group(1), expected)


if __name__ == "__main__":
    DIST, SOURCE = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    CONSOLE = sys.argv[3] == "1"
    unittest.main(argv=sys.argv[:1], verbosity=2)
