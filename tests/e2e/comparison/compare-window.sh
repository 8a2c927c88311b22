#!/usr/bin/env bash
# The comparison window in the real program. Three full-screen captures on the shelf; two cards
# chosen (a hold, then Ctrl+click) and compared through the selection bar: the window shows both panes (screenshot kept); wheel
# steps over the left pane zoom both, the right about its own middle; a drag scrolls the left pane
# alone; an arrow dragged in the left pane is committed; Ctrl+C puts
# that pane with the arrow on the clipboard; Ctrl+Z takes the arrow away again; a note typed and
# clicked into the left pane shows its OK pill, and after Ctrl+Z and Ctrl+Shift+Z it is back
# without it.
#   compare-window.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
ink="E8362C"  # the first ink of the palette

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
near() {
    local a=$1 b=$2 i
    for i in 0 2 4; do
        local d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        [ "${d#-}" -le 40 ] || return 1
    done
}

# The newest layout line: each pane's image rectangle and each button's centre (window points).
layout_line() { grep "comparison layout" "$log" | tail -1; }
# The shelf's newest "shelf layout cards" or "shelf layout compare" line (panel points).
field() { layout_line | grep -o " $1=[0-9,-]*" | cut -d= -f2; }
window_origin() { eval "$(xdotool getwindowgeometry --shell "$comparison")"; win_x=$X; win_y=$Y; }
press_button() {
    wait_until "the '$1' button" field "$1"
    IFS=, read -r bx by <<<"$(field "$1")"
    window_origin
    xdotool mousemove $((win_x + bx)) $((win_y + by)) click 1
}

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
for n in 1 2 3; do
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key ctrl+alt+f
    wait_for "capture toast:" "$n"
done

# The shelf down with its three cards; a hold on the newest starts choosing, Ctrl+click adds the
# next, and the selection bar's compare zone opens the window.
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down; shelf=$window
wait_until "three cards laid out" cards_laid_out 3
compare_shot="$shots/comparison-chosen.png" compare_cards 0 1
import -window root "$shots/comparison-open.png"
line=$(layout_line)
grep -q " pane0=" <<<"$line" && grep -q " pane1=" <<<"$line" || fail "the window does not show two panes: $line"

# Three wheel steps beside the middle of the left pane zoom both panes alike; the left zooms
# about the pointer, the right about its own middle. Rectangles are x,y,w,h in window points.
pane_of() { grep -o " pane$1=[0-9,-]*" <<<"$2" | cut -d= -f2; }
centre_of() { IFS=, read -r x y w h <<<"$1"; echo $((x + w / 2)) $((y + h / 2)); }
IFS=, read -r px py pw ph <<<"$(field pane0)"
window_origin
right_before=$(field pane1)
read -r rcx rcy < <(centre_of "$right_before")
xdotool mousemove $((win_x + px + pw * 3 / 4)) $((win_y + py + ph * 3 / 4)) click --repeat 3 --delay 150 4
right_w=$(cut -d, -f3 <<<"$right_before")
zoomed_in() { [ "$(cut -d, -f3 <<<"$(field pane1)")" -ge $((right_w * 14 / 10)) ]; }
wait_until "the right pane to zoom with the left" zoomed_in
line=$(layout_line)
left=$(pane_of 0 "$line"); right=$(pane_of 1 "$line")
[ "$(cut -d, -f3 <<<"$left")" -eq "$(cut -d, -f3 <<<"$right")" ] || fail "the panes' magnifications differ: $left against $right"
read -r cx cy < <(centre_of "$right")
[ $(( (cx - rcx) * (cx - rcx) + (cy - rcy) * (cy - rcy) )) -le 9 ] \
    || fail "the right pane did not keep its middle: $right_before to $right"

