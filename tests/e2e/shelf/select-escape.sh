#!/usr/bin/env bash
# Select mode in the real program ends with Escape wherever the pointer is: a hold on a card
# starts choosing, the pointer goes down to the desktop, Escape leaves select mode (the shelf
# stays down) and the key is given back to the other programs.
#   select-escape.sh <vorquell>
set -uo pipefail
bin=$1
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
for n in 1 2; do
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key ctrl+alt+f
    wait_for "capture toast:" "$n"
done
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down; shelf=$window
wait_until "two cards laid out" cards_laid_out 2
panel_origin
card_centre 0
wait_shelf_takes_pointer $((cx - px)) $((cy - py))

xdotool mousemove "$cx" "$cy" mousedown 1
wait_for "selection 1"
xdotool mouseup 1
released=$(count "Escape released")
xdotool mousemove $((cx + 10)) $((cy + 150)) mousemove $((screen_w / 2)) $((screen_h * 2 / 3))
# Select mode keeps the shelf down, and Escape grabbed, with the pointer off it.
wait_shelf_down "the shelf to stay down in select mode"
[ "$(count "Escape released")" = "$released" ] || fail "Escape was given back while choosing"
xdotool key Escape
wait_for "select mode ended"
wait_for "Escape released" $((released + 1))
grep -q "shelf folds away" "$log" && fail "the first Escape folded the shelf away"
echo ok
