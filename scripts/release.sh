#!/usr/bin/env bash
# The download for Windows users: builds the release editions and writes
# dist/talmod-<version>.zip (the executables, the German and English guides, SHA256SUMS), with
# the executables' debug information beside it in dist/talmod-<version>-debug/.
#
#   bash scripts/release.sh                 build from the files of this tree
#   bash scripts/release.sh --check         build twice, in two other folders, and fail unless
#                                           the two zips (and debug files) are the same bytes
#   --dist DIR                              write into DIR instead of dist/
#   --keep DIR                              with --check: leave the first build's output in DIR
#
# Reproducible: no time or path of the build machine ends up in a file. The zip's entries carry
# the last commit's date (or SOURCE_DATE_EPOCH), in a fixed order, with fixed attributes.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

mode=build
dist=$here/dist
keep=
while (($#)); do
    case $1 in
        --check) mode=check ;;
        --dist) dist=$2; shift ;;
        --keep) keep=$2; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "release: unknown argument '$1' (see --help)" >&2; exit 2 ;;
    esac
    shift
done

version=$(sed -n 's/^#define TALMOD_VERSION_TEXT "\(.*\)"$/\1/p' base/version.h)
if [ -z "$version" ]; then
    echo "release: no TALMOD_VERSION_TEXT in base/version.h" >&2
    exit 1
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null || true)
    if [ -z "$SOURCE_DATE_EPOCH" ]; then
        echo "release: not a git tree; set SOURCE_DATE_EPOCH" >&2
        exit 1
    fi
fi
export SOURCE_DATE_EPOCH
jobs=${TALMOD_JOBS:-4}
name=talmod-$version

# ---- --check: two builds in two folders, compared byte for byte ------------------------------
if [ "$mode" = check ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/talmod-release-check.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    # The files of this tree as they are (tracked and new ones, not the ignored build output),
    # into folders of different names and depths.
    copies=("$work/one/talmod" "$work/second build/of the tree")
    for copy in "${copies[@]}"; do
        mkdir -p "$copy"
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
            tar --null -T - -cf - | tar -xf - -C "$copy"
    done
    for i in 0 1; do
        echo "=== release build $((i + 1)) of 2 in ${copies[$i]}"
        bash "${copies[$i]}/scripts/release.sh" --dist "$work/dist$i" >"$work/build$i.log" 2>&1 || {
            tail -n 30 "$work/build$i.log" >&2
            echo "release: build $((i + 1)) failed" >&2
            exit 1
        }
    done
    status=0
    if cmp "$work/dist0/$name.zip" "$work/dist1/$name.zip"; then
        echo "same zip: $(sha256sum <"$work/dist0/$name.zip" | cut -d' ' -f1)  $name.zip ($(stat -c %s "$work/dist0/$name.zip") bytes)"
    else
        echo "release: the two builds made different zips" >&2
        status=1
    fi
    if ! diff -r "$work/dist0/$name-debug" "$work/dist1/$name-debug" >/dev/null; then
        echo "release: the two builds made different debug files" >&2
        status=1
    fi
    if [ -n "$keep" ]; then
        rm -rf "$keep"
        mkdir -p "$keep"
        cp -a "$work/dist0/." "$keep/"
    fi
    exit $status
fi

# ---- one build ------------------------------------------------------------------------------
stage=$(mktemp -d "${TMPDIR:-/tmp}/talmod-release.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/zip" "$stage/debug"

editions=()   # shipped names, in the zip's order
for bits in 32 64; do
    case $bits in
        32) tc=mingw-i686 objcopy=i686-w64-mingw32-objcopy ;;
        64) tc=mingw-x86_64 objcopy=x86_64-w64-mingw32-objcopy ;;
    esac
    build=build/release$bits
    echo "=== release build, $bits-bit"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTALMOD_RELEASE=ON \
        -DCMAKE_TOOLCHAIN_FILE="cmake/$tc.cmake" >/dev/null
    cmake --build "$build" -j "$jobs" --target release_editions
    while IFS=$'\t' read -r file shipped; do
        [ -n "$file" ] || continue
        # Stripped for the zip; the debug information beside it, found again through the
        # debuglink (a file name and the debug file's CRC).
        "$objcopy" --only-keep-debug "$file" "$stage/debug/$shipped.debug"
        "$objcopy" --strip-all --add-gnu-debuglink="$stage/debug/$shipped.debug" "$file" "$stage/zip/$shipped"
        editions+=("$shipped")
    done <"$build/release-editions.txt"
done

# The console editions ship in pairs, after the window editions.
order=()
for e in TALMOD.EXE TALMOD64.EXE TALMODC.EXE TALMODC64.EXE; do
    for have in "${editions[@]}"; do
        [ "$have" = "$e" ] && order+=("$e")
    done
done
console=0
[[ " ${order[*]} " == *" TALMODC.EXE "* ]] && console=1

# The guides: Windows-1252 and CR LF, so that the oldest Notepad shows them; the console part
# only when the console editions are in the zip.
python3 - "$stage/zip" "$version" "$console" <<'PY'
import pathlib, re, sys
out, version, console = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3] == "1"
guides = pathlib.Path("docs/guide")


def read(name):
    # A checkout may have turned the sources' line ends into CR LF already.
    return (guides / name).read_text(encoding="utf-8").replace("\r\n", "\n")


for shipped, stem in (("LIESMICH.TXT", "liesmich"), ("README.TXT", "readme")):
    text = read(f"{stem}.txt")
    files, section = "", ""
    if console:
        # The console part: its lines for the list of files, "%%", its section.
        files, section = read(f"{stem}-console.txt").split("\n%%\n")
        files += "\n"
    text = (text.replace("@CONSOLE_FILES@\n", files)
                .replace("@CONSOLE@\n", section)
                .replace("@VERSION@", version))
    if re.search(r"@[A-Z_]+@", text):
        sys.exit(f"release: a placeholder is left in {stem}.txt")
    (out / shipped).write_bytes(text.replace("\n", "\r\n").encode("cp1252"))
PY
order+=(LIESMICH.TXT README.TXT)

(cd "$stage/zip" && sha256sum "${order[@]}") >"$stage/zip/SHA256SUMS"
order+=(SHA256SUMS)

mkdir -p "$dist"
rm -rf "${dist:?}/$name.zip" "${dist:?}/$name-debug"
python3 - "$stage/zip" "$dist/$name.zip" "$SOURCE_DATE_EPOCH" "${order[@]}" <<'PY'
import sys, time, zipfile
src, target, epoch, names = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
# ZIP times have a 2-second grain and no zone: the commit's time in UTC.
stamp = time.gmtime(epoch)[:6]
with zipfile.ZipFile(target, "w") as archive:
    for entry in names:
        info = zipfile.ZipInfo(entry, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0        # MS-DOS attributes, as a Windows zip tool writes them
        info.external_attr = 0x20     # "archive", nothing else
        with open(f"{src}/{entry}", "rb") as f:
            archive.writestr(info, f.read(), compresslevel=9)
PY
cp -a "$stage/debug" "$dist/$name-debug"
touch -d "@$SOURCE_DATE_EPOCH" "$dist/$name-debug"/* "$dist/$name.zip"

echo "wrote $dist/$name.zip ($(stat -c %s "$dist/$name.zip") bytes)"
for entry in "${order[@]}"; do
    printf '  %9d  %s\n' "$(stat -c %s "$stage/zip/$entry")" "$entry"
done
echo "  debug information: $dist/$name-debug/"
