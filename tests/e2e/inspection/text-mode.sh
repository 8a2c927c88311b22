#!/usr/bin/env bash
# The editor's text mode in the real program, on a capture of a board with one English and one
# Chinese line of known text: Ctrl+Alt+F, the capture opened from its shelf card, the text mode;
# once the lines are recognised, a drag over each line selects it (the selection bar shows) and
# Ctrl+C copies exactly the text drawn. A screenshot of the selection bar is kept. The editor
# loads text recognition only once the text mode is used.
#   text-mode.sh <vorquell> <text board> <folder for screenshots>
set -uo pipefail
bin="$1"; board="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/editor-window.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
clip() { xclip -selection clipboard -o 2>/dev/null; }

"$board" >"$work/board.log" 2>&1 & bpid=$!
wait_line "$work/board.log" ready
mapfile -t lines < <(grep '^line ' "$work/board.log")
[ "${#lines[@]}" = 2 ] || fail "the board did not report its two lines"
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# The whole screen, which the board covers, so image pixels are screen pixels.
xdotool mousemove $((screen_w / 2)) $((screen_h - 20))
xdotool key ctrl+alt+f
wait_for "capture toast:"
# The board stays above every managed window: it goes once its pixels are captured.
kill $bpid; wait $bpid 2>/dev/null; bpid=""
open_from_card 1
# An editor that reads no text loads no recognition: the library comes with the text mode.
! grep -q 'libtesseract' "/proc/$pid/maps" || fail "the editor loaded text recognition as it opened"
press_button text
wait_for "editor recognised"
[ "$(grep "editor recognised" "$log" | tail -1 | grep -o 'recognised [0-9]*')" != "recognised 0" ] || fail "no text recognised"

n=0
for entry in "${lines[@]}"; do
  read -r _ x y w h text <<<"$entry"
  n=$((n + 1))
  image_rect
  screen_of $((x - 12)) $((y + h / 4)); from_x=$sx; from_y=$sy
  screen_of $((x + w + 12)) $((y + 3 * h / 4)); to_x=$sx; to_y=$sy
  xdotool mousemove $from_x $from_y mousedown 1
  xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
  wait_for "editor text selected 1 lines" $n
  wait_for "text selection bar at" $n
  [ $n = 1 ] && scrot -o "$shots/text-selection-bar.png"
  clipboard_holds replaced
  xdotool key ctrl+c
  wait_for "editor copied text" $n
  wait_until "the copied line" bash -c "[ \"\$(xclip -selection clipboard -o 2>/dev/null)\" != replaced ]"
  # Recognition may set spaces between Chinese characters; the drawn text has none.
  got=$(clip); want=$text
  if [ $n = 2 ]; then got=${got// /}; want=${want// /}; fi
  [ "$got" = "$want" ] || fail "line $n copied as '$(clip)' instead of '$text'"
done
echo ok
