#!/usr/bin/env bash
# Takes a picture of the real window under Xvfb, on the demo archive: docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/xvfb.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth x11-apps x11-utils imagemagick

configure_preset release
cmake --build --preset release -j"$(nproc)" --target scadiario
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp examples/Scadiario.TXT "$work/"
start_xvfb "$work" || { echo "Xvfb did not start" >&2; exit 1; }
(cd "$work" && QT_QPA_PLATFORM=xcb "$OLDPWD/build/release/app/scadiario") &
await_window_titled "Scadiario   by Valtrenza  " || { echo "no window" >&2; exit 1; }
sleep 0.5 # its first paint
mkdir -p docs
xwd -root -silent | convert xwd:- -crop 536x430+459+283 +repage docs/screenshot.png
echo "docs/screenshot.png"
