#!/usr/bin/env bash
# Builds a release and runs the benchmarks; each figure is printed beside its baseline as a ratio.
# Arguments are passed to Google Benchmark (--benchmark_filter=Load, say).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
source scripts/lib/xvfb.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev remind xvfb xauth libxcb-damage0-dev

configure_preset bench
cmake --build --preset bench -j"$(nproc)" --target bench_archive bench_editor bench_scadenze \
    first_paint
cd build/bench
./tests/bench/bench_archive "$@"
./tests/bench/bench_editor "$@"
./tests/bench/bench_scadenze "$@"

# The editor's launch to first paint in a real X server, against the text floor.
work=$(mktemp -d)
trap 'kill "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb "$work" || { echo "Xvfb did not start" >&2; exit 1; }
mkdir -m 0700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    ./tests/bench/first_paint 200 app/scadiario tests/bench/text_floor 2>/dev/null
