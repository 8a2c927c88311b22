#!/usr/bin/env bash
# The screen colour picker and the screen ruler in the real program, from their hot keys, over a
# board of known colours (orange left half, blue right half, a white box at x 450 ... 649,
# y 300 ... 419):
#  - Ctrl+Alt+C, a click on orange: the clipboard holds "#FF8000"; the bottom-right pixel of the
#    screen can be picked too (blue);
#  - Esc and a right click cancel and leave the clipboard as it was;
#  - Ctrl+Alt+M, a drag from the box's top-left to its bottom-right corner: "200 × 120 px".
#   screen-tools.sh <vorquell> <board> <folder for screenshots>
set -uo pipefail
bin="$1"; board="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"

clip() { xclip -selection clipboard -o 2>/dev/null; }
"$board" >"$work/board.log" 2>&1 & bpid=$!
wait_line "$work/board.log" ready
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# The picker's and the ruler's windows hold the keyboard while they show: a hot key pressed
# before the last of them has left the screen goes to them, not to the program's hot keys. The
# server lets a grab go with its window, so the next tool waits for them to be gone.
tools_title='Vorquell · (Screen colour picker|屏幕吸色|Screen Ruler|屏幕像素标尺)'
# open_picker N: Ctrl+Alt+C for the N-th time; returns once the picker holds keyboard and pointer.
open_picker() {
  wait_window_gone "$tools_title" "the last tool's windows to leave"
  xdotool key ctrl+alt+c
  wait_for "colour picker shown" "$1"
  wait_for "colour picker has the keyboard and the pointer" "$1"
}

# A click on orange copies its HEX text; the loupe is looked at.
xdotool mousemove 200 500
open_picker 1
xdotool mousemove 210 510
scrot -o "$shots/colour-picker-loupe.png"
xdotool click 1
wait_for "colour picked" 1
[ "$(clip)" = "#FF8000" ] || fail "the clipboard holds '$(clip)', not #FF8000"

# Esc and a right click copy nothing.
clipboard_holds 'kept'
wait_until "the clipboard to hold our text" test "$(clip)" = kept
open_picker 2
xdotool key Escape
wait_for "colour picking cancelled" 1
open_picker 3
xdotool click 3
wait_for "colour picking cancelled" 2
[ "$(clip)" = "kept" ] || fail "a cancelled pick changed the clipboard to '$(clip)'"

# The last pixel of the screen, bottom right, is blue.
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
xdotool mousemove $((sw - 1)) $((sh - 1))
open_picker 4
xdotool mousemove $((sw - 1)) $((sh - 1)) click 1
wait_for "colour picked" 2
[ "$(clip)" = "#3478F6" ] || fail "the bottom-right pixel picked '$(clip)', not #3478F6"

# The ruler: a drag over the box, Ctrl held so the ends land where they are put, copies its size.
xdotool mousemove 300 200
wait_window_gone "$tools_title" "the picker's windows to leave"
xdotool key ctrl+alt+m
wait_for "selection overlay shown" 1
wait_for "overlay has the keyboard and the pointer" 1
wait_for "overlay entry fade done" 1
xdotool mousemove 450 300 keydown ctrl mousedown 1
xdotool mousemove 550 360
xdotool mousemove 650 420
wait_for "overlay painted" 1
scrot -o "$shots/screen-ruler-drag.png"
xdotool mouseup 1 keyup ctrl
wait_for "measurement copied:" 1
[ "$(clip)" = "200 × 120 px" ] || fail "the ruler copied '$(clip)', not '200 × 120 px'"
echo ok
