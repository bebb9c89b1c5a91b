#!/usr/bin/env bash
# The installed scadiario-scadenze's calendar file, read by Debian's icalendar and
# recurring_ical_events: ten years of occurrences against the due list's own deadlines.
# Usage: scadenze_calendar.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
build=$(cd "$1" && pwd)

install_build "$build"
mkdir "$work/home"
/usr/bin/python3 "$here/check_calendar.py" "$work/prefix/bin/scadiario-scadenze" \
    "$build/tests/due_dates" "$work/home"
