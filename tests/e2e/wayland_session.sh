#!/usr/bin/env bash
# The installed program under a real Wayland compositor (weston, headless), read and driven through
# AT-SPI, under Qt's GTK platform theme set to GTK's dark Adwaita: record 1 is on show, "Record"
# says it takes a record's number, a character the archive lacks is said in the field's
# description, an edit and "Fine" with Yes store the archive byte for byte, and the question box
# asks the compositor to keep it on the window.
# Usage: wayland_session.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
source "$here/lib/private_bus.sh" # weston's socket goes in that runtime folder too
source "$here/lib/session.sh"
case=wayland
install_build "$build"

export WAYLAND_DISPLAY=scadiario-test
weston --backend=headless-backend.so --width=1280 --height=800 --socket="$WAYLAND_DISPLAY" \
    --no-config --idle-time=0 --log="$work/weston.log" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start"

mkdir "$work/home"
# Windows-1252: a record never shown keeps its bytes, accents and quotes included.
accented=$'Passaporto \xe8 l\x92ultimo \x80'
{
    line "01/01/2027" "Bollo auto" "-5" "1 anno"
    line "30/06/2027" "$accented" "+1" "10 anni"
} >"$work/home/Scadiario.TXT"
{
    line "01/01/2027" "Bollo moto" "-5" "1 anno"
    line "30/06/2027" "$accented" "+1" "10 anni"
} >"$work/expected"

# GNOME's dark style, as a GTK 3 program reads it, in the test's own settings.
mkdir -p "$work/config/gtk-3.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\n' >"$work/config/gtk-3.0/settings.ini"

# No X server to fall back on: the program must speak Wayland. WAYLAND_DEBUG shows the requests.
# Mesa has no frame pointers: the full unwinder finds the frames its leak is suppressed by.
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:fast_unwind_on_malloc=0"
unset DISPLAY
(cd "$work/home" && exec env QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    QT_QPA_PLATFORMTHEME=gtk3 XDG_CONFIG_HOME="$work/config" \
    WAYLAND_DEBUG=client "$work/prefix/bin/scadiario" >"$work/app.log" 2>&1) &
app=$!
pids+=($app)

# Each field as shown: without the spaces the file pads it with.
fields='{"Record": " 1/ 2", "Data": "01/01/2027", "Descrizione": "Bollo auto",
         "Preavviso in gg.": "-5", "Rinnovo di": "1 anno"}'
/usr/bin/python3 -B "$here/atspi_session.py" "$fields" "Bollo moto" >"$work/atspi.log" 2>&1 ||
    fail "through AT-SPI: $(tail -n 1 "$work/atspi.log")"

for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
cmp "$work/expected" "$work/home/Scadiario.TXT" || {
    od -c "$work/home/Scadiario.TXT" | head -20 >&2
    fail "the archive does not hold what was typed"
}
# The box is a dialog of the window: the compositor is told so, to keep it over the window.
grep -q 'xdg_toplevel@[0-9]*\.set_title("Termina il programma")' "$work/app.log" ||
    fail "no question box was opened"
grep -q 'xdg_toplevel@[0-9]*\.set_parent(xdg_toplevel@' "$work/app.log" ||
    fail "the question box was not given the window as its parent"
echo "PASS (wayland): record 1 read, edited and stored under weston"
