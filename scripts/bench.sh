#!/usr/bin/env bash
# Builds a release and runs the benchmarks; each figure is printed beside its baseline as a ratio.
# Arguments are passed to Google Benchmark (--benchmark_filter=Load, say).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev remind

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)" --target bench_archive bench_editor bench_scadenze
cd build/bench
./tests/bench/bench_archive "$@"
./tests/bench/bench_editor "$@"
./tests/bench/bench_scadenze "$@"
