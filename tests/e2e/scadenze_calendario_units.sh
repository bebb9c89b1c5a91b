#!/usr/bin/env bash
# The installed calendar units in the real user service manager of a test user (user_manager.sh),
# logged in with XDG_CONFIG_HOME and XDG_DATA_HOME of their own: nothing runs until the path unit
# is enabled; then a save of the archive by renaming a new file over it, as the editor does, and a
# write in place each bring the .ics file and the vdir up to date within seconds, where
# calendario.conf says; a vdir holding a stranger's file fails the service with status 2, and the
# reason is in the journal and in `systemctl --user status`.
# Usage: scadenze_calendario_units.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
source "$here/lib/session.sh"
source "$here/lib/user_manager.sh"
enter_user_manager_namespace "$build" "$@"

config=$home/config
data=$home/data
ics=$data/scadiario/scadenze.ics
vdir=$data/scadiario/vdir
service=scadiario-calendario.service
show_state() { unit_status scadiario-calendario.path $service; }
uid() { echo "$(printf '%s\n%s' "$1" "$2" | sha1sum | cut -d' ' -f1)@scadiario"; }
# Saves the archive as the editor does: a new file beside it, renamed over it.
save() { as_user sh -c 'cat >"$HOME/.Scadiario.TXT.new" && mv "$HOME/.Scadiario.TXT.new" "$HOME/Scadiario.TXT"'; }
# Writes what it reads into the file named, as the user.
write() { as_user sh -c 'cat >"$1"' sh "$1"; }
# Waits up to 10 s for a file to hold a text.
holds() {
    for _ in $(seq 100); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
events() { (cd "$vdir" && ls -- *.ics | sort | tr '\n' ' '); }

case="not enabled"
line "15/01/2027" "Bollo auto Panda" "-5" "1 anno" | save
login XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data"
link_units scadiario-calendario.path $service
line "15/01/2027" "Bollo auto Panda" "-5" "1 anno" | save
sleep 2
[ ! -e "$ics" ] && [ ! -e "$vdir" ] || fail "a calendar was written before the unit was enabled"

case="saved by rename"
as_user systemctl --user enable --now scadiario-calendario.path >/dev/null 2>&1 ||
    fail "systemctl --user enable --now scadiario-calendario.path failed"
{
    line "15/01/2027" "Bollo auto Panda" "-5" "1 anno"
    line "31/01/2027" "Affitto" "0" "1 mese"
} | save
BOLLO=$(uid 20270115 "Bollo auto Panda")
AFFITTO=$(uid 20270131 Affitto)
holds "$ics" "UID:$AFFITTO" || fail "the .ics file was not written after a save"
holds "$vdir/$AFFITTO.ics" "UID:$AFFITTO" || fail "the vdir was not written after a save"
[ "$(events)" = "$(printf '%s\n' "$BOLLO.ics" "$AFFITTO.ics" | sort | tr '\n' ' ')" ] ||
    fail "the vdir holds $(events)"

case="written in place"
GAS=$(uid 20270310 "Bolletta gas")
{
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "10/03/2027" "Bolletta gas" "-2" "2 mesi"
} | write "$home/Scadiario.TXT"
holds "$vdir/$GAS.ics" "UID:$GAS" || fail "the vdir was not written after a write in place"
holds "$ics" "UID:$GAS" || fail "the .ics file was not written after a write in place"
for _ in $(seq 50); do [ ! -e "$vdir/$BOLLO.ics" ] && break; sleep 0.1; done
[ "$(events)" = "$(printf '%s\n' "$AFFITTO.ics" "$GAS.ics" | sort | tr '\n' ' ')" ] ||
    fail "the vdir holds $(events)"
grep -qF "UID:$BOLLO" "$ics" && fail "the .ics file still holds the deleted record"

case="calendario.conf"
as_user mkdir -p "$config/scadiario"
write "$config/scadiario/calendario.conf" <<'CONF'
# Solo il file, in un'altra cartella.
ics = ~/Calendari/scadenze di casa.ics
vdir =
CONF
before=$(stat -c '%i %Y' "$vdir/$GAS.ics")
line "10/03/2027" "Bolletta gas" "-2" "2 mesi" | save
holds "$home/Calendari/scadenze di casa.ics" "UID:$GAS" ||
    fail "the .ics file named in calendario.conf was not written"
sleep 1
[ "$(stat -c '%i %Y' "$vdir/$GAS.ics")" = "$before" ] && [ -e "$vdir/$AFFITTO.ics" ] ||
    fail "the vdir was written though calendario.conf leaves it out"

case="a stranger in the vdir"
printf 'vdir = %s\n' "$vdir" | write "$config/scadiario/calendario.conf"
echo "qualcosa" | write "$vdir/nota.txt"
line "31/01/2027" "Affitto" "0" "1 mese" | save
await_unit 10 $service failed || fail "the service did not fail on a vdir holding a stranger's file"
[ "$(show ExecMainStatus $service)" = 2 ] || fail "the service's status is not 2"
reason='"nota.txt", che non è un file di calendario'
await_within 5 unit_says $service "$reason" || fail "the reason is not in the user's journal"
journalctl -q --no-pager SYSLOG_IDENTIFIER=scadiario-calendario | grep -qF "$reason" ||
    fail "the reason is not in the journal"
unit_status $service >"$work/status"
grep -q "Active: failed (Result: exit-code)" "$work/status" &&
    grep -Eq "status=2[/)]" "$work/status" && grep -qF "$reason" "$work/status" ||
    fail "the unit's status: $(cat "$work/status")"
[ -e "$vdir/$GAS.ics" ] || fail "the refused vdir was changed"

case="calendario.conf not understood"
calendario=$work/prefix/lib/scadiario/scadiario-calendario
for wrong in "colore = rosso" "ics ~/scadenze.ics"; do
    printf '%s\n' "$wrong" | write "$config/scadiario/calendario.conf"
    status=0
    said=$(as_user env XDG_CONFIG_HOME="$config" "$calendario" 2>&1) || status=$?
    [ "$status" -eq 2 ] || fail "the script ended with $status on \"$wrong\""
    grep -qF "calendario.conf, riga 1" <<<"$said" || fail "the script said, on \"$wrong\": $said"
done
logout
echo "PASS: the path unit brings the calendars up to date at every save"
