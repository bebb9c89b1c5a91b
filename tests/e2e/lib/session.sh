# What the end-to-end tests share, sourced by each: a private work folder, removed at the end with
# every process whose id is added to pids stopped first; fail, which shows the logs left in the
# folder (*.log); and install_build, which installs the build under test into the folder.
# A test may name the case under way in $case, for its failure messages, and may define
# show_state to print more of what it sees when it fails.
# A script that runs itself again (on a private bus, say) passes its folder on in SESSION_WORK:
# the second run works in it and leaves removing it to the first.
# With SCADIARIO_KEEP_FAILED set, a test that fails leaves its folder, and says where, so that
# every log of a failure met once in many runs can be read whole.
pids=()
case=""
# Only the servers a test starts itself: never the caller's display.
unset DISPLAY WAYLAND_DISPLAY
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}
if [ -n "${SESSION_WORK:-}" ]; then
    work=$SESSION_WORK
    trap 'stop_all' EXIT
else
    work=$(mktemp -d)
    trap 'status=$?; stop_all; remove_work $status' EXIT
fi
remove_work() {
    if [ "$1" -ne 0 ] && [ -n "${SCADIARIO_KEEP_FAILED:-}" ]; then
        echo "kept: $work" >&2
    else
        rm -rf "$work"
    fi
}
fail() {
    echo "FAIL${case:+ ($case)}: $*" >&2
    if declare -F show_state >/dev/null; then show_state >&2 || true; fi
    # Long enough for a sanitizer's whole report; a Wayland protocol trace is cut to its end.
    for log in "$work"/*.log; do
        [ -e "$log" ] && tail -n 200 "$log" | sed "s|^|  $(basename "$log" .log): |" >&2
    done
    exit 1
}
# Waits up to 30 s for a command to succeed: a first start on a new machine builds font caches.
await() {
    for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}
# A record as the archive file holds it: date, description, notice and renewal, each padded or
# cut to its width, and the line end.
line() { printf '%-10.10s%-35.35s%-3.3s%-12.12s\r\n' "$@"; }
# Installs the build folder given into $work/prefix.
install_build() {
    cmake --install "$1" --prefix "$work/prefix" >/dev/null
}
