#!/usr/bin/env bash
# The installed program in a real X window (Xvfb), with or without a window manager, driven by
# real key presses, clicks and the clipboard, read as a screen reader reads it (AT-SPI), and the
# saved archive's bytes compared byte for byte; or, with the part "closing", the window closed with a
# change not stored and without.
# Usage: x11_session.sh BUILD_DIR wm|no-wm [closing]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/private_bus.sh"
source "$here/lib/session.sh"
source "$here/lib/x11.sh"
build=$1
mode=$2
part=${3:-session}
case="$mode, $part"
show_state() { xwininfo -root -tree 2>&1 | grep -E '^ +0x' | sed 's/^/  window: /'; }
install_build "$build"

start_display "$mode"

mkdir "$work/home"
# Windows-1252: a record browsed past keeps its bytes, accents and quotes included.
accented=$'Passaporto \xe8 l\x92ultimo \x80'
{
    line "01/01/2027" "Bollo auto" "-5" "1 anno"
    line "15/03/2027" "Revisione caldaia" "0" "2 anni"
    line "30/06/2027" "$accented" "+1" "10 anni"
} >"$work/home/Scadiario.TXT"
{
    line "01/01/2027" "Bollo auto" "-5" "1 anno"
    line "15/03/2027" "Caldaia nuova" "0" "2 anni"
    line "30/06/2027" "$accented" "+1" "10 anni"
    line "01/12/2027" "Rinnovo patente" "" ""
} >"$work/expected"

