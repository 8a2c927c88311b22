#!/usr/bin/env bash
# Under LANG=C the program's windows are found by their names as a person types them (the
# legacy WM_NAME holds UTF-8, as _NET_WM_NAME does), and a hold on a card that starts choosing
# leaves nothing on stderr.
#   window-names.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../capture/lib.sh"
source "$here/../lib/shelf-cards.sh"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
export LANG=C LC_ALL=C LANGUAGE=zh_CN

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
close_status_menu 1
open_overlay 1
xdotool mousemove 300 300 mousedown 1 mousemove 400 380 mousemove 500 460 mouseup 1
wait_until "the capture on the clipboard" has_png
wait_shelf_down; shelf=$window

name="Vorquell · 顶部展示架"
xwininfo -name "$name" >"$work/xwininfo" 2>&1 || fail "xwininfo finds no window named '$name': $(cat "$work/xwininfo")"
xprop -id "$shelf" WM_NAME | grep -q 'UTF8_STRING' || fail "WM_NAME is not UTF-8: $(xprop -id "$shelf" WM_NAME)"

# A hold on the card starts choosing; the panel never takes the keyboard and is not asked to.
panel_origin
wait_until "the card laid out" cards_laid_out 1
card_centre 0
wait_shelf_takes_pointer $((cx - px)) $((cy - py))
xdotool mousemove "$cx" "$cy" mousedown 1
wait_for "selection 1"
xdotool mouseup 1
if grep -v '^vorquell\.' "$log" | grep -q 'requestActivate'; then
  fail "stderr has: $(grep requestActivate "$log")"
fi
echo "window-names: ok"
