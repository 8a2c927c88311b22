#!/usr/bin/env bash
# The editor's keys as a person presses them, with the shelf down and a comparison that was open
# before. Three captures; two of them compared, with an arrow drawn in the comparison (so it has
# an undo step of its own); a double click on the third card opens the editor in its place. With
# a box drawn in the editor: Ctrl+Z takes the box away, Ctrl+Shift+Z brings it back, also while
# the pointer rests on the shelf; Ctrl+C puts the boxed image on the clipboard and Ctrl+S writes
# the same image into the screenshot folder; the comparison's arrow is never touched by them.
#   key-routing.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/editor-window.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/preferences.sh"
editor_title='^Vorquell$'
saved_folder=$work/Shots
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
ink="E8362C"  # the first ink of the palette

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
near() {
    local a=$1 b=$2 i
    for i in 0 2 4; do
        local d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        [ "${d#-}" -le 40 ] || return 1
    done
}
comparison_field() { grep "comparison layout" "$log" | tail -1 | grep -o " $1=[0-9,-]*" | cut -d= -f2; }
shelf_down() {
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    wait_until "three cards laid out" cards_laid_out 3
    panel_origin
}
saved_files() { find "$saved_folder" -name '*.png' 2>/dev/null | wc -l; }

# The screenshot folder chosen before the program starts.
prefer screenshotSaveFolder string "$saved_folder"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
for n in 1 2 3; do
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key ctrl+alt+f
    wait_for "capture toast:" "$n"
done
wait_until "the last capture on the clipboard" clip_png "$work/capture.png"

# The two older cards compared, and an arrow drawn in the comparison's left pane.
shelf_down
compare_cards 1 2
wait_until "the comparison's arrow button" comparison_field arrow
IFS=, read -r bx by <<<"$(comparison_field arrow)"
eval "$(xdotool getwindowgeometry --shell "$comparison")"
xdotool mousemove $((X + bx)) $((Y + by)) click 1
IFS=, read -r qx qy qw qh <<<"$(comparison_field pane0)"
x0=$((X + qx + qw / 4)); y0=$((Y + qy + qh / 4))
xdotool mousemove "$x0" "$y0" mousedown 1 mousemove $((x0 + qw / 3)) $((y0 + qh / 3)) mouseup 1
wait_for "comparison committed arrow in pane 0"
comparison_lines=$(grep -c "comparison badge\|comparison copied\|comparison saved" "$log")

# A double click on the newest card: the editor takes the comparison's place.
shelf_down
card_centre 0
wait_shelf_takes_pointer $((cx - px)) $((cy - py))
double_click_card "$cx" "$cy"
wait_for "editor first frame"
# Drawing and the toolbar wait for the image itself, decoded after the first frame.
wait_for "editor image ready"
wait_window "$editor_title" "the editor window"; editor=$window
wait_window_gone '^Vorquell · comparing' "the comparison to close"
wait_focus "$editor_title" "the keyboard in the editor"
read -r cap_w cap_h < <(identify -format '%w %h' "$work/capture.png")

# A box from 30 % to 60 % of the image.
press_button annot
press_button rect
image_rect
ax=$((cap_w * 3 / 10)); ay=$((cap_h * 3 / 10)); bx=$((cap_w * 6 / 10)); by=$((cap_h * 6 / 10)); my=$(((ay + by) / 2))
screen_of $ax $ay; from_x=$sx; from_y=$sy
screen_of $bx $by; to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "editor committed box 2"
wait_until "the box on the clipboard" clip_png "$work/boxed.png"
near "$(pixel "$work/boxed.png" $ax $my)" $ink || fail "no box edge in the copied image"

# Undo and redo, the pointer on the editor.
xdotool key ctrl+z
wait_for "editor badge Undid one step"
wait_until "the undone image on the clipboard" clip_png "$work/undone.png"
same_pixels "$work/undone.png" "$work/capture.png" || fail "Ctrl+Z left the box on the clipboard"
xdotool key ctrl+shift+z
wait_for "editor badge Redid one step"

# The same keys with the pointer resting on the shelf, which comes down over the editor.
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down "the shelf to come down over the editor"
wait_focus "$editor_title" "the keyboard still in the editor"
xdotool key ctrl+z
wait_for "editor badge Undid one step" 2
xdotool key ctrl+shift+z
wait_for "editor badge Redid one step" 2
import -window root "$shots/key-routing-shelf-down.png"

# Ctrl+C copies the boxed image; Ctrl+S writes the same image as a new file.
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
clipboard_holds replaced
copies=$(count "editor copied")
xdotool key ctrl+c
wait_for "editor copied" $((copies + 1))
wait_until "the copied PNG on the clipboard" clip_png "$work/copied.png"
same_pixels "$work/copied.png" "$work/boxed.png" || fail "Ctrl+C did not copy the boxed image"
[ "$(saved_files)" = 0 ] || fail "a file was saved before Ctrl+S"
xdotool key ctrl+s
wait_for "editor saved"
saved=$(grep "editor saved" "$log" | tail -1 | sed 's/.*editor saved //')
case "$saved" in "$saved_folder"/*.png) ;; *) fail "saved to $saved" ;; esac
[ "$(saved_files)" = 1 ] || fail "Ctrl+S wrote $(saved_files) files"
same_pixels "$saved" "$work/boxed.png" || fail "the saved file differs from the boxed image"
cp "$saved" "$shots/key-routing-saved.png"

# None of the editor's keys reached the comparison.
[ "$(grep -c "comparison badge\|comparison copied\|comparison saved" "$log")" = "$comparison_lines" ] \
    || fail "a key went to the comparison: $(grep "comparison badge\|comparison copied\|comparison saved" "$log" | tail -1)"

# Return leaves annotate mode; then Esc closes the window.
xdotool key Return
wait_for "editor badge Stopped annotating"
xdotool key Escape
wait_for "editor closed"
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
