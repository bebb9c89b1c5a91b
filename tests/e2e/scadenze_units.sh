#!/usr/bin/env bash
# The daily notification's systemd units as installed, in a real user service manager of a test
# user (user_manager.sh: namespaces, journald and the user units' session bus of its own), with
# Xvfb, and dunst started by D-Bus activation. Each login is a new manager on the same home
# folder. The timer is never shortened: a missed morning is the timer's own stamp
# (~/.local/share/systemd/timers/stamp-*.timer, which systemd reads at start) dated two days back.
# - a missed morning, the display told to the bus a few seconds after login (as Debian's Xsession
#   does): the first runs end with 75 and are tried again; exactly one notification;
# - a second login on the same day: nothing runs;
# - a missed morning, the display known at login: one notification, at the first run;
# - a broken archive: no notification, no retry, the reason in the user's journal and in
#   `systemctl --user status`.
# Skipped where root, namespaces, cgroups, systemd or the tools are missing.
# Usage: scadenze_units.sh BUILD_DIR [CASE...], the cases being the functions below.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/lib/session.sh"
source "$here/lib/user_manager.sh"
service=scadiario-scadenze.service
timer=scadiario-scadenze.timer

requires Xvfb dunst dunstctl busctl dbus-update-activation-environment
[ -e /usr/lib/systemd/user/dbus.socket ] || skip "no user bus for systemd (dbus-user-session)"
enter_user_manager_namespace "$build" "$@"

source "$here/../../scripts/lib/xvfb.sh"
mkdir -p "$home/.config/dunst"
printf '[global]\n    timeout = 0\n' >"$home/.config/dunst/dunstrc"
chown -R "$uid:$uid" "$home/.config"
# The X server compiles its keymap into /var/lib/xkb/server-DISPLAY.xkm, at start and at each reset
# (when its last client leaves): Xvfbs of other runs, on the same display number in their own
# namespaces, would write the same file.
[ ! -d /var/lib/xkb ] || mount -t tmpfs tmpfs /var/lib/xkb
start_xvfb "$work" "$work/xvfb.log" || fail "Xvfb did not start"
pids+=("$XVFB_PID")
display=$DISPLAY
unset DISPLAY

# The day's run of the service is over (succeeded, failed for good, or given up).
settled() {
    [ "$(show ExecMainStartTimestampMonotonic $service)" != 0 ] &&
        case $(show ActiveState $service) in inactive | failed) true ;; *) false ;; esac
}
# The notifications dunst has been given in this login, as "summary|body" lines; none when dunst
# never started (asking it would start it).
notifications() {
    as_user busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
        NameHasOwner s org.freedesktop.Notifications | grep -q true || return 0
    as_user dunstctl close-all
    sleep 0.2
    as_user dunstctl history | /usr/bin/python3 -c '
import json, sys
for n in reversed(json.load(sys.stdin)["data"][0]):
    print("|".join(n[k]["data"].replace("\n", "\\n") for k in ("summary", "body")))'
}
stamp=$home/.local/share/systemd/timers/stamp-$timer
# The last morning's run two days back, as when the computer has been off.
missed_a_morning() { as_user sh -c 'mkdir -p "${1%/*}" && touch -d "2 days ago" "$1"' sh "$stamp"; }
show_state() {
    unit_status $service $timer dunst.service | sed 's/^/  status: /'
    journalctl --no-pager -o verbose | tail -n 60 | sed 's/^/  journal: /'
}

# Due today and tomorrow, so that a run past midnight finds it due as well.
tomorrow=$(date -d tomorrow +%d/%m/%Y)
line "$tomorrow" "Bollo auto Panda" "-5" "1 anno" >"$home/Scadiario.TXT"
chown "$uid:$uid" "$home/Scadiario.TXT"
due='^Scadenze di oggi \(1\)\|[0-9/]{10}  Bollo auto Panda  (domani|oggi) \(rinnovo: 1 anno\)$'

# The user makes the installed units known and turns the timer on, then logs out.
case="enabling"
login
link_units $service $timer
as_user systemctl --user enable $timer >>"$work/link.log" 2>&1 || fail "could not enable the timer"
logout

late_display() {
    case="a missed morning, the display told a few seconds after login"
    missed_a_morning
    login
    sleep 3
    as_user env DISPLAY="$display" dbus-update-activation-environment --systemd DISPLAY
    await_within 300 settled || fail "the service did not settle"
    [ "$(show Result $service)" = success ] || fail "the service failed"
    [ "$(show NRestarts $service)" -ge 1 ] || fail "the first run did not wait for the display"
    got=$(notifications)
    grep -Eq "$due" <<<"$got" && [ "$(wc -l <<<"$got")" -eq 1 ] || fail "dunst received: $got"
    logout
}

second_login() {
    case="a second login on the same day"
    login DISPLAY="$display"
    sleep 3
    [ "$(show ExecMainStartTimestampMonotonic $service)" = 0 ] || fail "the service ran again"
    [ -z "$(notifications)" ] || fail "a second notification: $(notifications)"
    logout
}

display_at_login() {
    case="a missed morning, the display known at login"
    missed_a_morning
    login DISPLAY="$display"
    await_within 60 settled || fail "the service did not settle"
    [ "$(show Result $service)" = success ] || fail "the service failed"
    [ "$(show NRestarts $service)" -eq 0 ] || fail "the service was tried again"
    got=$(notifications)
    grep -Eq "$due" <<<"$got" && [ "$(wc -l <<<"$got")" -eq 1 ] || fail "dunst received: $got"
    logout
}

broken_archive() {
    case="a broken archive"
    rm "$home/Scadiario.TXT"
    mkdir "$home/Scadiario.TXT"
    missed_a_morning
    since=$(date '+%Y-%m-%d %H:%M:%S')
    login DISPLAY="$display"
    await_within 60 settled || fail "the service did not settle"
    [ "$(show ActiveState $service)" = failed ] || fail "the service did not fail"
    [ "$(show ExecMainStatus $service)" = 1 ] || fail "exit status $(show ExecMainStatus $service)"
    [ "$(show NRestarts $service)" -eq 0 ] || fail "a broken archive was tried again"
    reason="non riesco ad aprire l'archivio \"Scadiario.TXT\" nella cartella $home"
    # What the service's own processes said, read as the user reads it.
    await_within 5 unit_says $service "$reason" "$since" ||
        fail "the reason is not in the user's journal: $(unit_said $service "$since")"
    said=$(unit_said $service "$since")
    [ "$(grep -cF "$reason" <<<"$said")" -eq 1 ] || fail "the reason is not in the journal once: $said"
    unit_status $service >"$work/status"
    grep -q "Active: failed (Result: exit-code)" "$work/status" &&
        grep -q "status=1/FAILURE" "$work/status" && grep -qF "$reason" "$work/status" ||
        fail "the unit's status: $(cat "$work/status")"
    [ -z "$(notifications)" ] || fail "a notification from a broken archive: $(notifications)"
    logout
}

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(late_display second_login display_at_login broken_archive)
for name in "${cases[@]}"; do
    "$name"
done
echo "PASS: one notification a missed morning, none on a second login, a broken archive reported"
