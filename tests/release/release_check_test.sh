#!/usr/bin/env bash
# The release archive built twice in two folders must be the same bytes; the first build's
# output stays in DIST_DIR, unpacked into DIST_DIR/unpacked, for the tests of the archive.
#   release_check_test.sh SOURCE_DIR DIST_DIR
set -euo pipefail
source_dir=$1 dist=$2
bash "$source_dir/scripts/release.sh" --check --keep "$dist"
zip=$(ls "$dist"/talmod-*.zip)
rm -rf "$dist/unpacked"
python3 -m zipfile -e "$zip" "$dist/unpacked"
