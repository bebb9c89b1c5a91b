#!/usr/bin/env bash
# The daily notification's systemd units and autostart entry as installed, in a real user service
# manager of a test user (user_manager.sh: namespaces, journald and the user units' session bus of
# its own), with Xvfb, and dunst started by D-Bus activation. Each login is a new manager on the
# same home folder; the timer is enabled in a first login, without a display.
# The clock is the real one: a missed morning is the timer's own stamp
# (~/.local/share/systemd/timers/stamp-*.timer, which systemd reads at start) dated two days back.
# A desktop login is emulated as Debian's X session makes one (the display told to the bus and the
# service manager, then the desktop runs the autostart entries), or, in systemd_desktop, as a
# systemd desktop does (the display in the manager's environment, then a session target that
# binds graphical-session.target and wants xdg-desktop-autostart.target).
# Cases (the functions below; all of them but late_server when none is given):
# - a missed morning, the display told a few seconds after login: one notification, and the bus
#   never asked for the notification server before the display was known;
# - a second desktop login on the same day: nothing more;
# - a missed morning, the display known at login: one notification, at the first run;
# - a broken archive: no notification, no retry, the reason in the user's journal and in
#   `systemctl --user status`;
# - a text login (no display) on a missed morning, then a desktop login: one, at the desktop's;
# - the day the timer is turned on: one at the next desktop login;
# - two desktop sessions starting at once, with the morning's timer: one;
# - a systemd desktop's login: one, through xdg-desktop-autostart.target;
# - a desktop login with the timer turned off: the autostart entry starts nothing;
# - late_server: a notification server that comes 10 minutes after the display: one, then.
# Skipped where root, namespaces, cgroups, systemd or the tools are missing.
# Usage: scadenze_units.sh BUILD_DIR [CASE...]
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
autostart_entry=$work/prefix/etc/xdg/autostart/scadiario-scadenze.desktop
state=$home/.local/state/scadiario/notifiche

# The service has nothing to do now: not running, no job waiting, no restart to come.
idle() {
    case $(show ActiveState $service) in inactive | failed) ;; *) return 1 ;; esac
    [ -z "$(as_user systemctl --user list-jobs --no-legend)" ]
}
# The day's run of the service is over (succeeded, failed for good, or given up).
settled() { [ "$(show ExecMainStartTimestampMonotonic $service)" != 0 ] && idle; }
server_owned() {
    as_user busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
        NameHasOwner s org.freedesktop.Notifications | grep -q true
}
# The notifications dunst has been given in this login, as "summary|body" lines; none when dunst
# never started (asking it would start it).
notifications() {
    server_owned || return 0
    as_user dunstctl close-all
    sleep 0.2
    as_user dunstctl history | /usr/bin/python3 -c '
import json, sys
for n in reversed(json.load(sys.stdin)["data"][0]):
    print("|".join(n[k]["data"].replace("\n", "\\n") for k in ("summary", "body")))'
}
# Exactly one notification, of what is due, once the service has nothing more to do.
one_notification() {
    await_within "${1:-60}" settled || fail "the service did not settle"
    local got
    got=$(notifications)
    grep -Eq "$due" <<<"$got" && [ "$(wc -l <<<"$got")" -eq 1 ] || fail "dunst received: $got"
    [ "$(cat "$state")" = "$(date +%Y-%m-%d) $home/Scadiario.TXT" ] ||
        fail "the day is not recorded: $(cat "$state" 2>&1)"
}
# The bus never started the notification server (nor was asked to, which would start it).
no_server_asked() {
    [ "$(show ExecMainStartTimestampMonotonic dunst.service)" = 0 ] ||
        fail "the notification server was started without a display"
}
stamp=$home/.local/share/systemd/timers/stamp-$timer
# The last morning's run two days back, as when the computer has been off; the day not notified.
missed_a_morning() {
    as_user sh -c 'mkdir -p "${1%/*}" && touch -d "2 days ago" "$1"' sh "$stamp"
    rm -f "$state"
}
# A desktop as Debian's X session starts one: it tells the bus and the service manager its
# display, then runs the autostart entries in its own environment.
tell_display() { as_user env DISPLAY="$display" dbus-update-activation-environment --systemd DISPLAY; }
run_autostart() {
    local command
    [ -f "$autostart_entry" ] || fail "no autostart entry installed"
    command=$(sed -n 's/^Exec=//p' "$autostart_entry")
    as_user env DISPLAY="$display" sh -c "$command" || fail "the autostart entry failed: $command"
}
desktop_login() {
    login
    sleep "${1:-0}"
    no_server_asked
    tell_display
    run_autostart
}
show_state() {
    unit_status $service $timer dunst.service | sed 's/^/  status: /'
    journalctl --no-pager -o verbose | tail -n 60 | sed 's/^/  journal: /'
}

# Due today and tomorrow, so that a run past midnight finds it due as well.
tomorrow=$(date -d tomorrow +%d/%m/%Y)
line "$tomorrow" "Bollo auto Panda" "-5" "1 anno" >"$home/Scadiario.TXT"
chown "$uid:$uid" "$home/Scadiario.TXT"
due='^Scadenze di oggi \(1\)\|[0-9/]{10}  Bollo auto Panda  (domani|oggi) \(rinnovo: 1 anno\)$'

# The user turns the timer on, as the README says, then logs out.
case="enabling"
login
as_user systemctl --user enable --now $timer >>"$work/systemctl.log" 2>&1 || fail "could not enable the timer"
logout

