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
# Waits up to 10 s for one of a vdir's events to have the summary given.
holds_summaries() {
    for _ in $(seq 100); do
        grep -qxF "SUMMARY:$2"$'\r' "$1"/*.ics 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

case="not enabled"
line "15/01/2027" "Bollo auto Panda" "-5" "1 anno" | save
login XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data"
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

case="saved through a link"
# An archive kept elsewhere, ~/Scadiario.TXT a link to it: the editor replaces the file the link
# leads to, in that file's own folder, where the home folder sees nothing.
as_user mkdir "$home/Documenti"
{
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "10/03/2027" "Bolletta gas" "-2" "2 mesi"
    line "01/04/2027" "Prima del collegamento" "0" ""
} | write "$home/Documenti/Scadiario.TXT"
as_user sh -c 'ln -s Documenti/Scadiario.TXT "$HOME/.link" && mv -T "$HOME/.link" "$HOME/Scadiario.TXT"'
BEFORE_LINK=$(uid 20270401 "Prima del collegamento")
holds "$vdir/$BEFORE_LINK.ics" "UID:$BEFORE_LINK" || fail "the archive behind the link was not exported"
sleep 1 # that refresh over, the next save is seen only where the link leads
LINKED=$(uid 20270401 "Tramite collegamento")
{
    line "31/01/2027" "Affitto" "0" "1 mese"
    line "10/03/2027" "Bolletta gas" "-2" "2 mesi"
    line "01/04/2027" "Tramite collegamento" "0" ""
} | as_user sh -c 'cat >"$HOME/Documenti/.nuovo" && mv "$HOME/Documenti/.nuovo" "$HOME/Documenti/Scadiario.TXT"'
holds "$vdir/$LINKED.ics" "UID:$LINKED" || fail "a save through the link was not exported"
as_user mv -T "$home/Documenti/Scadiario.TXT" "$home/Scadiario.TXT"

case="calendario.conf"
# A refresh under way finishes with the settings it read: none may be running when they change.
refreshing() { pgrep -u "$uid" -x scadiario-scade >/dev/null; }
quiet=0
for _ in $(seq 300); do
    if refreshing; then quiet=0; else quiet=$((quiet + 1)); fi
    [ "$quiet" -ge 10 ] && break
    sleep 0.1
done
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

case="refused saves in a row"
# A run of the service after the one given (by its invocation), failed.
failed_again() { [ "$(show InvocationID $service)" != "$1" ] && [ "$(show ActiveState $service)" = failed ]; }
# Each save starts the service again, which fails at once: no count of starts stops the refresh.
for n in 1 2 3 4 5 6 7; do
    before=$(show InvocationID $service)
    line "31/01/2027" "Affitto $n" "0" "1 mese" | save
    await_within 10 failed_again "$before" || fail "the service did not fail again on save $n"
done
as_user rm "$vdir/nota.txt"
line "31/01/2027" "Affitto 8" "0" "1 mese" | save
holds_summaries "$vdir" "Affitto 8" || fail "the save after the refused ones was not exported"

# A year of 999 reminders, the first named as given.
archive_of() {
    line "01/01/2027" "$1" "0" "1 anno"
    for n in $(seq 2 999); do
        line "$(printf '%02d/%02d/2027' $((n % 28 + 1)) $((n % 12 + 1)))" "Scadenza $n" "-5" "1 anno"
    done
}
archive_of "Salvataggio 0" >"$work/archive.txt"
for n in $(seq 0 21); do
    sed "1s/Salvataggio 0 /$(printf '%-14.14s' "Salvataggio $n")/" "$work/archive.txt" >"$work/archive-$n.txt"
done
# The calendars hold the archive of the save given, and only it.
holds_save() {
    [ "$(grep -c '^SUMMARY:' "$ics" 2>/dev/null)" = 999 ] &&
        [ "$(grep -a '^SUMMARY:Salvataggio ' "$ics")" = "SUMMARY:Salvataggio $1"$'\r' ] &&
        [ "$(grep -ah '^SUMMARY:Salvataggio ' "$vdir"/*.ics 2>/dev/null)" = "SUMMARY:Salvataggio $1"$'\r' ] &&
        [ "$(find "$vdir" -name '*.ics' | wc -l)" = 999 ]
}
# The same within a minute and a half.
exported() {
    for _ in $(seq 450); do
        holds_save "$1" && return 0
        sleep 0.2
    done
    return 1
}
printf 'ics = %s\nvdir = %s\n' "$ics" "$vdir" | write "$config/scadiario/calendario.conf"

case="the first export, started by hand"
# systemctl returns once the calendars are written, as the README's steps before vdirsyncer need.
as_user systemctl --user stop scadiario-calendario.path $service 2>/dev/null
save <"$work/archive-0.txt"
as_user systemctl --user start $service || fail "systemctl --user start $service failed"
holds_save 0 || fail "the calendars were not written when systemctl --user start returned"
as_user systemctl --user start scadiario-calendario.path

case="two saves 50 ms apart on 999 records"
# From a service not running: the path unit starts it at the first save.
as_user systemctl --user stop $service 2>/dev/null
save <"$work/archive-1.txt"
sleep 0.05
save <"$work/archive-2.txt"
exported 2 || fail "the calendars do not hold the second save"

case="twenty saves in two seconds"
for n in $(seq 3 21); do
    save <"$work/archive-$n.txt"
    sleep 0.08
done
exported 21 || fail "the calendars do not hold the last save"

case="one more half a minute later"
sleep 30
save <"$work/archive-1.txt"
exported 1 || fail "the calendars do not hold the save half a minute later"
[ "$(show ActiveState scadiario-calendario.path)" = active ] || fail "the path unit is not active"

case="calendario.conf not understood"
calendario=$work/prefix/lib/scadiario/scadiario-calendario
as_user mkfifo "$home/fifo.ics"
for wrong in "colore = rosso" "ics ~/scadenze.ics" "ics = - " "ics = ~/fifo.ics"; do
    printf '%s\n' "$wrong" | write "$config/scadiario/calendario.conf"
    status=0
    said=$(as_user env XDG_CONFIG_HOME="$config" timeout 10 "$calendario" 2>&1) || status=$?
    [ "$status" -eq 2 ] || fail "the refresh ended with $status on \"$wrong\": $said"
    grep -qF "calendario.conf, riga 1" <<<"$said" || grep -qF "calendario.conf, ics" <<<"$said" ||
        fail "the refresh said, on \"$wrong\": $said"
done
as_user rm "$config/scadiario/calendario.conf"
as_user mkfifo "$config/scadiario/calendario.conf"
status=0
said=$(as_user env XDG_CONFIG_HOME="$config" timeout 10 "$calendario" 2>&1) || status=$?
[ "$status" -eq 2 ] && grep -qF "calendario.conf: non è un file normale" <<<"$said" ||
    fail "the refresh ended with $status on a FIFO in place of calendario.conf: $said"
logout
echo "PASS: the path unit brings the calendars up to date at every save"
