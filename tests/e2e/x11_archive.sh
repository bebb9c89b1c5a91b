#!/usr/bin/env bash
# The installed program in a real X window (Xvfb), with or without a window manager, on archives
# that used to lose records or hang it: a blank line, an empty archive, another program writing
# the file meanwhile, a file size limit, things that are not files in the archive's place and an
# archive named in other capitals; getting around the records by the keyboard, and access keys
# that act at once.
# Usage: x11_archive.sh BUILD_DIR wm|no-wm [CASE...], the cases being the functions below.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
source "$here/lib/x11.sh"
build=$1
mode=$2

install_build "$build"
case="$mode: setup"
start_display "$mode"

MAIN="Scadiario   by Valtrenza  "
TEXT1="424 128"
TEXT2="316 176"
RECORD="136 101"
RENEWAL="196 286"
PLUS="312 384"
MINUS="116 384"
# A record's 60 characters, without the line end.
record() { printf '%-10.10s%-35.35s%-3.3s%-12.12s' "$@"; }
A=$(record "01/01/2027" "Bollo auto" "-5" "1 anno")
B=$(record "15/03/2027" "Revisione caldaia" "0" "2 anni")

# Starts the installed program with $work/NAME as its working folder; $limit, if set, runs it.
start_in() {
    folder=$work/$1
    mkdir -p "$folder"
    (cd "$folder" && exec env QT_QPA_PLATFORM=xcb ${limit:-} "$work/prefix/bin/scadiario" \
        >"$work/app.log" 2>&1) &
    app=$!
    pids+=("$app")
}
await_main_window() {
    await find_window "$MAIN" || fail "the window did not appear"
    window=$(find_window "$MAIN")
    sleep 0.5
    give_keyboard
    click $TEXT1
}
# Without a window manager nothing gives the keyboard back to the window when a program has ended
# or a box has closed: it is given to the window, as a window manager would on the user's click.
give_keyboard() { xdotool windowfocus --sync "$window"; }
alive() { kill -0 "$app" 2>/dev/null; }
# The other button than the default one: the focus moves to it, and space presses it.
answer_not_default() { answer "$1" Tab space; }
await_end() {
    for _ in $(seq 50); do alive || break; sleep 0.1; done
    alive && fail "the program did not end"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
keys() { xdotool key --delay 30 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.2; }
same() { cmp -s "$1" "$2" || { od -c "$2" | head -20 >&2; fail "$3"; }; }

# 1. An empty line between records, and one before them: every record is kept.
blank_line() {
    case="$mode: blank line"
    mkdir "$work/blank"
    printf '\r\n%s\r\n\r\n%s' "$A" "$B" >"$work/blank/Scadiario.TXT"
    printf '%s\r\n%s\r\n' "$A" "$B" >"$work/expected"
    start_in blank
    await_main_window
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    same "$work/expected" "$folder/Scadiario.TXT" "a record after the blank line was lost"
}

# 2. A new user's empty archive: what is typed before "Aggiungi" is not taken, what follows is.
empty_archive() {
    case="$mode: empty archive"
    mkdir "$work/first"
    : >"$work/first/Scadiario.TXT"
    start_in first
    await_main_window
    click $TEXT2
    type_text "perso"
    keys alt+a
    click $TEXT1
    keys ctrl+a
    type_text "02/02/2028"
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n' "$(record "02/02/2028" "" "" "")" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "text typed with no record on show was stored"
}

# 3. Another program rewrites the archive meanwhile: No (the default) keeps the window and the
# other bytes; a second "Fine" answered Yes twice writes the window's records.
another_writer() {
    case="$mode: another writer"
    mkdir "$work/other"
    printf '%s\r\n' "$A" >"$work/other/Scadiario.TXT"
    start_in other
    await_main_window
    click $TEXT2
    keys ctrl+a
    type_text "Bollo moto"
    printf '%s\r\n%s\r\n' "$A" "$B" >"$folder/Scadiario.TXT"
    cp "$folder/Scadiario.TXT" "$work/expected"
    keys alt+f
    answer "Termina il programma" Return
    answer "Archivio cambiato" Return
    sleep 0.5
    alive || fail "the program ended after No"
    give_keyboard
    same "$work/expected" "$folder/Scadiario.TXT" "the other program's bytes were replaced after No"
    keys alt+f
    answer "Termina il programma" Return
    answer_not_default "Archivio cambiato"
    await_end 0
    printf '%s\r\n' "$(record "01/01/2027" "Bollo moto" "-5" "1 anno")" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "Yes did not write the window's records"
}

# 5. A file size limit: the save fails, the window says so and keeps the edits; once the limit is
# lifted, the same edits are stored.
file_size_limit() {
    case="$mode: file size limit"
    mkdir "$work/limit"
    printf '%s\r\n' "$A" >"$work/limit/Scadiario.TXT"
    limit="prlimit --fsize=100:unlimited"
    start_in limit
    limit=
    await_main_window
    keys alt+a
    click $TEXT1
    type_text "02/02/2028"
    keys alt+f
    answer "Termina il programma" Return
    answer "Scadiario" Return
    sleep 0.5
    alive || fail "the program died at the file size limit"
    give_keyboard
    printf '%s\r\n' "$A" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "a failed save changed the archive"
    prlimit --pid "$app" --fsize=unlimited:unlimited
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n%s\r\n' "$A" "$(record "02/02/2028" "" "" "")" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "the edits kept after the failure were not stored"
}

# 7. Not a file: an error box naming it, status 1, nothing changed, never a hang.
not_a_file() {
    for kind in fifo zero urandom device; do
        case="$mode: $kind in the archive's place"
        mkdir "$work/$kind"
        archive=$work/$kind/Scadiario.TXT
        case $kind in
        fifo) mkfifo "$archive" ;;
        zero) ln -s /dev/zero "$archive" ;;
        urandom) ln -s /dev/urandom "$archive" ;;
        device)
            [ "$(id -u)" -eq 0 ] || { echo "SKIP ($mode): a device node needs root"; continue; }
            mknod "$archive" c 1 3 ;;
        esac
        before=$(stat -c '%F %i %N' "$archive")
        start_in "$kind"
        answer "Scadiario" Return
        await_end 1
        [ "$(stat -c '%F %i %N' "$archive")" = "$before" ] || fail "the archive's place was changed"
        [ "$(ls -A "$folder")" = Scadiario.TXT ] || fail "something was left behind"
    done
}

