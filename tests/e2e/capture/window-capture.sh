#!/usr/bin/env bash
# Window capture in the real program: Ctrl+Alt+S, Space and a click on a managed window put a PNG
# of that window on the clipboard: its whole frame with cut corners and a soft shadow on a clear
# canvas 28 pixels larger on every side; with Alt held, the frame alone without a shadow. Run with
# and without a compositor (the window's own pixmap, else the frozen screen). The PNG is kept.
#   window-capture.sh <vorquell> <probe> <folder for screenshots> <name>
set -uo pipefail
bin="$1"; probe="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3"); name="$4"
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

source "$here/lib.sh"
pick_window() {  # n: overlays shown before; modifier: empty or alt
  clipboard_holds ''
  open_overlay "$1"
  xdotool key space
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  if [ -n "$2" ]; then xdotool keydown "$2" click 1 keyup "$2"; else xdotool click 1; fi
  wait_for "capture toast:" "$1"
  xclip -selection clipboard -t image/png -o >"$work/window.png" 2>/dev/null || fail "no PNG on the clipboard"
}

"$probe" pattern 500 300 300 200 managed >"$work/window.log" 2>&1 & wpid=$!
wait_line "$work/window.log" ready
wait_window '^vq window$' "the test window"; win=$window
# The window manager sets the frame extents once it has framed (and placed) the window.
framed() { extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g'); [ -n "$extents" ]; }
wait_until "the test window's frame extents" framed
eval "$(xdotool getwindowgeometry --shell "$win")"
read -r left right top bottom <<<"$extents"
fw=$((WIDTH + left + right)); fh=$((HEIGHT + top + bottom))

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

pick_window 1 ""
cp "$work/window.png" "$shots/window-capture-$name.png"
python3 "$here/check_window_png.py" "$work/window.png" "$fw" "$fh" "$left" "$top" "$WIDTH" "$HEIGHT" \
  || fail "the window PNG is not the styled window"
grep -q "read from its own pixels\|cut from the frozen picture" "$log" || fail "no word on where the pixels came from"
grep -m1 -o "window [0-9]* \(read from its own pixels\|cut from the frozen picture\)" "$log"

# Alt: no shadow, the frame's size.
pick_window 2 alt
python3 - "$work/window.png" "$fw" "$fh" <<PY || fail "the Alt-click capture is not the bare frame"
import sys
sys.path.insert(0, "$here")
from png_pixels import read_png
w, h, rows = read_png(sys.argv[1])
ok = (w, h) == (int(sys.argv[2]), int(sys.argv[3])) and rows[0][0][3] == 0 and rows[h // 2][w // 2][3] == 255
print("bare frame", w, h, rows[0][0], "ok" if ok else "wrong")
sys.exit(0 if ok else 1)
PY

# Covered: another program's window over the test window's lower right. The capture still holds
# the test window's own pixels there, not the window above it (without a compositor the window is
# given a pixmap for the read and paints its hidden part into it).
"$probe" pattern $((X + WIDTH - 120)) $((Y + HEIGHT - 80)) 200 150 >"$work/cover.log" 2>&1 & cpid=$!
wait_line "$work/cover.log" ready
pick_window 3 ""
cp "$work/window.png" "$shots/window-capture-covered-$name.png"
python3 "$here/check_window_png.py" "$work/window.png" "$fw" "$fh" "$left" "$top" "$WIDTH" "$HEIGHT" \
  || fail "the covered window's PNG holds the window above it (see $shots/window-capture-covered-$name.png)"
if [ "$name" = plain ]; then
  grep -q "covered window [0-9]* painted its hidden part" "$log" || fail "the covered window was not read on its own"
fi
echo ok
