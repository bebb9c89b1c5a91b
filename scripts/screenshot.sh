#!/usr/bin/env bash
# Takes a picture of the real window under Xvfb, on the demo archive: docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb xauth x11-apps imagemagick libqt6svg6

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target scadiario
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
cp examples/Scadiario.TXT "$work/"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
sleep 1
(cd "$work" && DISPLAY=$display QT_QPA_PLATFORM=xcb "$OLDPWD/build/release/app/scadiario") &
sleep 2
mkdir -p docs
DISPLAY=$display xwd -root -silent | convert xwd:- -crop 536x430+459+283 +repage docs/screenshot.png
echo "docs/screenshot.png"
