#!/usr/bin/env bash
# Builds a release and opens the editor with FOLDER as its working directory: the editor reads and
# writes FOLDER/Scadiario.TXT. With no FOLDER it opens a demo archive, a copy of
# examples/Scadiario.TXT made under the build folder on first use.
# Usage: scripts/run.sh [FOLDER]
set -euo pipefail
folder=${1:-}
[ -z "$folder" ] || folder=$(realpath -- "$folder")
root=$(realpath -- "$(dirname "$0")/..")
cd "$root"
source scripts/lib/packages.sh
source scripts/lib/build.sh
ensure_packages "${BUILD_PACKAGES[@]}"

configure_preset release
cmake --build --preset release -j"$(nproc)" --target scadiario
if [ -z "$folder" ]; then
    folder=$root/build/release/demo
    mkdir -p "$folder"
    [ -e "$folder/Scadiario.TXT" ] || cp examples/Scadiario.TXT "$folder/"
fi
cd "$folder"
exec "$root/build/release/app/scadiario"
