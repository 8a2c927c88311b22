#!/usr/bin/env bash
# Scrolling capture in the real program, over a window of a tall page with fixed bars:
# Ctrl+Alt+L, a drag over the window, Space, and Return once the page has ended deliver one long
# PNG to the clipboard and the store that equals the page's full render, pixel for pixel; the
# same with the user's own wheel clicks mixed in; Esc (with any modifier) delivers nothing.
# Screenshots of the frame while paused and while scrolling are kept.
#   scroll-capture.sh <vorquell> <long-page> <folder for screenshots>
set -uo pipefail
bin="$1"; page_bin="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/program-log.sh"
store="$XDG_DATA_HOME/Vorquell/FilmShelf"
records() { grep -o '"id" *:' "$store/index.json" 2>/dev/null | wc -l; }
clip_sum() { xclip -selection clipboard -t image/png -o 2>/dev/null | md5sum; }

# The page: 480 x 400 at (100, 120), its full render in page.png.
"$page_bin" 100 120 480 400 "$work/page.png" >"$work/page.log" 2>&1 & ppid_=$!
wait_line "$work/page.log" ready
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# start_capture N: the N-th scrolling capture over the page's window, paused on its first frame.
start_capture() {
  xdotool mousemove 60 60
  xdotool key ctrl+alt+l
  wait_for "selection overlay shown" "$1"
  wait_for "overlay has the keyboard and the pointer" "$1"
  wait_for "overlay entry fade done" "$1"
  xdotool mousemove 100 120 mousedown 1
  xdotool mousemove 300 300
  xdotool mousemove 580 520
  xdotool mouseup 1
  wait_for "scrolling capture paused: first frame" "$1"
  # The window manager keeps Alt+Esc for itself; every other combination is the capture's.
  wait_for "scroll capture keys grabbed: " "$1"
  ! grep "held by another program" "$log" | grep -vq "key 53 with modifiers 0x800 " || fail "a key of the capture is held elsewhere"
}
# Back to the top of the page.
rewind() {
  xdotool mousemove 300 300
  xdotool click --repeat 40 --delay 5 4
  wait_until "the page back at its top" bash -c "tail -1 '$work/page.log' | grep -qx 'scrolled to 0'"
  xdotool mousemove 60 60
}
# same_as_page PNG: the PNG is the page's full render.
same_as_page() {
  python3 - "$1" "$work/page.png" "$here/../capture" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from png_pixels import read_png
w1, h1, got = read_png(sys.argv[1])
w2, h2, want = read_png(sys.argv[2])
if (w1, h1) != (w2, h2):
    print("size", (w1, h1), "expected", (w2, h2))
    sys.exit(1)
bad = [y for y in range(h1) if [p[:3] for p in got[y]] != [p[:3] for p in want[y]]]
print("rows that differ:", len(bad), bad[:10])
sys.exit(1 if bad else 0)
PY
}

# 1. Automatic scrolling to the end of the page, then Return. No wheel click reaches the desktop
# (the window manager would switch desktops).
desktop=$(xprop -root _NET_CURRENT_DESKTOP)
start_capture 1
scrot -o "$shots/scroll-frame-paused.png"
xdotool key space
wait_for "automatic scrolling started" 1
wait_for "frame 3 joined"
scrot -o "$shots/scroll-frame-running.png"
wait_for "scrolling capture paused: the content stopped moving" 1
xdotool key Return
wait_for "scrolling capture delivered" 1
wait_until "the long image on the clipboard" bash -c "xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png"
xclip -selection clipboard -t image/png -o >"$work/auto.png"
cp "$work/auto.png" "$shots/scroll-automatic.png"
same_as_page "$work/auto.png" || fail "the automatic long image is not the page"
[ "$(xprop -root _NET_CURRENT_DESKTOP)" = "$desktop" ] || fail "a wheel click reached the desktop"
wait_until "one record in the store" bash -c "[ \$(grep -o '\"id\" *:' '$store/index.json' 2>/dev/null | wc -l) -ge 1 ]"
newest=$(ls -t "$store"/*.png 2>/dev/null | head -1)
[ -n "$newest" ] || fail "no PNG in the store"
same_as_page "$newest" || fail "the stored long image is not the page"

# 2. The user's own wheel clicks between the automatic steps: still the page, once. Shift does
# not change what Space does.
rewind
start_capture 2
xdotool key shift+space
wait_for "automatic scrolling started" 2
for n in 2 3 4 5; do
  wait_for "frame $n joined" 2
  xdotool mousemove 300 300 click 5 mousemove 60 60
done
wait_for "scrolling capture paused: the content stopped moving" 2
xdotool key Return
wait_for "scrolling capture delivered" 2
xclip -selection clipboard -t image/png -o >"$work/wheel.png"
same_as_page "$work/wheel.png" || fail "the long image with the user's wheel is not the page"

# 3. Esc cancels, with Ctrl held too: nothing new on the clipboard or in the store.
rewind
before=$(clip_sum); stored=$(records)
start_capture 3
xdotool key space
wait_for "frame 2 joined" 3
xdotool key ctrl+Escape
wait_for "scrolling capture cancelled"
wait_for "scroll frame dismissed" 3
[ "$(clip_sum)" = "$before" ] || fail "a cancelled capture changed the clipboard"
[ "$(records)" = "$stored" ] || fail "a cancelled capture added a record"
echo ok
