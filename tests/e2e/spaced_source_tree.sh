#!/usr/bin/env bash
# The README's test command from a source tree in a folder whose path has a space and a colon, as
# "~/My projects": the scripts configure the sanitizers' build there and its tests run under the
# sanitizers with their suppressions. A copy of the tree is built, one suite only.
# Usage: spaced_source_tree.sh SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
source_dir=$(cd "$1" && pwd)

tree="$work/My projects/v1: scadiario"
mkdir -p "$tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xf -
cd "$tree"
source scripts/lib/build.sh
configure_preset sanitize >"$work/configure.log" 2>&1 || fail "the preset does not configure"
cmake --build --preset sanitize --target tst_recordtable >"$work/build.log" 2>&1 ||
    fail "tst_recordtable does not build"
ctest --preset sanitize -R '^tst_recordtable$' >"$work/ctest.log" 2>&1 ||
    fail "tst_recordtable does not pass under the sanitizers"
grep -q '100% tests passed, 0 tests failed out of 1' "$work/ctest.log" ||
    fail "tst_recordtable did not run"
echo "PASS: built and tested from \"$tree\""
