#!/usr/bin/env bash
# Where the installed program's window opens in a real X server: at the design's place when the
# whole window fits the screen, else moved the least so that it is all on the screen.
# Usage: x11_placement.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/session.sh"
source "$here/lib/x11.sh"
build=$1
CAPTION="Scadiario   by Valtrenza  "

install_build "$build"
cp "$here/../../examples/Scadiario.TXT" "$work/"

# Opens the window on a screen of the size given, with or without openbox, with the scale given;
# leaves the client area's place and size in x y w h, and the frame's extents in fl fr ft fb.
open_window() {
    local size=$1 mode=$2 scale=$3
    start_display "$mode" "$size"
    (cd "$work" && exec env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" \
        "$work/prefix/bin/scadiario" >"$work/app.log" 2>&1) &
    pids+=($!)
    local window info
    await find_window "$CAPTION" || fail "the window did not appear"
    window=$(find_window "$CAPTION")
    fl=0 fr=0 ft=0 fb=0
    if [ "$mode" = wm ]; then
        for _ in $(seq 100); do
            xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && break
            sleep 0.1
        done
        read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,//g')
    fi
    sleep 0.5 # a window manager may still move it once
    info=$(xwininfo -id "$window")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "$case: client ${w}x${h}+${x}+${y}, frame extents $fl $fr $ft $fb"
}

# Fits: the design's place, the client area at (459, 283).
case="1280x800, openbox"
open_window 1280x800 wm 1
[ "$x $y $w $h" = "459 283 536 430" ] || fail "client area ${w}x${h}+${x}+${y}, expected 536x430+459+283"
stop_all

# At 200 % the window is 1072 x 860 pixels: too high for the screen, so its top comes to the top;
# it fits across, so it moves left only as far as its right edge needs.
case="1280x800, openbox, scale 2"
open_window 1280x800 wm 2
[ "$w $h" = "1072 860" ] || fail "client area ${w}x${h}, expected 1072x860"
left=$((x - fl)) right=$((x + w + fr)) top=$((y - ft))
[ "$left" -ge 0 ] && [ "$right" -le 1280 ] || fail "frame from x $left to $right: off the screen"
[ "$right" -ge 1260 ] || fail "frame's right edge at $right: moved further left than needed"
[ "$top" -ge 0 ] && [ "$top" -le 64 ] || fail "frame's top at $top, expected at the screen's top"
stop_all

# A small screen and no window manager: it fits across and stays there, and moves up to fit.
case="1024x600, no window manager"
open_window 1024x600 no-wm 1
[ "$x" -eq 459 ] || fail "client area moved across to x $x, though it fits across"
[ $((y + h)) -le 600 ] && [ $((y + h)) -ge 580 ] || fail "client area from y $y to $((y + h)) on a 600-high screen"
stop_all
echo "PASS: the window opens where it fits"
