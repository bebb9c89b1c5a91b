# Starts Xvfb on a free display (it picks one itself) and exports DISPLAY; its process id is left
# in XVFB_PID. Its messages go to the file given, or are dropped ("server already running" there
# is a display it passed over, taken by another server). The screen is 1280x800 unless another
# size is given.
# Never a reset: by default an X server starts over whenever its last client leaves, and a client
# connecting just then (the next xdotool, the program started after the last one ended, openbox
# while the first xprop looks for it) is dropped with "could not connect to display".
# The number comes in a file of this start's own: a test that starts a server again in the same
# folder would otherwise read the last one's number (a server gone, or by now another's) or the
# file just emptied, before the new server has written to it.
start_xvfb() {
    local folder=$1 log=${2:-/dev/null} size=${3:-1280x800} number
    number=$(mktemp "$folder/display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number" 2>"$log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if [ -s "$number" ]; then
            export DISPLAY=":$(cat "$number")"
            return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Waits up to 10 s for a top-level window of exactly this title to be on the display.
await_window_titled() {
    for _ in $(seq 100); do
        xwininfo -root -tree 2>/dev/null | grep -qF "\"$1\"" && return 0
        sleep 0.1
    done
    return 1
}

# Starts openbox on the display and waits until it really manages windows: a probe window is
# mapped and must be given WM_STATE, which a window manager sets only on a window it has taken.
# A probe mapped while openbox is still starting up may be passed over for good: after 3 s a new
# probe is tried. Its process id is left in WM_PID. Its messages go to the file given, or are
# dropped.
start_window_manager() {
    local log=${1:-/dev/null} probe probe_pid
    openbox >"$log" 2>&1 &
    WM_PID=$!
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
        sleep 0.1
    done
    for _ in $(seq 10); do
        xev -name scadiario-wm-probe >/dev/null 2>&1 &
        probe_pid=$!
        for _ in $(seq 30); do
            probe=$(xdotool search --name '^scadiario-wm-probe$' 2>/dev/null | head -n 1)
            if [ -n "$probe" ] && xprop -id "$probe" WM_STATE 2>/dev/null | grep -q Normal; then
                kill "$probe_pid" 2>/dev/null
                wait "$probe_pid" 2>/dev/null
                return 0
            fi
            sleep 0.1
        done
        kill "$probe_pid" 2>/dev/null
        wait "$probe_pid" 2>/dev/null
    done
    return 1
}
