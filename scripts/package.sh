#!/usr/bin/env bash
# Builds the Debian source and binary packages (debian/) with dpkg-buildpackage and checks them
# with lintian, which must report no error and no warning. dpkg-buildpackage writes its results
# beside the tree it builds, so it builds a copy of this tree in build/package/, and the results
# land there. With --test it also runs the package's own tests (debian/tests) with autopkgtest,
# which installs the package onto this machine as root; with --install it installs the package
# with apt and starts the installed editor under Xvfb on a copy of the demo archive.
# Usage: scripts/package.sh [--test] [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
fail() { echo "FAIL: $*" >&2; exit 1; }
test=false install=false
for argument in "$@"; do
    case $argument in
    --test) test=true ;;
    --install) install=true ;;
    *) fail "unknown argument $argument (usage: scripts/package.sh [--test] [--install])" ;;
    esac
done
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
umask 022 # files and folders of the package readable by all, whatever the caller's umask
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

version=$(dpkg-parsechangelog -S Version)
architecture=$(dpkg --print-architecture)
out=$PWD/build/package
tree=$out/scadiario-$version
rm -rf "$out"
mkdir -p "$tree"
# The files of the tree, without build folders: in a git checkout the tracked and new files that
# git does not ignore, as they are now.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
        tar -c --null -T - | tar -x -C "$tree"
else
    tar -c --exclude=./build --exclude='./build-*' . | tar -x -C "$tree"
fi

# What debian/control asks for to build and to run the tests of the build.
(cd "$tree" && dpkg-checkbuilddeps 2>/dev/null) ||
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 build-dep -y -qq \
        --no-install-recommends "$tree" >/dev/null

# One core unless told: as many as the machine has, or the DEB_BUILD_OPTIONS' own parallel=N.
case " ${DEB_BUILD_OPTIONS:-} " in
*" parallel="*) ;;
*) export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)" ;;
esac
(cd "$tree" && dpkg-buildpackage -us -uc) >"$out/build.log" 2>&1 ||
    { tail -n 60 "$out/build.log" >&2; fail "dpkg-buildpackage (the whole log: $out/build.log)"; }
changes=$out/scadiario_${version}_$architecture.changes
deb=$out/scadiario_${version}_$architecture.deb
[ -f "$changes" ] && [ -f "$deb" ] || fail "dpkg-buildpackage made no $changes"
echo "$deb"

# The source package and the binary one; every tag is shown, information included.
lintian --fail-on error,warning --tag-display-limit 0 --display-info "$changes" || fail "lintian"
echo "lintian: no error, no warning"

if $test; then
    # The null runner installs onto this machine, and apt does not install a version over itself.
    if dpkg-query -W -f='${Status}' scadiario 2>/dev/null | grep -q 'install ok installed'; then
        "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 purge -y -qq scadiario >/dev/null
    fi
    status=0
    "${sudo[@]}" autopkgtest "$changes" -- null >"$out/autopkgtest.log" 2>&1 || status=$?
    sed -n '/@@@@ summary/,$p' "$out/autopkgtest.log" | sed '1d; /resetting testbed/,$d'
    [ "$status" -eq 0 ] ||
        { tail -n 60 "$out/autopkgtest.log" >&2; fail "autopkgtest (the whole log: $out/autopkgtest.log)"; }
    echo "autopkgtest: passed"
fi

$install || exit 0
ensure_packages "${X_TEST_PACKAGES[@]}"
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --reinstall "$deb" >/dev/null
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp examples/Scadiario.TXT "$work/"
start_xvfb "$work" || fail "Xvfb did not start"
(cd "$work" && scadiario >/dev/null 2>&1) &
await_window_titled "Scadiario   by Valtrenza  " || fail "the installed scadiario did not open its window"
echo "installed scadiario started: ok"
man -w scadiario >/dev/null || fail "man does not find scadiario(1)"
echo "man scadiario: ok"