# 8. No archive on a first start: the box offers to create one; created, the window opens on it
# with the focus on "Aggiungi".
new_archive() {
    case="$mode: new archive"
    start_in new
    await find_window "Scadiario" || fail "no box for the missing archive"
    answer "Scadiario" alt+c
    await find_window "$MAIN" || fail "the window did not appear"
    window=$(find_window "$MAIN")
    sleep 0.5
    give_keyboard
    [ -f "$folder/Scadiario.TXT" ] && [ ! -s "$folder/Scadiario.TXT" ] || fail "no empty archive made"
    keys Return      # "Aggiungi", which has the focus
    type_text "02/02/2028"
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n' "$(record "02/02/2028" "" "" "")" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "the new archive does not hold the new record"
}

# 8b. An archive brought from Windows as scadiario.txt: the box names it and Return, its default,
# opens it; the edit is stored back under its own name, and no Scadiario.TXT is made beside it.
other_case() {
    case="$mode: archive in other capitals"
    mkdir "$work/windows"
    printf '%s\r\n%s\r\n' "$A" "$B" >"$work/windows/scadiario.txt"
    start_in windows
    answer "Scadiario" Return
    await_main_window
    click $TEXT2
    keys ctrl+a
    type_text "Bollo moto"
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n%s\r\n' "$(record "01/01/2027" "Bollo moto" "-5" "1 anno")" "$B" \
        >"$work/expected"
    same "$work/expected" "$folder/scadiario.txt" "the edit was not stored under the file's own name"
    [ "$(ls -A "$folder")" = scadiario.txt ] || fail "something was made beside it: $(ls -A "$folder")"
}

