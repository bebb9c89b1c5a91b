#!/usr/bin/env bash
# The installed scadiario-scadenze's calendar file imported into khal, in a calendar and a
# configuration of its own: `khal list` shows each reminder on its days, month ends and
# 29 February included, and importing the file again updates the events rather than doubling them;
# the vdir of --vdir read by khal as a calendar of its own, as the README sets it up, following the
# archive's edits.
# Usage: scadenze_khal.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
build=$(cd "$1" && pwd)

install_build "$build"
mkdir -p "$work/home" "$work/calendar"
{
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "29/02/2028" "Assicurazione" "-5" "1 anno"
    line "15/01/2027" "Bollo auto Panda" "-5" "1 anno"
    line "20/02/2027" $'Caff\xe8, latte; \x80' "" ""
} >"$work/home/Scadiario.TXT"
"$work/prefix/bin/scadiario-scadenze" --ics "$work/scadenze.ics" "$work/home"

cat >"$work/khal.conf" <<CONF
[calendars]
[[scadiario]]
path = $work/calendar
type = calendar
[locale]
dateformat = %d/%m/%Y
longdateformat = %d/%m/%Y
datetimeformat = %d/%m/%Y %H:%M
longdatetimeformat = %d/%m/%Y %H:%M
timeformat = %H:%M
default_timezone = Europe/Rome
local_timezone = Europe/Rome
[default]
default_calendar = scadiario
CONF
config=$work/khal.conf
khal() { XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" command khal -c "$config" "$@"; }
listed() { khal list --format "{start-date} {title}" --day-format "" "$1" "$2" | grep -v '^$' || true; }

khal import --batch -a scadiario "$work/scadenze.ics"
expected_2027="15/01/2027 Bollo auto Panda
31/01/2027 Affitto
20/02/2027 Caffè, latte; €
28/02/2027 Affitto
31/03/2027 Affitto"
got=$(listed 01/01/2027 31/03/2027)
[ "$got" = "$expected_2027" ] || fail "khal lists, for January to March 2027:"$'\n'"$got"
expected_2029="31/01/2029 Affitto
28/02/2029 Affitto
28/02/2029 Assicurazione"
got=$(listed 30/01/2029 01/03/2029)
[ "$got" = "$expected_2029" ] || fail "khal lists, for February 2029:"$'\n'"$got"
got=$(listed 29/02/2028 29/02/2028)
[ "$got" = "29/02/2028 Affitto
29/02/2028 Assicurazione" ] || fail "khal lists, for 29 February 2028:"$'\n'"$got"

# Exported and imported again: the same four events, not eight.
"$work/prefix/bin/scadiario-scadenze" --ics "$work/again.ics" "$work/home"
khal import --batch -a scadiario "$work/again.ics"
[ "$(ls "$work/calendar" | wc -l)" -eq 4 ] || fail "importing again made $(ls "$work/calendar" | wc -l) events"
[ "$(listed 01/01/2027 31/03/2027)" = "$expected_2027" ] || fail "importing again changed the list"

# The vdir as khal's calendar, read only: the same days, and an edit of the archive shows.
"$work/prefix/bin/scadiario-scadenze" --vdir "$work/vdir" "$work/home"
sed -e "s|^path = .*|path = $work/vdir/\nreadonly = True|" -e "s/scadiario/scadenze/" \
    -e '/^\[default\]/,$d' "$work/khal.conf" >"$work/khal-vdir.conf"
config=$work/khal-vdir.conf
got=$(listed 01/01/2027 31/03/2027)
[ "$got" = "$expected_2027" ] || fail "khal lists, from the vdir:"$'\n'"$got"
line "31/01/2027" "Affitto garage" "0" "1 mese" >>"$work/home/Scadiario.TXT"
"$work/prefix/bin/scadiario-scadenze" --vdir "$work/vdir" "$work/home"
got=$(listed 28/02/2027 28/02/2027)
[ "$got" = "28/02/2027 Affitto
28/02/2027 Affitto garage" ] || fail "khal lists, from the vdir after an edit:"$'\n'"$got"
echo "PASS: khal shows the reminders on their days"
