#!/usr/bin/env bash
# The release archive built twice in two folders must be the same bytes; the first build's
# output stays in DIST_DIR, unpacked into DIST_DIR/unpacked, for the tests of the archive, with
# the commit time it was built for in DIST_DIR/SOURCE_DATE_EPOCH (a commit made while the tests
# run must not make the archive look wrong).
#   release_check_test.sh SOURCE_DIR DIST_DIR
set -euo pipefail
source_dir=$1 dist=$2
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
SOURCE_DATE_EPOCH=$epoch bash "$source_dir/scripts/release.sh" --check --keep "$dist"
echo "$epoch" >"$dist/SOURCE_DATE_EPOCH"
zip=$(ls "$dist"/talmod-*.zip)
rm -rf "$dist/unpacked"
python3 -m zipfile -e "$zip" "$dist/unpacked"