start() {
    (cd "$1" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$work/prefix/bin/scadiario" >"$work/app.log" 2>&1) &
    app=$!
    pids+=($app)
}
# Presses Return in the box on show (its default button), again if the keyboard had not reached
# the box yet, until the program ends; then checks its exit status.
answer_and_end_with() {
    for _ in $(seq 5); do
        xdotool key Return
        for _ in $(seq 20); do kill -0 "$app" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    expect_exit "$1"
}
expect_exit() {
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# Clicks at a point of the window's client area, in the design's pixels.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
keys() { xdotool key --delay 30 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }
TEXT1="424 128"
TEXT2="316 176"
PLUS="312 384"
MINUS="116 384"

# Closing the window with a change not stored asks what "Fine" asks, with a way back: Escape keeps
# the window open, N ends without storing, Return (Yes) stores and ends. With nothing changed it
# ends at once.
start_closing() {
    mkdir -p "$work/$1"
    cp "$work/expected" "$work/$1/Scadiario.TXT"
    start "$work/$1"
    await find_window "Scadiario   by Valtrenza  " || fail "the window did not appear again"
    window=$(find_window "Scadiario   by Valtrenza  ")
    sleep 0.5
}
await_exit() {
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "closing the window did not end the program"
    expect_exit 0
}
closing_cases() {
    start_closing closing
    click $TEXT2
    type_text "perso"
    close_window "$window"
    answer "Termina il programma" Escape
    kill -0 "$app" 2>/dev/null || fail "Escape ended the program"
    close_window "$window"
    answer "Termina il programma" n
    await_exit
    cmp "$work/expected" "$work/closing/Scadiario.TXT" || fail "No stored the change"

    start_closing storing
    click $TEXT2
    keys End
    type_text " ok"
    close_window "$window"
    answer "Termina il programma" Return
    await_exit
    line "01/01/2027" "Bollo auto ok" "-5" "1 anno" >"$work/stored"
    tail -c +63 "$work/expected" >>"$work/stored"
    cmp "$work/stored" "$work/storing/Scadiario.TXT" || fail "Yes did not store the change"

    start_closing unchanged
    click $TEXT2
    close_window "$window"
    await_exit
    find_window "Termina il programma" >/dev/null && fail "closing with nothing changed asked"
    cmp "$work/expected" "$work/unchanged/Scadiario.TXT" ||
        fail "closing the window changed the archive"
}

if [ "$part" = closing ]; then
    closing_cases
    echo "PASS ($mode): closed with a change not stored and with none, through a real X window"
    exit 0
fi

# No archive: an error box, then the program ends with a failure, having created nothing.
mkdir "$work/empty"
start "$work/empty"
await find_window "Scadiario" || fail "no error box for a missing archive"
sleep 0.3
answer_and_end_with 1
[ -z "$(ls -A "$work/empty")" ] || fail "a missing archive left something behind"

start "$work/home"

await find_window "Scadiario   by Valtrenza  " || fail "the window did not appear"
window=$(find_window "Scadiario   by Valtrenza  ")
sleep 0.5


# What a screen reader learns: the window, its controls in the focus order with their labels, and
# where Tab takes the focus from Data on.
click $TEXT1
timeout 60 /usr/bin/python3 -B "$here/atspi_tree.py" scadiario 11 \
    >"$work/atspi" 2>"$work/atspi.log" ||
    fail "the program is not on the accessibility bus"
diff -u - "$work/atspi" <<'EOF' || fail "the screen reader's view differs"
window frame 'Scadiario   by Valtrenza  '
control label 'Data :' label-for 'Data'
control text 'Data' labelled-by 'Data :'
control label 'Descrizione :' label-for 'Descrizione'
control text 'Descrizione' labelled-by 'Descrizione :'
control label 'Preavviso in gg. :' label-for 'Preavviso in gg.'
control text 'Preavviso in gg.' labelled-by 'Preavviso in gg. :'
control label 'Rinnovo di :   ' label-for 'Rinnovo di'
control text 'Rinnovo di' labelled-by 'Rinnovo di :   '
control push button 'Fine'
control push button 'Record successivo'
control push button 'Record precedente'
control label 'Record :' label-for 'Record'
control text 'Record' labelled-by 'Record :'
control label 'es. 5 anni, 1 anno, 6 mesi,  4 settimane, 15 giorni, ecc.'
control label 'Gestione Archivio Scadiario'
control label 'es.   -5 (preavviso 5 gg)             0 (stesso giorno)              +1(il giorno dopo)'
control push button 'Aggiungi'
control push button 'Annulla'
focus text 'Data' labelled-by 'Data :'
focus text 'Descrizione' labelled-by 'Descrizione :'
focus text 'Preavviso in gg.' labelled-by 'Preavviso in gg. :'
focus text 'Rinnovo di' labelled-by 'Rinnovo di :   '
focus push button 'Fine'
focus push button 'Record successivo'
focus push button 'Record precedente'
focus text 'Record' labelled-by 'Record :'
focus push button 'Aggiungi'
focus push button 'Annulla'
focus text 'Data' labelled-by 'Data :'
EOF

click $PLUS
click $PLUS
click $MINUS                 # record 2
click $TEXT2
keys ctrl+a
type_text "Caldaia nuova"
keys alt+a                   # a new record 4
click $TEXT1
type_text "01/12/2027"
# Pasted over two lines, the line break becomes a space, and the paste is one step of the field's
# undo: Ctrl+Z brings back the date it replaced.
clipboard() {
    printf "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
    pids+=($!)
    sleep 0.3
}
clipboard '01/12\n2028'
keys ctrl+a ctrl+v ctrl+z
click $TEXT2
clipboard 'Rinnovo\npatente'
# Undone and redone with Ctrl+Y, as Ctrl+Shift+Z does.
keys ctrl+v ctrl+z ctrl+y
keys Tab Tab Tab             # to "Fine"
keys Return
await find_window "Termina il programma" || fail "Return on Fine did not ask"
question=$(find_window "Termina il programma")
sleep 0.3
# Escape and the close button are no answer: the question stays, and so does the program.
keys Escape
close_window "$question"
sleep 0.5
find_window "Termina il programma" >/dev/null || fail "Escape or closing answered the question"
kill -0 "$app" 2>/dev/null || fail "Escape or closing ended the program"
answer_and_end_with 0        # Yes, the default
cmp "$work/expected" "$work/home/Scadiario.TXT" || {
    od -c "$work/home/Scadiario.TXT" | head -20 >&2
    fail "the archive does not hold what was typed"
}

echo "PASS ($mode): typed, pasted, appended and stored through a real X window"
