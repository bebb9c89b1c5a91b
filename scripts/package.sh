#!/usr/bin/env bash
# Builds the Debian package of the program (binary, desktop entry, icon) and checks its file list
# and its dependencies. With --install it also installs the package with apt and starts the
# installed program under Xvfb on a copy of the demo archive.
# Usage: scripts/package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/xvfb.sh
ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev

build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target scadiario scadiario-scadenze
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/scadiario_*.deb | head -n 1)
echo "$deb"

fail() { echo "FAIL: $*" >&2; exit 1; }
files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in ./usr/bin/scadiario ./usr/share/applications/scadiario.desktop \
    ./usr/share/icons/hicolor/scalable/apps/scadiario.svg ./usr/bin/scadiario-scadenze \
    ./usr/lib/x86_64-linux-gnu/scadiario/libscadiario-notify.so \
    ./usr/lib/systemd/user/scadiario-scadenze.service ./usr/lib/systemd/user/scadiario-scadenze.timer; do
    grep -qx "$path" <<<"$files" || fail "the package lacks $path"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 fonts-comic-neue; do
    grep -q "\b$package\b" <<<"$depends" || fail "the package does not depend on $package"
done
echo "files and dependencies: ok ($depends)"

[ "${1:-}" = --install ] || exit 0
ensure_packages xvfb xauth x11-utils
if [ "$(id -u)" -eq 0 ]; then apt=(apt-get); else apt=(sudo apt-get); fi
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "./$deb" >/dev/null
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp examples/Scadiario.TXT "$work/"
start_xvfb "$work" || fail "Xvfb did not start"
(cd "$work" && scadiario >/dev/null 2>&1) &
await_window_titled "Scadiario   by Valtrenza  " || fail "the installed scadiario did not open its window"
echo "installed scadiario started: ok"
