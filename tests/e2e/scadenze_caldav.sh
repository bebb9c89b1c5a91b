#!/usr/bin/env bash
# The installed scadiario-scadenze's vdir synced by vdirsyncer to a real CalDAV server on
# 127.0.0.1 (radicale with a user and a password, or xandikos), in the one-way setup the README
# recommends; the server's calendar read back apart from vdirsyncer, as a phone would read it.
# After edits of the archive only the files of the changed events change, and the server follows;
# a phone's edit, deletion and new event are undone by the second sync after them; an emptied archive is
# refused by vdirsyncer until --force-delete.
# Usage: scadenze_caldav.sh BUILD_DIR radicale|xandikos
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
build=$(cd "$1" && pwd)
server=$2

install_build "$build"
program=$work/prefix/bin/scadiario-scadenze
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME"
vdir=$XDG_DATA_HOME/scadiario/vdir

client() { /usr/bin/python3 "$here/caldav_client.py" "$url" "$@"; }
free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# The server in the test's folder on a free port; tried again if another program took the port
# between its choice and the server's start.
start_server() {
    for _ in 1 2 3 4 5; do
        local port
        port=$(free_port)
        case $server in
        radicale)
            printf 'utente:segreta\n' >"$work/htpasswd"
            cat >"$work/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = htpasswd
htpasswd_filename = $work/htpasswd
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $work/radicale
[web]
type = none
[logging]
level = warning
CONF
            /usr/bin/python3 -m radicale --config "$work/radicale.conf" >>"$work/server.log" 2>&1 &
            url="http://127.0.0.1:$port/utente/scadenze/"
            export CALDAV_USER=utente CALDAV_PASSWORD=segreta
            ;;
        xandikos)
            /usr/bin/python3 -m xandikos.web -d "$work/xandikos" --defaults -l 127.0.0.1 \
                -p "$port" >>"$work/server.log" 2>&1 &
            url="http://127.0.0.1:$port/user/calendars/calendar/"
            ;;
        *) fail "no server $server" ;;
        esac
        local pid=$!
        pids+=("$pid")
        for _ in $(seq 200); do
            client ping 2>/dev/null && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        if kill -0 "$pid" 2>/dev/null && client ping; then
            [ "$server" = radicale ] && client mkcalendar
            return 0
        fi
    done
    fail "$server did not start"
}

start_server
cat >"$work/vdirsyncer.conf" <<CONF
[general]
status_path = "$work/vdirsyncer-status/"

[pair scadiario]
a = "scadiario_archivio"
b = "scadiario_server"
collections = null
conflict_resolution = "a wins"
partial_sync = "revert"

[storage scadiario_archivio]
type = "filesystem"
path = "$vdir/"
fileext = ".ics"
read_only = true

[storage scadiario_server]
type = "caldav"
url = "$url"
$( [ "$server" = radicale ] && printf 'username = "utente"\npassword = "segreta"\n')
CONF
vdirsyncer() { command vdirsyncer -c "$work/vdirsyncer.conf" "$@" >>"$work/vdirsyncer.log" 2>&1; }

uid() { echo "$(printf '%s\n%s' "$1" "$2" | sha1sum | cut -d" " -f1)${3:-}@scadiario"; }
BOLLO=$(uid 20270115 "Bollo auto Panda")
AFFITTO=$(uid 20270131 Affitto)
CAFFE=$(uid 20270220 "Caffè, latte; €")
DOPPIO=$(uid 20271010 Doppio)
DOPPIO_2=$(uid 20271010 Doppio -2)
RATA=$(uid 20270305 "Rata mutuo")
GAS=$(uid 20270310 "Bolletta gas")

events() { client events 01/01/2027 31/05/2027; }
# Name, inode and modification time of each file of the vdir.
look() { (cd "$vdir" && stat -c '%n %i %Y.%y' -- * .scadiario-vdir | sort); }
export_vdir() {
    "$program" --vdir "$vdir" "$HOME" || fail "--vdir ended with status $?"
}
synced() { vdirsyncer sync || fail "vdirsyncer sync failed"; }