# 9. Typing on past "Rinnovo di", at a human pace and faster: Tab reaches "Fine", Space opens its
# question, and the keys that follow, meant for a new record, run on past the half second (Tab to
# No, Space on it, the n of "Rinnovo"): they answer nothing, and the question waits for its answer
# after a pause.
typeahead() {
    local stream=$' nota\tRinnovo patente\t \tRinnovo patente\t '
    for delay in 150 60 20; do
        case="$mode: typeahead, ${delay} ms a key"
        mkdir -p "$work/ahead$delay"
        printf '%s\r\n' "$A" >"$work/ahead$delay/Scadiario.TXT"
        start_in "ahead$delay"
        await_main_window
        click $RENEWAL
        xdotool key End Tab
        xdotool type --delay "$delay" "$stream"
        sleep 0.2
        alive || fail "the keys typed ahead ended the program"
        find_window "Termina il programma" >/dev/null || fail "the keys typed ahead answered"
        answer "Termina il programma" Return
        await_end 0
        printf '%s\r\n' "$A" >"$work/expected"
        same "$work/expected" "$folder/Scadiario.TXT" "the archive was not stored after Yes"
    done
}

# 10. Appending to a loaded field: the words follow its text and are stored. A text past its
# width is asked about at "Fine"; No, the default, keeps the window open to shorten it.
past_width() {
    case="$mode: past the width"
    mkdir "$work/width"
    printf '%s\r\n' "$A" >"$work/width/Scadiario.TXT"
    start_in width
    await_main_window
    click $TEXT2
    keys End
    xdotool type --delay 120 " e moto"
    click $TEXT1
    keys End
    type_text " ore 9"
    keys alt+f
    answer "Termina il programma" Return
    answer "Testi troppo lunghi" Return
    sleep 0.5
    alive || fail "the program ended after No"
    give_keyboard
    keys ctrl+a
    type_text "01/01/2027"
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n' "$(record "01/01/2027" "Bollo auto e moto" "-5" "1 anno")" >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "the words appended were not stored"
}

# 11. Getting around twelve records by the keyboard at a typist's speeds: Page Down and Page Up,
# Ctrl+End and Ctrl+Home in a field, and the number of a record typed into "Record :". A number
# past the last is refused with a message, and the box shows the position again. Every record
# reached is edited: the file says which were.
browsing() {
    for delay in 150 20; do
        case="$mode: browsing, ${delay} ms a key"
        mkdir -p "$work/browse$delay"
        : >"$work/expected"
        for n in $(seq 12); do
            printf '%s\r\n' "$(record "$n" "Scadenza $n" "" "")" >>"$work/browse$delay/Scadiario.TXT"
            local added=
            case $n in 1) added=" D" ;; 3) added=" A" ;; 7) added=" E" ;; 11) added=" C" ;;
            12) added=" B" ;; esac
            printf '%s\r\n' "$(record "$n" "Scadenza $n$added" "" "")" >>"$work/expected"
        done
        start_in "browse$delay"
        await_main_window
        click $TEXT2
        step() { xdotool key --delay "$delay" "$@" End; xdotool type --delay "$delay" "$added"; }
        added=" A" step Next Next Prior Next # record 3
        added=" B" step ctrl+End           # 12
        added=" C" step Prior              # 11
        added=" D" step ctrl+Home          # 1
        click $RECORD
        xdotool key --delay "$delay" ctrl+a
        xdotool type --delay "$delay" "7"
        xdotool key Return
        click $TEXT2
        added=" E" step End                # 7
        click $RECORD
        xdotool key --delay "$delay" ctrl+a
        xdotool type --delay "$delay" "13"
        xdotool key Return
        answer "Scadiario" Return
        give_keyboard
        # What the box shows, copied from it as a user could.
        xdotool key --delay "$delay" ctrl+a ctrl+c
        sleep 0.3
        shown=$(xclip -selection clipboard -o 2>/dev/null || true)
        [ "$shown" = " 7/ 12" ] || fail "Record shows '$shown' after the refusal, expected ' 7/ 12'"
        keys alt+f
        answer "Termina il programma" Return
        await_end 0
        same "$work/expected" "$folder/Scadiario.TXT" "the keys did not reach the records meant"
    done
}

