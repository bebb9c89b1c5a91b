#!/usr/bin/env bash
# Fuzzes the archive loader with libFuzzer for SECONDS (default 60), seeded from the test fixtures.
# A crash fails the run and leaves the input that caused it in fuzz-artifacts/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
ensure_packages "${BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev

configure_preset fuzz -DCMAKE_CXX_COMPILER="$(command -v clang++ || command -v clang++-14)"
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_loader
corpus=build/fuzz/corpus
mkdir -p "$corpus" fuzz-artifacts
# Inputs up to 128 KiB: the parser holds at most one line's first 1,048 bytes and counts the lines
# past 999, so twice a full table of 62-byte lines reaches every state it has; larger inputs only
# repeat them, more slowly.
exec build/fuzz/tests/fuzz/fuzz_loader -max_total_time="$seconds" -max_len=131072 \
    -timeout=10 -rss_limit_mb=4096 -artifact_prefix=fuzz-artifacts/ -print_final_stats=1 \
    "$corpus" tests/fuzz/seeds
