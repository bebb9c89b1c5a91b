#!/usr/bin/env bash
# Builds the Debian package of what `cmake --install` installs (a hardened, stripped release),
# with the copyright, the changelog and the dependencies found by dpkg-shlibdeps plus what is loaded
# at run time, and checks it: its file list, its dependencies, and lintian, which must report no
# error and no warning. With --install it also installs the package with apt and starts the
# installed program under Xvfb on a copy of the demo archive.
# Usage: scripts/package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
fail() { echo "FAIL: $*" >&2; exit 1; }
umask 022 # files and folders of the package readable by all, whatever the caller's umask

# Debian's hardening flags: fortified functions, stack protector, full RELRO, bind now, PIE.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"

# Staged where dpkg-shlibdeps expects a package's files: debian/PACKAGE beside debian/control.
staging=$PWD/$build/staging
root=$staging/debian/scadiario
rm -rf "$staging"
DESTDIR="$root" cmake --install "$build" >/dev/null
doc=$root/usr/share/doc/scadiario
install -d -m 0755 "$doc"
install -m 0644 packaging/copyright "$doc/copyright"
gzip -9n -c packaging/changelog >"$doc/changelog.Debian.gz"
chmod 0644 "$doc/changelog.Debian.gz"
if [ -f packaging/lintian-overrides ]; then
    install -D -m 0644 packaging/lintian-overrides "$root/usr/share/lintian/overrides/scadiario"
fi

version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
cmake_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ "${version%-*}" = "$cmake_version" ] ||
    fail "packaging/changelog is at $version, the project at $cmake_version"
architecture=$(dpkg --print-architecture)

# The libraries every installed program links, as dpkg-shlibdeps finds them.
elves=()
while IFS= read -r -d '' file; do
    [ "$(od -An -tx1 -N4 "$file" | tr -d ' ')" = 7f454c46 ] && elves+=("$file")
done < <(find "$root" -type f -print0)
[ ${#elves[@]} -gt 0 ] || fail "nothing to package: no program was installed"
# As dh_strip does: no debugging symbols, no compiler's comment, no note but the build id.
strip --remove-section=.comment --remove-section=.note "${elves[@]}"
install -d -m 0755 "$root/DEBIAN"
printf 'Source: scadiario\n\nPackage: scadiario\nArchitecture: any\n' >"$staging/debian/control"
shlibs=$(cd "$staging" && dpkg-shlibdeps -O "${elves[@]#"$staging"/}" |
    sed -n 's/^shlibs:Depends=//p')
# Loaded at run time, so not found by that scan: the icon's SVG engine and the fonts. X11's
# platform plugin comes with libqt6gui6; Wayland's is recommended, as X11 serves where it is absent.
depends="$shlibs, libqt6svg6, fonts-comic-neue, fonts-liberation | fonts-dejavu-core"

(cd "$root" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum) \
    >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: scadiario
Version: $version
Architecture: $architecture
Maintainer: Scadiario developers <developers@scadiario.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: qt6-wayland
Section: utils
Priority: optional
Homepage: https://scadiario.org/
Description: editor of an archive of reminders kept in Scadiario.TXT
 Scadiario is a small single-window editor for one person's archive of
 reminders. Each reminder is four short texts: a date, a description, a
 notice in days and a renewal period.
 .
 The archive is one fixed-width text file, Scadiario.TXT, in the working
 directory: the editor loads it whole at start, lets you browse, edit, add
 and delete records with the keyboard, and writes it back when you finish
 and say so. The interface is in Italian. It runs under X11 and, with
 qt6-wayland, natively under Wayland.
CONTROL
deb=$PWD/$build/scadiario_${version}_$architecture.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"

files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/scadiario ./usr/share/applications/org.scadiario.Scadiario.desktop \
    ./usr/share/metainfo/org.scadiario.Scadiario.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/scadiario.svg ./usr/share/man/man1/scadiario.1.gz \
    ./usr/share/doc/scadiario/copyright ./usr/share/doc/scadiario/changelog.Debian.gz; do
    grep -qx "$path" <<<"$files" || fail "the package lacks $path"
done
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 fonts-comic-neue; do
    grep -q "\b$package\b" <<<"$depends" || fail "the package does not depend on $package"
done
echo "files and dependencies: ok (Depends: $depends; Recommends: qt6-wayland)"

# Every tag is shown, information included; an error or a warning fails.
lintian --fail-on error,warning --display-info --info "$deb" || fail "lintian"
echo "lintian: no error, no warning"

[ "${1:-}" = --install ] || exit 0
ensure_packages "${X_TEST_PACKAGES[@]}"
if [ "$(id -u)" -eq 0 ]; then apt=(apt-get); else apt=(sudo apt-get); fi
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "$deb" >/dev/null
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp examples/Scadiario.TXT "$work/"
start_xvfb "$work" || fail "Xvfb did not start"
(cd "$work" && scadiario >/dev/null 2>&1) &
await_window_titled "Scadiario   by Valtrenza  " || fail "the installed scadiario did not open its window"
echo "installed scadiario started: ok"
man -w scadiario >/dev/null || fail "man does not find scadiario(1)"
echo "man scadiario: ok"
