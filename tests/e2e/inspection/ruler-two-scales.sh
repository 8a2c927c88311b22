#!/usr/bin/env bash
# The screen ruler in the real program on two monitors of different scales (the left one at 1,
# the right one at 2, by QT_SCREEN_SCALE_FACTORS), over a board of known colours on the left one
# (a white box at x 450 ... 649, y 300 ... 419 with a one-pixel black border):
#  - from the menu's "屏幕像素标尺" row, on the left monitor: a drag started and ended a few pixels
#    inside the box's corners snaps onto the edges of its white inside and copies that size;
#  - from Ctrl+Alt+M, on the right monitor: a drag of 200 x 120 device pixels (100 x 60 points
#    there) copies "200 × 120 px", the pixels of the monitor measured;
#  - Ctrl+C before a drag asks for one; Esc ends the ruler and copies nothing.
# Screenshots of both rulers are kept.
#   ruler-two-scales.sh <vorquell> <board> <folder for screenshots>
set -uo pipefail
bin="$1"; board="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
source "$here/../lib/clipboard.sh"

clip() { xclip -selection clipboard -o 2>/dev/null; }
keep_clipboard() {
  clipboard_holds 'kept'
  wait_until "the clipboard to hold our text" test "$(clip)" = kept
}
# The ruler's overlays hold the keyboard while they show: Ctrl+Alt+M pressed before the last of
# them has left the screen goes to them, not to the program's hot key. The server lets the grab
# go with its window.
ruler_title="Vorquell · (Screen Ruler|屏幕像素标尺)"
ruler_gone() { wait_window_gone "$ruler_title" "the last ruler's overlays to leave"; }
# The ruler waits, as a capture does, for the window manager to take the program's other windows
# (the menu) off the screen; one still there at the program's bound refuses the ruler, and says so.
_ruler_shown() {
  [ "$(count "capture failed:")" = 0 ] || fail "the ruler was refused: $(grep "capture failed:" "$log" | tail -1)"
  _logged "selection overlay shown" "$1"
}
# ruler_ready N: the ruler's overlay shown for the N-th time holds keyboard and pointer and has
# faded in.
ruler_ready() {
  wait_until "the ruler's overlay shown (x$1)" _ruler_shown "$1"
  wait_for "overlay has the keyboard and the pointer" "$1"
  wait_for "overlay entry fade done" "$1"
}

env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS "$board" >"$work/board.log" 2>&1 & bpid=$!
wait_line "$work/board.log" ready
QT_SCREEN_SCALE_FACTORS="VQ-0=1;VQ-1=2" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# The menu, as the program shows it at its start under its tray icon; its row: the tenth
# choosable row from the top ("屏幕像素标尺", after the four capture rows, the capture settings,
# the three recording rows and the colour picker).
keep_clipboard
wait_for "status menu shown" 1
wait_focus "$menu_title" "the menu to take the keyboard"
xdotool key Down Down Down Down Down Down Down Down Down Down Return
wait_for "status menu dismissed" 1
ruler_ready 1
wait_window "$ruler_title" "the ruler's overlay"
# From 4 pixels inside the top-left corner to 4 inside the bottom-right one, without Ctrl: both
# ends are drawn onto the box.
xdotool mousemove 300 200
xdotool mousemove 454 304 mousedown 1
xdotool mousemove 550 360
xdotool mousemove 645 415
wait_for "overlay painted" 1
scrot -o "$shots/ruler-snapped-left.png"
xdotool mouseup 1
wait_for "measurement copied:" 1
snapped=$(clip)
# The ends land on the white inside of the border, 451 ... 648 and 301 ... 418.
[ "$snapped" = "198 × 118 px" ] || fail "the snapped ruler copied '$snapped', not the box's inside '198 × 118 px'"

# The hot key on the right monitor: 200 x 120 device pixels are 100 x 60 of its points.
keep_clipboard
xdotool mousemove 2400 600
ruler_gone
xdotool key ctrl+alt+m
ruler_ready 2
xdotool mousemove 1800 200 keydown ctrl mousedown 1
xdotool mousemove 1900 260
xdotool mousemove 2000 320
wait_until "the right overlay to paint the drag" grep -q "overlay painted W 200 px · H 120 px" "$log"
scrot -o "$shots/ruler-scale-2.png"
xdotool mouseup 1 keyup ctrl
wait_for "measurement copied:" 2
[ "$(clip)" = "200 × 120 px" ] || fail "the ruler at scale 2 copied '$(clip)', not '200 × 120 px'"

# Ctrl+C before anything is measured asks for a drag and copies nothing; Esc ends the ruler.
keep_clipboard
ruler_gone
xdotool key ctrl+alt+m
ruler_ready 3
xdotool key ctrl+c
wait_for "nothing measured to copy" 1
scrot -o "$shots/ruler-copy-before-measuring.png"
xdotool key Escape
wait_for "selection cancelled" 1
wait_window_gone "$ruler_title" "the ruler's overlay to go"
[ "$(clip)" = kept ] || fail "Esc on the ruler changed the clipboard to '$(clip)'"
echo ok
