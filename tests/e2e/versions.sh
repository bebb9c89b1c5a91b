#!/usr/bin/env bash
# The version is CMake's project version: the Debian changelog's (a native package, so with no
# Debian revision), each manual page's header and the metainfo's newest release give the same.
# Usage: versions.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

changelog=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
[ "$changelog" = "$version" ] || fail "debian/changelog is at $changelog, the project at $version"
for page in "$source_dir"/docs/man/*.1 "$source_dir"/docs/man/*/*.1; do
    grep -q "^\.TH .* \"Scadiario $version\" " "$page" ||
        fail "${page#"$source_dir"/} does not give Scadiario $version in its header"
done
metainfo=("$source_dir"/app/*.metainfo.xml)
release=$(grep -o -m 1 '<release version="[^"]*"' "${metainfo[0]}" | cut -d'"' -f2)
[ "$release" = "$version" ] || fail "the metainfo's newest release is $release, the project at $version"
echo "PASS: version $version in the changelog, the manual pages and the metainfo"
