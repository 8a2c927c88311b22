#!/usr/bin/env bash
# The editor's options menu in the real program, reached from its toolbar button. A capture
# opened from its shelf card gets a manual mask (Ctrl+C copies it); "Restore original" from the menu puts the
# unmasked capture on the clipboard; "Light card" puts the card image there (larger than the
# capture, the capture inside it); "Save As…" opens its dialog above the editor, wholly on the
# screen; screenshots kept.
#   options-menu.sh <vorquell> <folder for screenshots>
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
save_title='^(Save As|另存为)'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
differs_from() { clip_png "$work/now.png" && ! same_pixels "$work/now.png" "$1"; }
clip_same_as() { clip_png "$work/now.png" && same_pixels "$work/now.png" "$1"; }
# open_options_row N: the options button opens the menu; N presses of Down and Return pick row N.
open_options_row() {
    # A menu opens without laying the toolbar out again: no press_button here.
    local rect; rect=$(layout_line | grep -o " options=[0-9,-]*" | cut -d= -f2)
    [ -n "$rect" ] || fail "no options button in: $(layout_line)"
    IFS=, read -r bx by bw bh <<<"$rect"
    window_origin
    xdotool mousemove $((win_x + bx + bw / 2)) $((win_y + by + bh / 2)) click 1
    wait_window "$menu_title" "the options menu"; local menu=$window
    import -window root "$shots/options-menu.png"
    local i
    for ((i = 0; i < $1; i++)); do xdotool key Down; done
    xdotool key Return
    wait_window_gone "$menu_title" "the options menu to close"
}

# A light desktop, so that a black mask changes the picture.
xsetroot -solid '#e8eef4'
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
wait_until "the capture on the clipboard" clip_png "$work/capture.png"
open_from_card 1
read -r cap_w cap_h < <(identify -format '%w %h' "$work/capture.png")

# A manual mask dragged over the middle of the image: the clipboard changes.
press_button manual
image_rect
screen_of $((cap_w * 3 / 10)) $((cap_h * 3 / 10)); from_x=$sx; from_y=$sy
screen_of $((cap_w * 6 / 10)) $((cap_h * 6 / 10)); to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "editor committed"
xdotool key ctrl+c
wait_until "the masked image on the clipboard" differs_from "$work/capture.png"
cp "$work/now.png" "$work/masked.png"
import -window root "$shots/options-masked.png"

# Restore original, the third row: the unmasked capture, pixel for pixel.
open_options_row 3
wait_for "editor badge"
wait_until "the unmasked capture on the clipboard" clip_same_as "$work/capture.png"
import -window root "$shots/options-restored.png"

# Light card, the first row: a larger image framing the capture.
open_options_row 1
wait_for "editor copied a card"
wait_until "the card on the clipboard" differs_from "$work/capture.png"
cp "$work/now.png" "$shots/options-card.png"
read -r card_w card_h < <(identify -format '%w %h' "$work/now.png")
[ "$card_w" -gt "$cap_w" ] && [ "$card_h" -gt "$cap_h" ] || fail "the card is ${card_w}x$card_h, the capture ${cap_w}x$cap_h"
import -window root "$shots/options-card-shown.png"

# Save As, the last row: its dialog lies wholly on the screen, above the editor and its toolbar.
open_options_row 4
wait_for "save dialog opened"
wait_window "$save_title" "the Save As dialog"; dialog=$window
wait_focus "$save_title" "the Save As dialog to take the keyboard"
import -window root "$shots/options-save-as.png"
eval "$(xdotool getwindowgeometry --shell "$dialog")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_w" ] && [ $((Y + HEIGHT)) -le "$screen_h" ] \
    || fail "the dialog at ${X},${Y} ${WIDTH}x$HEIGHT leaves the screen"
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | while read -r id; do echo $((id)); done)
dialog_at=$(grep -nx "$dialog" <<<"$stacking" | cut -d: -f1)
editor_at=$(grep -nx "$editor" <<<"$stacking" | cut -d: -f1)
[ -n "$dialog_at" ] && [ -n "$editor_at" ] && [ "$dialog_at" -gt "$editor_at" ] \
    || fail "the dialog ($dialog_at) is not above the editor ($editor_at) in: $(tr '\n' ' ' <<<"$stacking")"
xdotool key Escape
wait_window_gone "$save_title" "the Save As dialog to close"

xdotool key Escape
wait_for "editor closed"
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
