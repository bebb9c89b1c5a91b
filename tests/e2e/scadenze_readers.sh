#!/usr/bin/env bash
# The installed scadiario-scadenze's calendar file in five calendar readers: ical.js (from npm,
# through node), libical, vobject, icalendar with recurring_ical_events, and khal.
# Usage: scadenze_readers.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
source "$here/../../scripts/lib/packages.sh"
build=$(cd "$1" && pwd)

ensure_packages "${READER_TEST_PACKAGES[@]}" || fail "the calendar readers cannot be installed"
command -v npm >/dev/null || ensure_packages npm || fail "npm cannot be installed"
# ical.js at the version named, once per build folder; several runs at once wait for each other.
npm_folder="$build/tests/npm"
mkdir -p "$npm_folder"
(
    flock 9
    [ -f "$npm_folder/node_modules/ical.js/package.json" ] &&
        grep -q '"version": "2.2.1"' "$npm_folder/node_modules/ical.js/package.json" ||
        npm install --silent --no-audit --no-fund --prefix "$npm_folder" ical.js@2.2.1 >&2
) 9>"$npm_folder/.lock" || fail "ical.js cannot be installed from npm"

install_build "$build"
mkdir "$work/readers"
/usr/bin/python3 "$here/check_readers.py" "$work/prefix/bin/scadiario-scadenze" \
    "$build/tests/due_dates" "$npm_folder/node_modules/ical.js" "$work/readers" ||
    fail "the readers do not show the due list's deadlines"