case="first sync"
{
    line "15/01/2027" "Bollo auto Panda" "-5" "1 anno"
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "20/02/2027" $'Caff\xe8, latte; \x80' "" ""
    line "10/10/2027" "Doppio" "0" ""
    line "10/10/2027" "Doppio" "0" ""
    line "05/03/2027" "Rata mutuo" "-3" "1 mese"
} >"$HOME/Scadiario.TXT"
export_vdir
vdirsyncer discover || fail "vdirsyncer discover failed"
synced
expected="$AFFITTO|Affitto|31/01/2027|31/01/2027,28/02/2027,31/03/2027,30/04/2027|DISPLAY +0d Affitto
$BOLLO|Bollo auto Panda|15/01/2027|15/01/2027|DISPLAY -5d Bollo auto Panda
$CAFFE|Caffè, latte; €|20/02/2027|20/02/2027|DISPLAY +0d Caffè, latte; €
$DOPPIO|Doppio|10/10/2027||DISPLAY +0d Doppio
$DOPPIO_2|Doppio|10/10/2027||DISPLAY +0d Doppio
$RATA|Rata mutuo|05/03/2027|05/03/2027,05/04/2027,05/05/2027|DISPLAY -3d Rata mutuo"
expected=$(sort <<<"$expected")
got=$(events)
[ "$got" = "$expected" ] || fail "the server holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
if [ "$server" = radicale ] && (unset CALDAV_USER && client events 01/01/2027 31/05/2027) 2>/dev/null; then
    fail "radicale showed the calendar without a password"
fi

case="the archive edited"
before=$(look)
# Bollo's description changed (a new event), Rata's notice changed (the same event, a new alarm),
# Caffè deleted, Bolletta gas added.
{
    line "15/01/2027" "Bollo auto Panda e Punto" "-5" "1 anno"
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "10/10/2027" "Doppio" "0" ""
    line "10/10/2027" "Doppio" "0" ""
    line "05/03/2027" "Rata mutuo" "-10" "1 mese"
    line "10/03/2027" "Bolletta gas" "-2" "2 mesi"
} >"$HOME/Scadiario.TXT"
export_vdir
after=$(look)
BOLLO_E=$(uid 20270115 "Bollo auto Panda e Punto")
changed=$({ diff <(echo "$before") <(echo "$after") || true; } | sed -n 's/^\([<>]\) \([^ ]*\) .*/\1 \2/p' | sort)
expected_changed=$(sort <<EOF_CHANGED
< $BOLLO.ics
< $CAFFE.ics
< $RATA.ics
< .scadiario-vdir
> $BOLLO_E.ics
> $GAS.ics
> $RATA.ics
> .scadiario-vdir
EOF_CHANGED
)
[ "$changed" = "$expected_changed" ] || fail "--vdir changed:"$'\n'"$changed"
synced
expected="$AFFITTO|Affitto|31/01/2027|31/01/2027,28/02/2027,31/03/2027,30/04/2027|DISPLAY +0d Affitto
$BOLLO_E|Bollo auto Panda e Punto|15/01/2027|15/01/2027|DISPLAY -5d Bollo auto Panda e Punto
$DOPPIO|Doppio|10/10/2027||DISPLAY +0d Doppio
$DOPPIO_2|Doppio|10/10/2027||DISPLAY +0d Doppio
$RATA|Rata mutuo|05/03/2027|05/03/2027,05/04/2027,05/05/2027|DISPLAY -10d Rata mutuo
$GAS|Bolletta gas|10/03/2027|10/03/2027,10/05/2027|DISPLAY -2d Bolletta gas"
expected=$(sort <<<"$expected")
got=$(events)
[ "$got" = "$expected" ] || fail "the server holds:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"

case="nothing changed"
before=$(look)
export_vdir
[ "$(look)" = "$before" ] || fail "a run on the same archive touched the vdir"

case="edits on the phone"
client edit "$AFFITTO" "Affitto (pagato)"
sed "s/UID:.*/UID:telefono-1234/; s/SUMMARY:.*/SUMMARY:Dal telefono/" "$vdir/$GAS.ics" >"$work/phone.ics"
client put telefono-1234.ics "$work/phone.ics"
client delete "$DOPPIO_2"
# The first sync after them takes note of them, the second puts back the archive's events.
synced
synced
got=$(events)
[ "$got" = "$expected" ] || fail "after a sync the phone's edits are still there:"$'\n'"$got"
[ "$(look)" = "$before" ] || fail "the phone's edits reached the vdir"

case="archive emptied"
: >"$HOME/Scadiario.TXT"
export_vdir
[ "$(ls "$vdir")" = "" ] || fail "an empty archive left events: $(ls "$vdir")"
if vdirsyncer sync; then fail "vdirsyncer emptied the server without --force-delete"; fi
grep -q -- "--force-delete" "$work/vdirsyncer.log" || fail "vdirsyncer did not say --force-delete"
[ "$(events)" = "$expected" ] || fail "the refused sync changed the server"
vdirsyncer sync --force-delete scadiario || fail "vdirsyncer sync --force-delete failed"
[ "$(events)" = "" ] || fail "after --force-delete the server holds: $(events)"
echo "PASS: $server holds the archive's events through vdirsyncer"
