#!/usr/bin/env bash
# Quitting while the editor reads text. A full-screen capture of a page of text, opened from its
# shelf card; the text mode (or smart redaction) starts reading it, and the program is told to
# quit at once: by SIGTERM, as a session ends it (or by the tray menu's Quit). The quit does not
# wait for the page: the read stops where it is, says so, and the program ends (status 0) with
# the page read only in part: no result reaches the editor.
#   quit-while-reading.sh <vorquell> <text|redact> <signal|menu>
set -uo pipefail
bin=$1; mode=$2; how=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$here/../lib/program-log.sh"
source "$here/../lib/editor-window.sh"
source "$here/../app/tray-icon.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

# A page of forty lines with numbers in them (for smart redaction): seconds of reading.
args=()
for ((i = 0; i < 40; i++)); do
  args+=(-annotate "+40+$((40 + i * 24))" "Line $i: order 3141$i shipped to room $((300 + i)), call 138 0013 80$i")
done
convert -size 1800x1000 xc:white -fill black -pointsize 20 "${args[@]}" "$work/page.png" || fail "no page image"
display -geometry +0+0 -title "page" "$work/page.png" & viewer=$!
wait_window "^page" "the page window"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
# A first start under a tray offers the menu by itself.
close_status_menu 1
wait_tray_icon
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
kill "$viewer"; wait "$viewer" 2>/dev/null; viewer=""
open_from_card 1
press_button "$mode"
# The read has begun once its first engine is there.
wait_for "text recognition: engine for the layout"
if [ "$how" = signal ]; then
  kill -TERM "$pid"
else
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for "status menu shown" 2
  wait_focus "$menu_title" "the status menu to take the keyboard"
  # The last row.
  xdotool key Up Return
fi
_program_ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until "the program to end" _program_ended
wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "the program ended with status $status"
after_quit=$(sed -n '/terminated/,$p' "$log")
[ -n "$after_quit" ] || fail "the program did not go through its quit"
grep -q "editor recognised\|smart redaction finished" <<<"$(sed -n '1,/terminated/p' "$log")" &&
  fail "the page was read whole before the quit came: too little text for this machine"
grep -q "text recognition stopped: the program quits" <<<"$after_quit" || fail "the read did not stop at the quit"
if grep -E "editor recognised|smart redaction finished|text lines selectable|all areas read" <<<"$after_quit"; then
  fail "the read went on after the quit"
fi
echo ok