late_display() {
    case="a missed morning, the display told a few seconds after login"
    missed_a_morning
    desktop_login 3
    one_notification
    # The timer's start at login found no display: skipped, never failed, no server asked for.
    [ "$(show NRestarts $service)" -eq 0 ] || fail "the service was tried again"
    logout
}

second_login() {
    case="a second desktop login on the same day"
    local since
    since=$(date '+%Y-%m-%d %H:%M:%S')
    login DISPLAY="$display"
    run_autostart
    await_within 60 settled || fail "the service did not settle"
    [ "$(show Result $service)" = success ] || fail "the service failed"
    await_within 5 unit_says $service "sono già state notificate" "$since" ||
        fail "the journal: $(unit_said $service "$since")"
    [ -z "$(notifications)" ] || fail "a second notification: $(notifications)"
    logout
}

display_at_login() {
    case="a missed morning, the display known at login"
    missed_a_morning
    login DISPLAY="$display"
    one_notification
    [ "$(show NRestarts $service)" -eq 0 ] || fail "the service was tried again"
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
    [ ! -e "$state" ] || fail "a broken archive spent the day: $(cat "$state")"
    logout
    rm -r "$home/Scadiario.TXT"
    line "$tomorrow" "Bollo auto Panda" "-5" "1 anno" >"$home/Scadiario.TXT"
    chown "$uid:$uid" "$home/Scadiario.TXT"
}

text_then_desktop() {
    case="a text login on a missed morning"
    missed_a_morning
    login
    # The timer fires at once for the morning missed; without a display its start is skipped.
    await_within 30 test "$(show ConditionResult $service)" = no ||
        fail "the service's start was not skipped"
    sleep 2
    [ "$(show ExecMainStartTimestampMonotonic $service)" = 0 ] || fail "the service ran"
    no_server_asked
    [ ! -e "$state" ] || fail "a text login spent the day: $(cat "$state")"
    logout
    case="a desktop login after a text login, the same day"
    desktop_login
    one_notification
    logout
}

enabling_day() {
    case="the next desktop login on the day the timer is turned on"
    desktop_login
    one_notification
    logout
}

two_sessions() {
    case="two desktop sessions starting at once, on a missed morning"
    missed_a_morning
    login DISPLAY="$display"
    local first second
    run_autostart &
    first=$!
    run_autostart &
    second=$!
    wait "$first" && wait "$second" || fail "an autostart entry failed"
    one_notification
    logout
}

systemd_desktop() {
    case="a systemd desktop's login"
    # The timer has run today: only the autostart entry can bring the notification.
    as_user sh -c 'mkdir -p "${1%/*}" && touch "$1"' sh "$stamp"
    rm -f "$state"
    local units=$home/.config/systemd/user
    mkdir -p "$units"
    # As a desktop's session unit: bound to graphical-session.target, and wanting the autostart
    # entries' target after itself (without that order the manager never starts it here).
    printf '%s\n' '[Unit]' 'Description=A desktop session' 'BindsTo=graphical-session.target' \
        'Before=graphical-session.target' 'Wants=xdg-desktop-autostart.target' \
        'Before=xdg-desktop-autostart.target' >"$units/scadiario-test-session.target"
    chown -R "$uid:$uid" "$home/.config"
    # The autostart entries where the installation put them, for systemd's generator.
    login XDG_CONFIG_DIRS="$work/prefix/etc/xdg:/etc/xdg"
    as_user systemctl --user set-environment DISPLAY="$display"
    as_user systemctl --user start scadiario-test-session.target ||
        fail "the session target did not start"
    one_notification
    [ "$(show ActiveState 'app-scadiario\x2dscadenze@autostart.service')" != inactive ] ||
        [ "$(show ExecMainStatus 'app-scadiario\x2dscadenze@autostart.service')" = 0 ] ||
        fail "the autostart entry's unit failed"
    logout
}

timer_off() {
    case="a desktop login with the timer turned off"
    missed_a_morning
    login
    as_user systemctl --user disable --now $timer >>"$work/systemctl.log" 2>&1 ||
        fail "could not turn the timer off"
    tell_display
    run_autostart
    await_within 10 idle || fail "the service did not settle"
    [ "$(show ExecMainStartTimestampMonotonic $service)" = 0 ] || fail "the service ran"
    [ -z "$(notifications)" ] || fail "a notification with the timer off: $(notifications)"
    [ ! -e "$state" ] || fail "the day was spent with the timer off: $(cat "$state")"
    as_user systemctl --user enable --now $timer >>"$work/systemctl.log" 2>&1 ||
        fail "could not turn the timer on again"
    logout
}

late_server() {
    case="a notification server that comes 10 minutes after the display"
    missed_a_morning
    # No server the bus can start: the desktop starts its own, 10 minutes after its display.
    local services=$home/.local/share/dbus-1/services
    mkdir -p "$services"
    printf '[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n' \
        >"$services/org.knopwob.dunst.service"
    chown -R "$uid:$uid" "$home/.local"
    desktop_login
    sleep 600
    ! server_owned || fail "a notification server came before the desktop started one"
    [ ! -e "$state" ] || fail "the day was spent before the notification: $(cat "$state")"
    [ "$(show NRestarts $service)" -ge 10 ] || fail "tried only $(show NRestarts $service) times"
    as_user env DISPLAY="$display" dunst >"$work/dunst.log" 2>&1 &
    pids+=($!)
    one_notification 120
    logout
    rm -r "$services"
}

cases=("${@:2}")
[ ${#cases[@]} -gt 0 ] || cases=(enabling_day late_display second_login display_at_login
    broken_archive text_then_desktop two_sessions systemd_desktop timer_off)
for name in "${cases[@]}"; do
    "$name"
done
echo "PASS: ${cases[*]}"
