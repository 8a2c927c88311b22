#!/usr/bin/env bash
# Two monitors of different scales (the left one at 1, the right one at 2, by
# QT_SCREEN_SCALE_FACTORS): an area dragged on the right one between odd device pixels is
# delivered to the device pixel, and a full-screen capture there is that monitor's pixels while
# its marquee covers the whole monitor. A screenshot of the marquee is kept.
#   mixed-scales.sh <vorquell> <probe> <folder for screenshots>
set -uo pipefail
bin="$1"; probe="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

# A pattern over the right monitor's middle (device pixels: it runs at scale 1), then the screen
# as it is before the program shows anything.
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS "$probe" pattern 1700 100 1400 700 >"$work/pattern.log" 2>&1 & ppid_=$!
wait_line "$work/pattern.log" ready
wait_screen_still "$work/screen.png" "the screen with the pattern to stop changing"
QT_SCREEN_SCALE_FACTORS="VQ-0=1;VQ-1=2" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# 401 x 201 device pixels from (1901, 251): both ends fall between the right monitor's points.
xdotool mousemove 2400 500
open_overlay 1
xdotool mousemove 1901 251 mousedown 1
xdotool mousemove 2000 300
xdotool mousemove 2302 452
wait_for "overlay painted 401x201 px"
xdotool mouseup 1
wait_for "capture toast:" 1
wait_window_gone "$overlay_title" "the overlay to go"
xclip -selection clipboard -t image/png -o >"$work/area.png"
[ "$(identify -format %wx%h "$work/area.png")" = 401x201 ] || fail "the area is $(identify -format %wx%h "$work/area.png"), not the 401x201 dragged"
convert "$work/screen.png" -crop 401x201+1901+251 +repage "$work/expected.png"
diff=$(compare -metric AE "$work/area.png" "$work/expected.png" null: 2>&1)
[ "$diff" = 0 ] || { cp "$work/area.png" "$shots/mixed-area.png"; fail "the area differs from the dragged pixels in $diff pixels"; }

# The whole right monitor, and its marquee over all of it.
xdotool mousemove 2400 700
xdotool key ctrl+alt+f
wait_for "capture toast:" 2
xclip -selection clipboard -t image/png -o >"$work/full.png"
[ "$(identify -format %wx%h "$work/full.png")" = 1600x900 ] || fail "the full-screen capture is $(identify -format %wx%h "$work/full.png"), not the right monitor's 1600x900"
convert "$work/screen.png" -crop 1600x900+1600+0 +repage "$work/expected.png"
diff=$(compare -metric AE "$work/full.png" "$work/expected.png" null: 2>&1)
[ "$diff" = 0 ] || { cp "$work/full.png" "$shots/mixed-full.png"; fail "the full-screen capture differs from the monitor in $diff pixels"; }
# The marquee's window covers the right monitor's device pixels (cut to a quarter, it would
# leave the rest of the monitor unmarked).
marquee=$(grep -o "flash shown in window 0x[0-9a-f]*" "$log" | tail -1 | awk '{ print $5 }')
[ -n "$marquee" ] || fail "no marquee was shown"
import -window root "$shots/mixed-scales-marquee.png"
eval "$(xdotool getwindowgeometry --shell "$((marquee))")"
[ "$X $Y $WIDTH $HEIGHT" = "1600 0 1600 900" ] || fail "the marquee's window is at $X $Y ${WIDTH}x$HEIGHT, not over the right monitor"
echo ok