# 12. An access key acts at once: the date typed right after Alt+A goes to the new record, none of
# it to the renewal of the record left behind; the Return typed right after Alt+N on record 3, with
# the focus on "+", answers nothing, and record 3 is the one deleted.
access_keys() {
    case="$mode: access keys"
    mkdir "$work/keys"
    C=$(record "30/06/2027" "Passaporto" "+1" "10 anni")
    D=$(record "31/12/2027" "Tassa rifiuti" "-30" "1 anno")
    printf '%s\r\n%s\r\n%s\r\n%s\r\n' "$A" "$B" "$C" "$D" >"$work/keys/Scadiario.TXT"
    start_in keys
    await_main_window
    for _ in 1 2 3; do click $PLUS; done
    click $RENEWAL   # of record 4
    keys End
    xdotool key alt+a type --delay 20 "01/12/2027"
    sleep 0.3
    for _ in 1 2 3; do click $MINUS; done
    click $PLUS      # record 3, the focus on "+"
    xdotool key --delay 20 alt+n Return
    answer "Annullo il Scadiario" Return
    give_keyboard
    keys alt+f
    answer "Termina il programma" Return
    await_end 0
    printf '%s\r\n%s\r\n%s\r\n%s\r\n' "$A" "$B" "$D" "$(record "01/12/2027" "" "" "")" \
        >"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "keys typed after an access key went astray"
}

