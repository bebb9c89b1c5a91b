#!/usr/bin/env bash
# The daily notification's systemd units as installed, in a real user service manager: as root, in
# a private PID, mount and network namespace, `systemd --user` of a test user (an entry of its own
# in a private copy of /etc/passwd), with its own journald, its own session bus (the user units'
# dbus.socket), Xvfb, and dunst started by D-Bus activation. Each login is a new manager on the
# same home folder. The timer is never shortened: a missed morning is the timer's own stamp
# (~/.local/share/systemd/timers/stamp-*.timer, which systemd reads at start) dated two days back.
# - a missed morning, the display told to the bus a few seconds after login (as Debian's Xsession
#   does): the first runs end with 75 and are tried again; exactly one notification;
# - a second login on the same day: nothing runs;
# - a missed morning, the display known at login: one notification, at the first run;
# - a broken archive: no notification, no retry, the reason in the journal and the unit's status.
# Skipped where root, namespaces, cgroups or systemd are missing.
# Usage: scadenze_units.sh BUILD_DIR [CASE...], the cases being the functions below.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
skip() {
    echo "SKIP: $*"
    exit 77
}
service=scadiario-scadenze.service
timer=scadiario-scadenze.timer

if [ -z "${UNITS_NAMESPACE:-}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "the user manager of a test user needs root"
    for tool in unshare setpriv Xvfb dunst dunstctl systemctl journalctl \
        /lib/systemd/systemd /lib/systemd/systemd-journald dbus-update-activation-environment; do
        command -v "$tool" >/dev/null || skip "$tool is missing"
    done
    [ -e /usr/lib/systemd/user/dbus.socket ] || skip "no user bus for systemd (dbus-user-session)"
    unshare --pid --fork --mount --net true 2>/dev/null || skip "no PID, mount and network namespaces"
    # The test user, a uid of its own for each run (runs at once do not meet), with no entry in the
    # real /etc/passwd.
    uid=$((61000 + $$ % 3000))
    while getent passwd "$uid" >/dev/null || [ -e "/sys/fs/cgroup/systemd/user.slice/user-$uid.slice" ]; do
        uid=$((uid + 1))
    done
    # The cgroups delegated to its manager, where a login puts it (journald finds the user's units
    # from there): made here, removed after the namespace.
    name=user.slice/user-$uid.slice/user@$uid.service
    if [ -e /sys/fs/cgroup/cgroup.controllers ]; then
        cgroups=(/sys/fs/cgroup/$name)
    else
        cgroups=(/sys/fs/cgroup/systemd/$name)
        [ -d /sys/fs/cgroup/unified ] && cgroups+=(/sys/fs/cgroup/unified/$name)
    fi
    for cgroup in "${cgroups[@]}"; do
        # Another run may be removing user.slice just then.
        for _ in 1 2 3; do mkdir -p "$cgroup" 2>/dev/null && break; sleep 0.1; done
        [ -d "$cgroup" ] || skip "cannot make a cgroup for the user manager"
    done
    source "$here/session.sh"
    # The user's slice too, and user.slice when no other run is in it.
    remove_cgroups() {
        for cgroup in "${cgroups[@]}"; do
            find "${cgroup%/*}" -depth -type d -exec rmdir {} + 2>/dev/null || true
            rmdir "${cgroup%/user-*}" 2>/dev/null || true
        done
    }
    trap 'stop_all; remove_cgroups; rm -rf "$work"' EXIT
    install_build "$build"
    chmod 0711 "$work"
    status=0
    UNITS_NAMESPACE=1 SESSION_WORK=$work CGROUPS="${cgroups[*]}" TEST_UID=$uid \
        unshare --pid --fork --kill-child --mount --net --mount-proc -- bash "$0" "$@" || status=$?
    for cgroup in "${cgroups[@]}"; do
        [ -z "$(find "$cgroup" -name cgroup.procs -exec cat {} +)" ] ||
            { echo "FAIL: processes outlived the namespace" >&2; status=1; }
    done
    exit "$status"
fi

# In the namespace, as its first process: when it ends, every process in it ends.
source "$here/session.sh"
source "$here/../../scripts/lib/xvfb.sh"
read -r -a cgroups <<<"$CGROUPS"
# /run and /tmp of its own (the X server's locks and sockets, the user's runtime folder and the
# journal go with the namespace); the work folder, where the build is installed, stays where it
# was.
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir /run/work
mount --bind "$work" /run/work
mount -t tmpfs -o mode=1777 tmpfs /tmp
mkdir -p "$work"
mount --bind /run/work "$work"
# The journal kept as on Debian, in /var/log/journal, where the user reads its own file.
mount -t tmpfs tmpfs /var/log
mkdir /var/log/journal
# systemd --user runs only where systemd seems to be the init.
mkdir -p /run/systemd/system

user=scadiario-test
uid=$TEST_UID
home=$work/home
cp /etc/passwd "$work/passwd"
cp /etc/group "$work/group"
echo "$user:x:$uid:$uid:Prova di Scadiario:$home:/bin/sh" >>"$work/passwd"
echo "$user:x:$uid:" >>"$work/group"
mount --bind "$work/passwd" /etc/passwd
mount --bind "$work/group" /etc/group
runtime=/run/user/$uid
mkdir -p "$runtime" "$home/.config/dunst"
printf '[global]\n    timeout = 0\n' >"$home/.config/dunst/dunstrc"
chown -R "$uid:$uid" "$runtime" "$home" "${cgroups[@]}"
chmod 0700 "$runtime"

# Only what the processes of the namespace say, not the kernel's messages.
mkdir -p /run/systemd/journald.conf.d
printf '[Journal]\nReadKMsg=no\nStorage=persistent\n' >/run/systemd/journald.conf.d/scadiario-test.conf
/lib/systemd/systemd-journald >"$work/journald.log" 2>&1 &
pids+=($!)
await test -S /run/systemd/journal/socket || fail "journald did not start"
journalctl --flush
start_xvfb "$work" "$work/xvfb.log" || fail "Xvfb did not start"
pids+=("$XVFB_PID")
display=$DISPLAY
unset DISPLAY

as_user() {
    setpriv --reuid="$uid" --regid="$uid" --init-groups env -i HOME="$home" USER="$user" \
        LOGNAME="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" "$@"
}
show() { as_user systemctl --user show -p "$1" --value "$2"; }
# Logs in: a new user manager, in the delegated cgroups, with the variables given (NAME=value)
# in its environment, as PAM would give them.
login() {
    CGROUPS="${cgroups[*]}" sh -c 'for c in $CGROUPS; do echo $$ >"$c/cgroup.procs"; done
        exec "$@"' sh setpriv --reuid="$uid" --regid="$uid" --init-groups env -i HOME="$home" \
        USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime" "$@" \
        /lib/systemd/systemd --user >>"$work/manager.log" 2>&1 &
    manager=$!
    pids+=("$manager")
    await started || fail "the user manager did not start"
}
started() {
    case $(as_user systemctl --user is-system-running 2>/dev/null) in
    running | degraded) return 0 ;;
    esac
    return 1
}
# Logs out: the manager stops every unit and ends; nothing of the user's is left running.
logout() {
    kill -TERM "$manager"
    wait "$manager" 2>/dev/null || true
    for cgroup in "${cgroups[@]}"; do
        local left
        left=$(find "$cgroup" -name cgroup.procs -exec cat {} +)
        [ -z "$left" ] || fail "left running after logout: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
    done
}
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
    as_user systemctl --user status --no-pager $service $timer dunst.service 2>&1 | sed 's/^/  status: /'
    journalctl --no-pager -o verbose | tail -n 60 | sed 's/^/  journal: /'
}

