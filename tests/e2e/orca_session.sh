#!/usr/bin/env bash
# The installed program read by Orca, the screen reader, driven by real key presses in a real X
# server (Xvfb and openbox): what Orca speaks, from its debug file, is compared with what a user
# must hear (orca_speech.py). Speech goes to a speech-dispatcher of the test's own with its dummy
# output module, on a private D-Bus session and accessibility bus.
# Usage: orca_session.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
# Orca will not start beside another Orca of the same user anywhere on the machine (it looks with
# pgrep), and would stop one started with --replace: it runs in a process namespace of its own,
# which sees only this test's processes and takes every one of them away when the test ends.
if [ -z "${SCADIARIO_OWN_PIDS:-}" ]; then
    command -v orca >/dev/null || skip "Orca is not installed"
    command -v speech-dispatcher >/dev/null || skip "speech-dispatcher is not installed"
    unshare --pid --fork --mount-proc true 2>/dev/null ||
        skip "no process namespace of its own for Orca (unshare needs root)"
    exec env SCADIARIO_OWN_PIDS=1 unshare --pid --fork --mount-proc "$0" "$@"
fi
source "$here/lib/private_bus.sh"
source "$here/lib/session.sh"
source "$here/lib/x11.sh"
build=$1
case=orca
install_build "$build"
start_display wm

# Orca, speech-dispatcher and dconf keep their settings and sockets in the test's folder.
export HOME=$work/user XDG_CONFIG_HOME=$work/user/config XDG_DATA_HOME=$work/user/data \
    XDG_CACHE_HOME=$work/user/cache LANGUAGE=it LANG=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher" "$work/orca-prefs"
# The dummy voice, played to libao's null device: nothing is heard, everything is spoken.
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
CONF
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher -s -t 0 -C "$XDG_CONFIG_HOME/speech-dispatcher" -L "$work" >/dev/null 2>&1 &
pids+=($!)
await test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    skip "speech-dispatcher did not start: $(tail -n 3 "$work/speech-dispatcher.log" 2>/dev/null)"
# No key echo: what is spoken is what the program says.
cat >"$work/orca-prefs/user-settings.conf" <<'CONF'
{"general": {"enableKeyEcho": false, "enableSound": false},
 "profiles": {"default": {"profile": ["Predefinito", "default"]}},
 "pronunciations": {}, "keybindings": {}}
CONF
speech=$work/orca.log
# Orca writes its debug file through a buffer; a terminal's is flushed at each line.
script -qfec "orca -u '$work/orca-prefs' -d braille -d main-window --debug-file /dev/tty" \
    "$speech" >/dev/null 2>&1 &
pids+=($!)
# Qt has no frame pointers: the full unwinder finds the frames its leaks are suppressed by.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
listen() { /usr/bin/python3 -B "$here/orca_speech.py" "$speech" "$@"; }
listen ready || skip "Orca did not start: $(grep -m1 -i error "$speech" || true)"

start() {
    since=$(listen count)
    (cd "$1" && exec env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$work/prefix/bin/scadiario" >"$work/app.log" 2>&1) &
    app=$!
    pids+=($app)
}
expect_end() {
    for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"
}

# No archive: the error box is read in full, and Return closes it.
mkdir "$work/empty"
start "$work/empty"
listen error "$since" >"$work/error-steps.log" 2>&1 || fail "$(tail -n 1 "$work/error-steps.log")"
xdotool key Return
expect_end 1

mkdir "$work/home"
{
    line "15/01/2027" "Bollo auto Panda" "-15" "1 anno"
    line "31/01/2027" "Canone TV" "0" "1 anno"
    for month in 02 03 04 05 06 07 08 09 10; do line "01/$month/2027" "Scadenza $month" "" ""; done
    line "31/12/2027" "Tassa rifiuti" "-30" "1 anno"
} >"$work/home/Scadiario.TXT"
# Yes at the end: the record appended and deleted leaves no trace, the last record is deleted.
head -n 11 "$work/home/Scadiario.TXT" >"$work/expected"
start "$work/home"
listen session "$since" >"$work/steps.log" 2>&1 || fail "$(tail -n 1 "$work/steps.log")"
xdotool key Return
expect_end 0
cmp "$work/expected" "$work/home/Scadiario.TXT" || fail "the archive does not hold the deletions"
echo "PASS (orca): every field, value, hint, record shown, question and error box spoken once"
