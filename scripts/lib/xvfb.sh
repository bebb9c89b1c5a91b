# Starts Xvfb on a free display (it picks one itself) and exports DISPLAY; its process id is left
# in XVFB_PID. Its messages go to the file given, or are dropped.
start_xvfb() {
    local folder=$1 log=${2:-/dev/null}
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>"$log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if [ -s "$folder/display" ]; then
            export DISPLAY=":$(cat "$folder/display")"
            return 0
        fi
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
