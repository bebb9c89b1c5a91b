# What the tests in a real X server share, sourced after session.sh: the display, with or without a
# window manager, and the program's windows found by their titles.
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/xvfb.sh"

# Starts Xvfb on a screen of the size given (1280x800 unless given) and, in mode wm, openbox;
# both are stopped at the end.
start_display() {
    local mode=$1 size=${2:-1280x800}
    start_xvfb "$work" "$work/xvfb.log" "$size" || fail "Xvfb did not start"
    pids+=("$XVFB_PID")
    if [ "$mode" = wm ]; then
        start_window_manager "$work/openbox.log" || fail "openbox did not start managing windows"
        pids+=("$WM_PID")
    fi
}

# The id of a visible window of exactly this title (the first, if there are more).
find_window() {
    local ids
    ids=$(xdotool search --onlyvisible --name "^$1\$") || return 1
    echo "${ids%%$'\n'*}"
}
# Asks a window to close as its close button does: through the window manager (Alt+F4, in mode
# wm), or straight, as a window manager would.
close_window() {
    if [ "$mode" = wm ]; then
        xdotool windowactivate --sync "$1" key alt+F4
    else
        /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/../close_window.py" "$1"
    fi
}
# Presses keys in the box titled $1 until it goes away: the keyboard may not have reached it yet,
# or it came before the box had been on the screen for half a second, which a box takes for typed
# ahead.
answer() {
    local title=$1
    shift
    await find_window "$title" || fail "no box titled \"$title\""
    answer_box "$(find_window "$title")" "$title" "$@"
}
# The same for the box of window id $1, titled $2, where another box may have that title too.
answer_box() {
    local id=$1 title=$2
    shift 2
    sleep 0.6
    for _ in $(seq 5); do
        xdotool key --delay 100 "$@"
        for _ in $(seq 20); do
            xdotool search --onlyvisible --name "^$title\$" | grep -qx "$id" || return 0
            sleep 0.1
        done
    done
    fail "the box \"$title\" did not go away"
}
