#!/usr/bin/env bash
# Area capture in the real program: Ctrl+Alt+S opens the overlay; Esc and a right click store
# nothing; a drag puts exactly that part of the screen on the clipboard as PNG (twice as many
# pixels at QT_SCALE_FACTOR=2); a hot key held down for over a second still leaves the overlay
# its keyboard. A screenshot of the overlay mid-drag is kept.
#   area-selection.sh <vorquell> <probe> <folder for screenshots> <scale factor>
set -uo pipefail
bin="$1"; probe="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3"); scale="$4"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

source "$(cd "$(dirname "$0")" && pwd)/lib.sh"
# A pattern the size of the screen's middle, without a frame, and the program.
env -u QT_SCALE_FACTOR "$probe" pattern 100 100 1200 800 >"$work/pattern.log" 2>&1 & ppid_=$!
wait_line "$work/pattern.log" ready
QT_SCALE_FACTOR="$scale" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# Esc and a right click store nothing.
xdotool mousemove 400 400
open_overlay 1
xdotool key Escape
wait_for "selection cancelled" 1
wait_window_gone "$overlay_title" "the overlay to go"
open_overlay 2
xdotool click 3
wait_for "selection cancelled" 2
wait_window_gone "$overlay_title" "the overlay to go"
has_png && fail "a cancelled capture left an image on the clipboard"

# A drag of 200 x 100 points from (300, 250) device pixels; a screenshot while it is held.
# From an odd device pixel, an odd number of pixels: at scales 1.5 and 2 both ends fall between
# points, and the picture is still exactly the pixels dragged over.
w=$(awk -v s="$scale" 'BEGIN { print int(200 * s) + 1 }'); h=$(awk -v s="$scale" 'BEGIN { print int(100 * s) + 1 }')
open_overlay 3
xdotool mousemove 301 251 mousedown 1
xdotool mousemove 350 280
xdotool mousemove $((301 + w)) $((251 + h))
wait_for "overlay painted ${w}x$h px"
scrot -o "$shots/area-overlay-mid-drag-x$scale.png"
# The overlay shows the whole frozen screen at its size: far from the selection, the pattern's
# pixel (1190, 790) is where it was, dimmed by the shade (black at 0.34).
read -r r g b < <(convert "$shots/area-overlay-mid-drag-x$scale.png" -format '%[fx:int(255*p{1290,890}.r)] %[fx:int(255*p{1290,890}.g)] %[fx:int(255*p{1290,890}.b)]' info:)
python3 -c "import sys; got=(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])); want=[round(v*0.66) for v in (1190*7%256, 790*5%256, (1190+790)%256)]; sys.exit(0 if all(abs(a-b)<=3 for a,b in zip(got,want)) else 1)" "$r" "$g" "$b" \
  || fail "the overlay does not show the screen's pattern dimmed at (1290, 890): got $r $g $b"
xdotool mouseup 1
wait_for "capture toast:" 1
wait_window_gone "$overlay_title" "the overlay to go"
xdotool key Return  # the overlay is gone: nothing more happens
has_png || fail "no image/png on the clipboard"
xclip -selection clipboard -t image/png -o >"$work/area.png"
# The pattern starts at (100, 100); the area starts 200 and 150 pixels into it.
python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); w,h=struct.unpack('>II',d[16:24]); sys.exit(0 if (w,h)==($w,$h) else 1)" "$work/area.png" \
  || fail "the clipboard image is not ${w}x$h"
python3 - "$work/area.png" "$(cd "$(dirname "$0")" && pwd)" <<'PY' || fail "the clipboard image is not the pattern at (301, 251)"
import sys
sys.path.insert(0, sys.argv[2])
from png_pixels import read_png
width, height, rows = read_png(sys.argv[1])
wrong = 0
for y in range(height):
    for x in range(width):
        sx, sy = x + 201, y + 151  # screen (301, 251) is pattern (201, 151), one pixel per pixel
        if rows[y][x][:3] != ((sx * 7) % 256, (sy * 5) % 256, (sx + sy) % 256):
            wrong += 1
print("pattern mismatches", wrong)
sys.exit(1 if wrong else 0)
PY

# The hot key held down well past the overlay's first tries to take the keyboard (the hot key's
# own grab holds it until the key is let go): once it is, the overlay has the keyboard and the
# pointer, and Esc closes it.
xdotool keydown ctrl+alt+s
wait_for "selection overlay shown" 4
wait_for "the overlay could not grab"
xdotool keyup ctrl+alt+s
wait_for "overlay has the keyboard and the pointer" 4
xdotool key Escape
wait_for "selection cancelled" 3
wait_window_gone "$overlay_title" "the overlay to go"

# A picked window is captured on its own and styled: window-capture.sh checks it.
echo ok
