#!/usr/bin/env bash
# The installed scadiario-scadenze --notify against a real notification server: dunst on an Xvfb
# display, on a private session bus that starts no service by itself. Checks the summary and the
# body dunst received and the hint it was given, that nothing is sent when nothing is due, and the
# statuses: 75 while no server is there yet, 1 when one answers with an error or the calendar asked
# for alongside cannot be written. A day is notified once, even by two runs at once.
# Usage: scadenze_notify.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)

source "$here/lib/session.sh"
if [ -z "${SCADENZE_ON_PRIVATE_BUS:-}" ]; then
    install_build "$build"
    cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    SCADENZE_ON_PRIVATE_BUS=1 SESSION_WORK=$work dbus-run-session --config-file="$work/bus.conf" -- \
        bash "$0" "$build" 2> >(grep -v 'Failed to set fd limit' >&2)
    exit
fi

source "$here/../../scripts/lib/xvfb.sh"
program=$work/prefix/bin/scadiario-scadenze
# The days notified, in the test's own folder.
export XDG_STATE_HOME=$work/state
# The display first, the notification server on it later: a run with no display never asks the bus.
start_xvfb "$work" "$work/xvfb.log" || fail "Xvfb did not start"
pids+=("$XVFB_PID")
server_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null |
        grep -q true
}
# The notifications dunst has received, as "appname|summary|body" lines (the body's line ends as
# \n), after closing those on show.
received() {
    dunstctl close-all
    sleep 0.2
    dunstctl history | /usr/bin/python3 -c '
import json, sys
for n in reversed(json.load(sys.stdin)["data"][0]):
    print("|".join(n[k]["data"].replace("\n", "\\n") for k in ("appname", "summary", "body")))'
}

mkdir "$work/home"
{
    line "15/01/2027" "Bollo auto Panda" "-5" "1 anno"
    line "10/01/2027" $'Caff\xe8 <b>forte</b> & dolce' "0" ""
    line "31/01/2027" "Affitto" "0" "1 mese"
} >"$work/home/Scadiario.TXT"

# Runs the program in the home folder with the arguments given; its status is left in status
# and what it said in said.
run() {
    status=0
    said=$(cd "$work/home" && "$program" "$@" 2>&1) || status=$?
}

# No server on the bus yet: the program says so, with the status that asks for a later try.
run --notify --date 10/01/2027
[ "$status" -eq 75 ] || fail "with no notification server, exit status $status: $said"
grep -qF "non posso inviare la notifica: Il servizio delle notifiche non ha risposto. (Nessun programma offre il servizio)" <<<"$said" ||
    fail "no server: $said"
# A calendar that cannot be written is a failure that no later try mends.
run --notify --date 10/01/2027 --ics "$work/nessuna/scadenze.ics"
[ "$status" -eq 1 ] || fail "no server and --ics unwritable, exit status $status: $said"
grep -q "non riesco a scrivere il calendario" <<<"$said" || fail "--ics unwritable: $said"

# A server that answers with an error: a failure, with its reason.
/usr/bin/python3 "$here/refusing_notifications.py" >"$work/refusing.log" 2>&1 &
refusing=$!
pids+=("$refusing")
for _ in $(seq 100); do server_owned && break; sleep 0.1; done
server_owned || fail "the refusing server did not take org.freedesktop.Notifications"
run --notify --date 10/01/2027
[ "$status" -eq 1 ] || fail "with a server answering an error, exit status $status: $said"
grep -qF "non posso inviare la notifica: Il servizio delle notifiche non ha risposto. (troppe notifiche)" <<<"$said" ||
    fail "a server answering an error: $said"
kill "$refusing"
wait "$refusing" 2>/dev/null || true
for _ in $(seq 100); do server_owned || break; sleep 0.1; done

# Every call to the server, as the bus carries it, to read the hints dunst does not keep.
dbus-monitor --session "interface='org.freedesktop.Notifications',member='Notify'" \
    >"$work/calls" 2>&1 &
pids+=($!)
sleep 0.5

printf '[global]\n    markup = full\n    timeout = 0\n' >"$work/dunstrc"
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do server_owned && break; sleep 0.1; done
server_owned || fail "dunst did not take org.freedesktop.Notifications"

(cd "$work/home" && "$program" --notify --date 10/01/2027) || fail "--notify failed"
# dunst reads markup in the body, so a description's '<' and '&' are sent as text.
expected='Scadiario|Scadenze di oggi (2)|10/01/2027  Caffè &lt;b&gt;forte&lt;/b&gt; &amp; dolce  oggi\n15/01/2027  Bollo auto Panda  tra 5 giorni (rinnovo: 1 anno)'
got=$(received)
[ "$got" = "$expected" ] || fail "dunst received:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
# The hint names the desktop entry, org.scadiario.Scadiario.desktop, without ".desktop".
grep -A1 'string "desktop-entry"' "$work/calls" | grep -q 'variant *string "org.scadiario.Scadiario"$' ||
    fail "no desktop-entry hint org.scadiario.Scadiario in the call:"$'\n'"$(cat "$work/calls")"

# The day is done: a second run sends nothing more, and says so.
run --notify --date 10/01/2027
[ "$status" -eq 0 ] || fail "a second run on the day, exit status $status: $said"
[ "$said" = "scadiario-scadenze: le scadenze del 10/01/2027 sono già state notificate" ] ||
    fail "a second run on the day: $said"
[ "$(received | wc -l)" -eq 1 ] || fail "a second notification on the day: $(received)"

# The calendar cannot be written: the notification still goes, and the run fails.
run --notify --date 11/01/2027 --ics "$work/nessuna/scadenze.ics"
[ "$status" -eq 1 ] || fail "--notify and --ics unwritable, exit status $status: $said"
[ "$(received | wc -l)" -eq 2 ] || fail "--notify with --ics unwritable sent no notification"
expected=$(received)

# Nothing due: nothing sent, and no failure.
(cd "$work/home" && "$program" --notify --date 01/06/2027) || fail "--notify with nothing due failed"
[ "$(received)" = "$expected" ] || fail "a notification was sent with nothing due"

# --days widens it, as it widens the list.
(cd "$work/home" && "$program" --notify --date 25/01/2027 --days 7) || fail "--notify --days failed"
got=$(received | tail -n 1)
[ "$got" = 'Scadiario|Scadenze dei prossimi 7 giorni (1)|31/01/2027  Affitto  tra 6 giorni (rinnovo: 1 mese)' ] ||
    fail "with --days, dunst received: $got"
# Two runs at once: one notification.
expected=$(received)
(cd "$work/home" && "$program" --notify --date 12/01/2027) 2>"$work/first" &
first=$!
(cd "$work/home" && "$program" --notify --date 12/01/2027) 2>"$work/second" &
second=$!
wait "$first" && wait "$second" || fail "two runs at once: $(cat "$work/first" "$work/second")"
got=$(received)
[ "$(wc -l <<<"$got")" -eq "$(($(wc -l <<<"$expected") + 1))" ] ||
    fail "two runs at once, dunst received:"$'\n'"$got"
[ "$(cat "$work/first" "$work/second")" = "scadiario-scadenze: le scadenze del 12/01/2027 sono già state notificate" ] ||
    fail "two runs at once said: $(cat "$work/first" "$work/second")"
[ "$(cat "$XDG_STATE_HOME/scadiario/notifiche")" = "2027-01-12 $work/home/Scadiario.TXT" ] ||
    fail "the days notified: $(cat "$XDG_STATE_HOME/scadiario/notifiche")"
echo "PASS: dunst received the reminders due today, once a day"