await_long() { for _ in $(seq "$1"); do "${@:2}" && return 0; sleep 1; done; return 1; }

# Due today and tomorrow, so that a run past midnight finds it due as well.
tomorrow=$(date -d tomorrow +%d/%m/%Y)
line "$tomorrow" "Bollo auto Panda" "-5" "1 anno" >"$home/Scadiario.TXT"
chown "$uid:$uid" "$home/Scadiario.TXT"
due='^Scadenze di oggi \(1\)\|[0-9/]{10}  Bollo auto Panda  (domani|oggi) \(rinnovo: 1 anno\)$'

# The user makes the installed units known and turns the timer on, then logs out.
case="enabling"
login
as_user systemctl --user link "$work/prefix/lib/systemd/user/$service" \
    "$work/prefix/lib/systemd/user/$timer" >"$work/enable.log" 2>&1 || fail "could not link the units"
as_user systemctl --user enable $timer >>"$work/enable.log" 2>&1 || fail "could not enable the timer"
logout

late_display() {
    case="a missed morning, the display told a few seconds after login"
    missed_a_morning
    login
    sleep 3
    as_user env DISPLAY="$display" dbus-update-activation-environment --systemd DISPLAY
    await_long 300 settled || fail "the service did not settle"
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
    await_long 60 settled || fail "the service did not settle"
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
    await_long 60 settled || fail "the service did not settle"
    [ "$(show ActiveState $service)" = failed ] || fail "the service did not fail"
    [ "$(show ExecMainStatus $service)" = 1 ] || fail "exit status $(show ExecMainStatus $service)"
    [ "$(show NRestarts $service)" -eq 0 ] || fail "a broken archive was tried again"
    sleep 1
    reason="non riesco ad aprire l'archivio \"Scadiario.TXT\" nella cartella $home"
    # What the service's own processes said (journald in a namespace finds the manager's unit,
    # user@UID.service, but not the user's unit in it: that is read from the cgroup's path).
    said=$(journalctl --no-pager --since "$since" -o cat \
        _SYSTEMD_CGROUP="/user.slice/user-$uid.slice/user@$uid.service/app.slice/$service")
    [ "$(grep -cF "$reason" <<<"$said")" -eq 1 ] || fail "the reason is not in the journal once: $said"
    as_user systemctl --user status --no-pager $service >"$work/status" 2>&1 || true
    grep -q "Active: failed (Result: exit-code)" "$work/status" &&
        grep -q "status=1/FAILURE" "$work/status" ||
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
