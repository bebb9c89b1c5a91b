#!/usr/bin/env bash
# The installed program in a real X window (Xvfb), with or without a window manager, under Qt's
# GTK platform theme set to GTK's dark Adwaita, as GNOME's dark style sets it: the message boxes,
# which keep the theme's colours, are dark, so the theme took; the window is drawn pixel for pixel
# as without a theme, and every text of it reads at 4.5:1 or more against its ground
# (window_colours.py reads xwd's pictures).
# Usage: x11_theme.sh BUILD_DIR wm|no-wm
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/private_bus.sh"
source "$here/lib/session.sh"
source "$here/lib/x11.sh"
build=$1
mode=$2
case="dark theme, $mode"
install_build "$build"
start_display "$mode"

# GNOME's dark style, as a GTK 3 program reads it, in the test's own settings.
mkdir -p "$work/config/gtk-3.0"
printf '[Settings]\ngtk-application-prefer-dark-theme=1\n' >"$work/config/gtk-3.0/settings.ini"
DARK=(XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=gtk3)
LIGHT=(XDG_CONFIG_HOME="$work/config")
MAIN="Scadiario   by Valtrenza  "
PLUS="312 384"

mkdir "$work/home" "$work/empty"
# A renewal longer than the archive keeps: its mark is on show as soon as the record is.
printf '%-10s%-35s%-3s%s\r\n' "01/01/2027" "Bollo auto Panda" "-15" "1 anno e 6 mesi, rata" \
    >"$work/home/Scadiario.TXT"

# Starts the installed program in the folder given, with the environment given.
start() {
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" QT_QPA_PLATFORM=xcb "$work/prefix/bin/scadiario" \
        >>"$work/app.log" 2>&1) &
    app=$!
    pids+=("$app")
}
colours() { /usr/bin/python3 -B "$here/window_colours.py" "$@" >>"$work/colours.log" 2>&1; }
ended() {
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || return 0; sleep 0.1; done
    return 1
}

# The box of a missing archive keeps the theme's colours: it is dark.
start "$work/empty" "${DARK[@]}"
await find_window "Scadiario" || fail "no error box for a missing archive"
box=$(find_window "Scadiario")
sleep 0.5
xwd -silent -id "$box" >"$work/box.xwd"
colours dark "$work/box.xwd" || fail "$(tail -n 1 "$work/colours.log")"
for _ in $(seq 5); do
    xdotool mousemove --window "$box" 20 20 key Return
    ended && break
done
ended || fail "Return did not close the box"

# The window under each theme, the focus on "+" (a click there shows the one record again), so
# that no caret blinks in the picture, and the pointer on the window's ground.
for theme in light dark; do
    if [ "$theme" = dark ]; then start "$work/home" "${DARK[@]}"; else start "$work/home" "${LIGHT[@]}"; fi
    await find_window "$MAIN" || fail "the window did not appear ($theme)"
    window=$(find_window "$MAIN")
    sleep 0.5
    xdotool mousemove --window "$window" $PLUS click 1 mousemove --window "$window" 10 10
    sleep 0.5
    xwd -silent -id "$window" >"$work/$theme.xwd"
    kill "$app"
    wait "$app" 2>/dev/null || true
done
colours same-and-readable "$work/light.xwd" "$work/dark.xwd" ||
    fail "$(tail -n 1 "$work/colours.log")"
echo "PASS ($mode): the same window, every text at 4.5:1 or more, under a dark GTK theme"
