#!/usr/bin/env bash
# The archive library is plain C++: it references no Qt symbol, names no Qt library among its
# dependencies, and a program built on it alone loads no Qt library.
# Usage: archive_links_no_qt.sh LIBRARY PROGRAM [LINKED LIBRARIES...]
set -euo pipefail
library=$1 program=$2
shift 2
failed=0
if printf '%s\n' "$@" | grep -i 'qt'; then
    echo "FAIL: the archive target links Qt: $*"
    failed=1
fi
qt_symbols=$(nm -C --undefined-only "$library" | grep -E '\bQ[A-Z][A-Za-z0-9]*::|\bqt_|\bq[A-Z][A-Za-z]*\(' || true)
if [ -n "$qt_symbols" ]; then
    echo "FAIL: $library references Qt:"
    echo "$qt_symbols" | head -20
    failed=1
fi
qt_needed=$(readelf -d "$program" | grep NEEDED | grep -i 'qt' || true)
if [ -n "$qt_needed" ]; then
    echo "FAIL: $program, built on the archive alone, needs Qt:"
    echo "$qt_needed"
    failed=1
fi
[ "$failed" -eq 0 ] && echo "the archive links no Qt"
exit "$failed"
