#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
source scripts/lib/build.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${X_TEST_PACKAGES[@]}" "${SCREEN_READER_TEST_PACKAGES[@]}" \
    "${WAYLAND_TEST_PACKAGES[@]}" \
    "${DESKTOP_TEST_PACKAGES[@]}" "${FILE_SYSTEM_TEST_PACKAGES[@]}" "${REMINDER_TEST_PACKAGES[@]}" \
    "${READER_TEST_PACKAGES[@]}"

configure_preset sanitize
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"
