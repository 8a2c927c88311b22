#!/usr/bin/env bash
# The editor's drawing tools in the real program. A capture opened from its shelf card; annotate
# mode, the box tool and a drag with the mouse: the window shows
# the box where it was dragged and the clipboard's PNG holds it there; Ctrl+Z takes it away and
# Ctrl+Shift+Z brings it back; a rough circle drawn with the pen and held still snaps to a clean
# circle (screenshots kept); manual masking's button and a drag black out a rectangle, and a
# right click leaves masking; Return puts the PNG with the box, the circle and the mask on the
# clipboard.
#   canvas-tools.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/editor-window.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
ink="E8362C"  # the first ink of the palette

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
# pixel FILE X Y: the pixel's colour as RRGGBB.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
# near RRGGBB RRGGBB: every channel within 40.
near() {
    local a=$1 b=$2 i
    for i in 0 2 4; do
        local d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        [ "${d#-}" -le 40 ] || return 1
    done
}
expect_pixel() {  # expect_pixel FILE X Y RRGGBB WHAT
    local got; got=$(pixel "$1" "$2" "$3")
    near "$got" "$4" || fail "$5: $got at $2,$3 instead of $4"
}
expect_not_pixel() {
    local got; got=$(pixel "$1" "$2" "$3")
    near "$got" "$4" && fail "$5: $got at $2,$3"
    return 0
}

# A full-screen capture, opened in the editor with a double click on its new shelf card.
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
wait_until "the capture on the clipboard" clip_png "$work/capture.png"
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down; shelf=$window
eval "$(xdotool getwindowgeometry --shell "$shelf")"
wait_shelf_takes_pointer $((WIDTH / 2)) $((HEIGHT / 2))
double_click_card $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
wait_for "editor first frame"
# Drawing and the toolbar wait for the image itself, decoded after the first frame.
wait_for "editor image ready"
wait_window "$editor_title" "the editor window"; editor=$window
read -r cap_w cap_h < <(identify -format '%w %h' "$work/capture.png")

# Annotate mode, the box tool, and a drag from 30 % to 60 % of the image.
press_button annot
wait_for "editor badge Drag on the image to annotate"
press_button rect
image_rect
ax=$((cap_w * 3 / 10)); ay=$((cap_h * 3 / 10)); bx=$((cap_w * 6 / 10)); by=$((cap_h * 6 / 10)); my=$(((ay + by) / 2))
screen_of $ax $ay; from_x=$sx; from_y=$sy
screen_of $bx $by; to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "editor committed box 2"
screen_of $ax $my; edge_x=$sx; edge_y=$sy
screen_of $(((ax + bx) / 2)) $my; inside_x=$sx
wait_until "the box on the clipboard" clip_png "$work/boxed.png"
import -window root "$shots/canvas-box.png"
expect_pixel "$shots/canvas-box.png" $edge_x $edge_y $ink "the window's box edge"
expect_pixel "$work/boxed.png" $ax $my $ink "the copied box's left edge"
expect_pixel "$work/boxed.png" $bx $my $ink "the copied box's right edge"
expect_pixel "$work/boxed.png" $(((ax + bx) / 2)) $my "$(pixel "$work/capture.png" $(((ax + bx) / 2)) $my)" "inside the box"
expect_not_pixel "$work/capture.png" $ax $my $ink "the capture itself had the ink colour there"

# Ctrl+Z takes the box away, from the window and from the clipboard; Ctrl+Shift+Z brings it back.
copies=$(count "editor committed")
xdotool key ctrl+z
wait_for "editor badge Undid one step"
wait_until "the undone image on the clipboard" clip_png "$work/undone.png"
[ "$(compare -metric AE "$work/undone.png" "$work/capture.png" null: 2>&1)" = 0 ] || fail "undo left the box on the clipboard"
import -window root "$shots/canvas-undone.png"
expect_not_pixel "$shots/canvas-undone.png" $edge_x $edge_y $ink "the window still shows the box"
xdotool key ctrl+shift+z
wait_for "editor badge Redid one step"

# The pen: a rough circle held still snaps to a circle.
press_button pen
cx=$((cap_w * 3 / 4)); cy=$((cap_h * 2 / 5)); r=$((cap_h / 8))
circle=$(awk -v cx=$cx -v cy=$cy -v r=$r 'BEGIN { for (i = 0; i <= 48; i++) { t = 2 * 3.14159265 * i / 48; w = r * (1 + 0.04 * sin(5 * t)); printf "%d %d\n", cx + w * cos(t), cy + w * sin(t) } }')
first=1
while read -r px py; do
    screen_of $px $py
    if [ $first = 1 ]; then xdotool mousemove $sx $sy mousedown 1; first=0; else xdotool mousemove $sx $sy; fi
done <<<"$circle"
wait_for "pen stroke snapped: circle"
wait_for "editor badge Straightened into a Circle"
import -window root "$shots/canvas-pen-snapped.png"
xdotool mouseup 1
wait_for "editor committed pen 97"

# Return leaves annotate mode; then it copies the image with the box, the circle and the mask,
# and closes.
xdotool key Return
wait_for "editor badge Stopped annotating"

# Manual masking: its button, a drag over the lower part of the box's left edge (25 % to 35 %
# across, 50 % to 58 % down; the desktop is black, the edge is not), a right click on the image
# to leave.
press_button manual
wait_for "editor badge Drag on the image to mask"
mx0=$((cap_w / 4)); my0=$((cap_h / 2)); mx1=$((cap_w * 7 / 20)); my1=$((cap_h * 29 / 50)); masked_y=$((cap_h * 27 / 50))
screen_of $mx0 $my0; from_x=$sx; from_y=$sy
screen_of $mx1 $my1; to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "editor committed mask 2"
wait_until "the mask on the clipboard" clip_png "$work/masked.png"
expect_pixel "$work/boxed.png" $ax $masked_y $ink "the box's edge before the mask"
expect_pixel "$work/masked.png" $ax $masked_y 000000 "the copied mask over the box's edge"
expect_pixel "$work/masked.png" $ax $my $ink "the box under the mask's copy"
xdotool mousemove $inside_x $edge_y click 3
wait_for "editor badge Stopped masking"
clipboard_holds replaced
xdotool key Return
wait_for "editor copied"
wait_for "editor closed"
wait_until "the final PNG on the clipboard" clip_png "$work/final.png"
cp "$work/final.png" "$shots/canvas-final.png"
expect_pixel "$work/final.png" $ax $my $ink "the returned box's left edge"
expect_pixel "$work/final.png" $ax $masked_y 000000 "the returned mask"
# The clean circle crosses the row of the stroke's centre near its radius (the fitted radius
# differs from the drawn one by a few pixels).
ink_in_row() {
    local x
    for ((x = $2; x <= $3; x++)); do near "$(pixel "$1" $x $4)" $ink && return 0; done
    return 1
}
ink_in_row "$work/final.png" $((cx + r - 12)) $((cx + r + 12)) $cy || fail "no circle edge near $((cx + r)),$cy"

kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
