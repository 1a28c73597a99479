#!/usr/bin/env python3
"""A picture of a Wine prefix, and what changed between pictures.

    prefix_picture.py take PREFIX OUT.json     every file under drive_c (size and change time)
                                              and every registry value of the prefix's hives
    prefix_picture.py compare A B C ALLOWED... what changed from B to C beyond what changed from
                                              A to B (the baseline run) and the ALLOWED entries;
                                              exit 1 when anything did, or an ALLOWED entry is
                                              missing from C. An entry ending in "*" allows
                                              everything that starts with it, and need not be
                                              there.

The hives are compared value by value: Wine rewrites them on every start with fresh key times,
which say nothing about what a program wrote.
"""
import json
import os
import pathlib
import re
import sys


def registry(path):
    values = {}
    key = None
    pending = ""
    for raw in path.read_text(encoding="utf-8", errors="replace").splitlines():
        line = pending + raw
        if line.endswith("\\") and not line.endswith("\\\\"):
            pending = line[:-1]
            continue
        pending = ""
        if line.startswith("[") and "]" in line:
            key = line[1:line.rindex("]")]
            values.setdefault(f"{path.name}:{key}", "")
        elif key is not None and line and not line.startswith(("#", ";")):
            m = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
            if m:
                values[f"{path.name}:{key}:{m.group(1)}"] = m.group(2).strip()
    return values


def take(prefix, out):
    prefix = pathlib.Path(prefix)
    picture = {}
    for root, _, files in os.walk(prefix / "drive_c"):
        for name in files:
            path = pathlib.Path(root, name)
            if path.is_symlink():
                continue
            st = path.stat()
            picture[str(path.relative_to(prefix))] = f"{st.st_size} {st.st_mtime_ns}"
    for hive in ("system.reg", "user.reg", "userdef.reg"):
        if (prefix / hive).exists():
            picture.update(registry(prefix / hive))
    pathlib.Path(out).write_text(json.dumps(picture, sort_keys=True))


def changes(before, after):
    return {k for k in before.keys() | after.keys() if before.get(k) != after.get(k)}


def compare(a, b, c, allowed):
    a, b, c = (json.loads(pathlib.Path(p).read_text()) for p in (a, b, c))
    exact = {f for f in allowed if not f.endswith("*")}
    prefixes = tuple(f[:-1] for f in allowed if f.endswith("*"))
    unexplained = sorted(k for k in changes(b, c) - changes(a, b) - exact if not k.startswith(prefixes))
    missing = [f for f in exact if f not in c]
    for entry in unexplained:
        print(f"changed: {entry}: {b.get(entry)!r} -> {c.get(entry)!r}", file=sys.stderr)
    for entry in missing:
        print(f"missing: {entry}", file=sys.stderr)
    return 1 if unexplained or missing else 0


if __name__ == "__main__":
    if sys.argv[1] == "take":
        take(sys.argv[2], sys.argv[3])
    else:
        sys.exit(compare(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]))