# A drag in the left pane scrolls it alone.
IFS=, read -r lx ly lw lh <<<"$left"
x0=$((win_x + px + pw / 2)); y0=$((win_y + py + ph / 2))
xdotool mousemove "$x0" "$y0" mousedown 1 mousemove $((x0 - 50)) "$y0" mousemove $((x0 - 100)) "$y0" mouseup 1
panned() { [ "$(cut -d, -f1 <<<"$(field pane0)")" -le $((lx - 40)) ]; }
wait_until "the left pane to follow the drag" panned
[ "$(field pane1)" = "$right" ] || fail "the drag in the left pane moved the right one: $right to $(field pane1)"
import -window root "$shots/comparison-zoomed.png"
xdotool key ctrl+0

# The window opens on the cards' pictures; the captures themselves follow from their files, and
# only then does a pane take a shape.
wait_for "comparison images loaded"
import -window root "$shots/comparison-decoded.png"

# An arrow in the left pane.
press_button arrow
IFS=, read -r px py pw ph <<<"$(field pane0)"
window_origin
x0=$((win_x + px + pw / 4)); y0=$((win_y + py + ph / 4))
xdotool mousemove "$x0" "$y0" mousedown 1 mousemove $((x0 + pw / 3)) $((y0 + ph / 3)) mouseup 1
wait_for "comparison committed arrow in pane 0"
import -window root "$shots/comparison-arrow.png"

# Ctrl+C: the left pane with the arrow; its tip lies near the drag's end.
xdotool key ctrl+c
wait_for "comparison copied pane 0"
wait_until "the pane on the clipboard" clip_png "$work/arrow.png"
read -r cw ch < <(identify -format '%w %h' "$work/arrow.png")
tip_x=$(( (pw / 4 + pw / 3) * cw / pw - 4 )); tip_y=$(( (ph / 4 + ph / 3) * ch / ph - 4 ))
near "$(pixel "$work/arrow.png" "$tip_x" "$tip_y")" "$ink" || fail "no arrow ink at the tip in the copied pane"

# Ctrl+Z: the pane's pixels come back, on screen and on the clipboard.
xdotool key ctrl+z
wait_for "comparison badge Undid one step"
wait_until "the undone pane on the clipboard" bash -c "timeout 5 xclip -selection clipboard -t image/png -o >'$work/undone.png' 2>/dev/null && ! cmp -s '$work/undone.png' '$work/arrow.png'"
near "$(pixel "$work/undone.png" "$tip_x" "$tip_y")" "$ink" && fail "the arrow is still there after undo"
import -window root "$shots/comparison-undone.png"

# A note: typed, then clicked into the left pane, it is placed selected, its OK pill beneath it.
# Undone and redone, it comes back unselected: no pill. Shares of light pixels in the box where
# the note's text lies and in the box beneath it where its pill lies (the capture is dark there).
press_button note
wait_for "comparison badge Type, then click to place"
xdotool type "Hello"
IFS=, read -r px py pw ph <<<"$(field pane0)"
window_origin
nx=$((win_x + px + pw / 3)); ny=$((win_y + py + ph / 3))
xdotool mousemove "$nx" "$ny" click 1
wait_for "note stored"
light() {
    import -window root "$work/note.png"
    convert "$work/note.png" -crop "$3x$4+$1+$2" -colorspace gray -threshold 85% -format '%[fx:mean]' info:
}
text_shown() { awk -v m="$(light "$nx" "$ny" 70 40)" 'BEGIN { exit !(m > 0.02) }'; }
pill_shown() { awk -v m="$(light $((nx - 20)) $((ny + 42)) 110 36)" 'BEGIN { exit !(m > 0.05) }'; }
wait_until "the placed note's pill" pill_shown
xdotool key ctrl+z
wait_for "comparison badge Undid one step" 2
text_gone() { ! text_shown; }
wait_until "the note to go" text_gone
xdotool key ctrl+shift+z
wait_for "comparison badge Redid one step"
wait_until "the note to come back" text_shown
import -window root "$shots/comparison-note-redone.png"
pill_shown && fail "the redone note came back with its pill"
echo ok
