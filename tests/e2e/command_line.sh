#!/usr/bin/env bash
# The installed program's command line: --help and --version answer without a display, any other
# argument is refused with one line and status 2, and Qt's own options still start the program.
# Usage: command_line.sh BUILD_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
build=$1
version=$2

install_build "$build"
program=$work/prefix/bin/scadiario
# Qt warns on standard error without a runtime folder of its own.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# Runs the program with no display of any kind; leaves its output in out, err and status.
run() {
    status=0
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@") \
        >"$work/out" 2>"$work/err" || status=$?
}

for help in --help -h; do
    run "$program" "$help"
    [ "$status" -eq 0 ] || fail "$help: status $status"
    grep -q '^Uso: scadiario' "$work/out" || fail "$help: no Italian usage line"
    grep -q -- '--version' "$work/out" || fail "$help: --version not described"
    for status_line in '  0  terminato con "Fine" o chiudendo la finestra' \
        "  1  l'archivio non si può leggere, e non ne è stato creato uno nuovo" \
        '  2  un argomento rifiutato' \
        '  PagGiù, PagSu           il record successivo e il precedente' \
        "  Ctrl+Inizio, Ctrl+Fine  il primo record e l'ultimo" \
        '  un numero in "Record :" e Invio' \
        '                          il record di quel numero'; do
        grep -qxF -- "$status_line" "$work/out" || fail "$help: no line '$status_line'"
    done
    [ ! -s "$work/err" ] || fail "$help wrote to standard error: $(cat "$work/err")"
done

run "$program" --version
[ "$status" -eq 0 ] || fail "--version: status $status"
[ "$(cat "$work/out")" = "scadiario $version" ] || fail "--version printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "--version wrote to standard error"

# Any other argument is refused before a display is looked for: without one, with one line.
for argument in --nonesiste --bogus Scadiario.TXT -x -platform; do
    run "$program" "$argument"
    [ "$status" -eq 2 ] || fail "$argument: status $status, expected 2"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$argument: not one line: $(cat "$work/err")"
    grep -qF -- "$argument" "$work/err" || fail "$argument: the line does not name it"
    [ ! -s "$work/out" ] || fail "$argument wrote to standard output"
done
[ ! -e "$work/Scadiario.TXT" ] || fail "a refused start created the archive"

# Among Qt's options, one Qt does not know: Qt takes it as its own, the program refuses it.
run "$program" -platform offscreen -style=fusion --bogus
[ "$status" -eq 2 ] || fail "--bogus after Qt's options: status $status, expected 2"
grep -qF -- "--bogus" "$work/err" || fail "--bogus after Qt's options: $(cat "$work/err")"

# One option that only Qt's X11 platform takes: on another platform Qt leaves it, the one argument
# left over, and the program refuses it once Qt has started (not refused, it would wait at its box).
run timeout 20 "$program" -platform offscreen -sync
[ "$status" -eq 2 ] || fail "-sync left over by Qt: status $status, expected 2"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "-sync left over by Qt: not one line: $(cat "$work/err")"
grep -qF -- "-sync" "$work/err" || fail "-sync left over by Qt: $(cat "$work/err")"

# Qt's options are Qt's: the program starts (and waits at its box for the missing archive).
for options in "-platform offscreen -style fusion" "--platform offscreen -style=fusion -reverse"; do
    # shellcheck disable=SC2086
    (cd "$work" && exec "$program" $options >/dev/null 2>&1) &
    started=$!
    pids+=("$started")
    sleep 2
    kill -0 "$started" 2>/dev/null || fail "$options did not start the program"
done
echo "PASS: --help, --version, refused arguments, Qt's options"