# 13. The desktop's logout, through a real session manager (xsm, which starts the program as a
# client of the session): with a change not stored the program asks what "Fine" asks; the way back
# keeps the window open and the logout is called off; Yes stores the change, and the session ends
# the program.
logout() {
    case="$mode: logout"
    mkdir -p "$work/logout" "$work/session"
    printf '%s\r\n' "$A" >"$work/logout/Scadiario.TXT"
    printf 'sh -c %q\n' "cd '$work/logout' && exec env QT_QPA_PLATFORM=xcb '$work/prefix/bin/scadiario'" \
        >"$work/session/.xsmstartup"
    # xsm keeps its sessions and the ICE authority file in the home folder it is given.
    (cd "$work/session" && exec env HOME="$work/session" xsm >"$work/xsm.log" 2>&1) &
    pids+=($!)
    await find_window "$MAIN" || fail "the session manager did not start the program"
    window=$(find_window "$MAIN")
    app=$(xdotool getwindowpid "$window")
    grep -q "Session management error" "$work/xsm.log" && fail "the program is not in the session"
    sleep 0.5
    give_keyboard
    click $TEXT2
    keys End
    type_text " moto"
    log_out
    answer "Termina il programma" Escape
    # xsm says the program did not save its state, and calls off the shutdown.
    await find_window "Save Failure" || fail "the way back did not call off the logout"
    to_front "$(find_window "Save Failure")"
    xdotool mousemove --window "$(find_window "Save Failure")" 22 101 click 1
    sleep 1
    alive || fail "the way back ended the program"
    find_window "$MAIN" >/dev/null || fail "the way back did not keep the window"
    log_out
    answer "Termina il programma" Return
    for _ in $(seq 100); do alive || break; sleep 0.1; done
    alive && fail "the session did not end the program after Yes"
    printf '%s\r\n' "$(record "01/01/2027" "Bollo auto moto" "-5" "1 anno")" >"$work/expected"
    same "$work/expected" "$work/logout/Scadiario.TXT" "the logout did not store the change after Yes"
}
# 14. A logout that another program calls off after the editor's answer: two editors in one xsm
# session, each with a change; the first to ask is answered Yes and stores, the other goes back,
# which calls the logout off. The first goes on: a change made then is asked about at the window's
# close, and stored at Yes without a word about another program's change (the file is its own).
logout_called_off() {
    case="$mode: logout called off by another program"
    # The earlier session's manager ends with its session.
    for _ in $(seq 50); do find_window "xsm: .*" >/dev/null || break; sleep 0.1; done
    mkdir -p "$work/off1" "$work/off2" "$work/session2"
    printf '%s\r\n' "$A" >"$work/off1/Scadiario.TXT"
    printf '%s\r\n' "$B" >"$work/off2/Scadiario.TXT"
    local folder windows=() answering other box
    for folder in off1 off2; do
        printf 'sh -c %q\n' \
            "cd '$work/$folder' && exec env QT_QPA_PLATFORM=xcb '$work/prefix/bin/scadiario'"
    done >"$work/session2/.xsmstartup"
    (cd "$work/session2" && exec env HOME="$work/session2" xsm >"$work/xsm2.log" 2>&1) &
    pids+=($!)
    await two_main_windows || fail "the session manager did not start both programs"
    read -r -a windows <<<"$(xdotool search --onlyvisible --name "^$MAIN\$" | tr '\n' ' ')"
    sleep 0.5
    for window in "${windows[@]}"; do
        pids+=("$(xdotool getwindowpid "$window")")
        to_front "$window" # both open at the same place
        give_keyboard
        click $TEXT2
        keys End
        type_text " moto"
    done
    log_out
    # The two questions have one title: each is answered by its window.
    await find_window "Termina il programma" || fail "no question at the logout"
    box=$(find_window "Termina il programma")
    answering=$(xdotool getwindowpid "$box")
    answer_box "$box" "Termina il programma" Return
    await question_of_another "$answering" || fail "no question from the other program"
    answer_box "$box" "Termina il programma" Escape
    await find_window "Save Failure" || fail "the way back did not call off the logout"
    to_front "$(find_window "Save Failure")"
    xdotool mousemove --window "$(find_window "Save Failure")" 22 101 click 1
    sleep 1
    app=$answering
    alive || fail "the program that stored at the logout ended"
    folder=$(readlink "/proc/$app/cwd")
    for other in "${windows[@]}"; do
        [ "$(xdotool getwindowpid "$other")" = "$app" ] && window=$other
    done
    to_front "$window"
    give_keyboard
    click $TEXT2
    keys End
    type_text " e bici"
    close_window "$window"
    answer "Termina il programma" Return
    for _ in $(seq 50); do alive || break; sleep 0.1; done
    alive && fail "the change after the logout was called off was not stored at the close"
    case $folder in
    "$work/off1") record "01/01/2027" "Bollo auto moto e bici" "-5" "1 anno" ;;
    *) record "15/03/2027" "Revisione caldaia moto e bici" "0" "2 anni" ;;
    esac >"$work/expected"
    printf '\r\n' >>"$work/expected"
    same "$work/expected" "$folder/Scadiario.TXT" "the close did not store the change after the logout"
}
two_main_windows() { [ "$(xdotool search --onlyvisible --name "^$MAIN\$" | wc -l)" -eq 2 ]; }
# The question of a program other than the one whose process id is given, into $box.
question_of_another() {
    local id
    for id in $(xdotool search --onlyvisible --name "^Termina il programma\$"); do
        [ "$(xdotool getwindowpid "$id")" != "$1" ] && box=$id && return 0
    done
    return 1
}
# Brings a window of another program over the editor's, to be clicked.
to_front() {
    if [ "$mode" = wm ]; then xdotool windowactivate --sync "$1"; else xdotool windowraise "$1"; fi
}
# Asks xsm for a shutdown of the session, with a checkpoint, as its user does with the mouse: its
# Shutdown menu, then a name for the session and the Shutdown button of its dialog.
log_out() {
    local manager dialog
    manager=$(find_window "xsm: .*") || fail "no session manager window"
    to_front "$manager"
    xdotool mousemove --window "$manager" 143 49 mousedown 1 sleep 0.5 \
        mousemove --window "$manager" 160 78 sleep 0.3 mouseup 1
    await find_window "Shutdown" || fail "xsm did not offer a shutdown"
    dialog=$(find_window "Shutdown")
    xdotool windowfocus --sync "$dialog" mousemove --window "$dialog" 174 19 click 1
    xdotool type --delay 30 prova
    xdotool mousemove --window "$dialog" 49 137 click 1
}

for name in ${3:-blank_line empty_archive another_writer file_size_limit not_a_file new_archive \
    other_case typeahead past_width browsing access_keys logout logout_called_off}; do
    "$name"
done
echo "PASS ($mode): blank line, empty archive, another writer, file size limit, not a file," \
    "new archive, archive in other capitals, typeahead, past the width, browsing, access keys," \
    "logout, logout called off by another program"
