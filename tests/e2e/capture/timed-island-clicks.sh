#!/usr/bin/env bash
# Timed capture driven by clicks on the island, under a window manager: twice in a row, the
# second while the first one's toast is still on the island. Each click does what it says: 全屏
# and 10s switch the staging, 开始 starts the countdown, 取消 cancels it, 立即抓 takes the picture
# at once. The island stays above the staging window throughout.
#   timed-island-clicks.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

source "$here/lib.sh"
source "$here/../island/island-steps.sh"
records() { grep -o '"id" *:' "$XDG_DATA_HOME/Vorquell/FilmShelf/index.json" 2>/dev/null | wc -l; }

# The island logs where each control sits once it settles ("island button KIND.PAYLOAD at X,Y");
# kinds: 0 seconds (payload: the seconds), 5 区域, 6 全屏, 7 开始, 9 立即抓, 10 the countdown's 取消.
button_at() { grep -o "island button $1 at [0-9]*,[0-9]*" "$log" | tail -1 | awk '{ print $5 }' | tr , ' '; }
click_button() {
  local at
  settled_frame
  at=$(button_at "$1")
  [ -n "$at" ] || fail "the island shows no button $1"
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1
  xdotool mousemove 1600 900
}

remember_timed_region 3
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "status menu shown"
xdotool key Escape
xdotool mousemove 1600 900

# First: 全屏 and 10s by clicks, 开始, then 取消 during the countdown.
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 3 s"
wait_for "timed staging has the keyboard"
click_button 6.0
wait_for "timed staging mode: full"
click_button 0.10
wait_for "timed staging seconds: 10"
scrot -o "$shots/timed-island-staging.png"
click_button 7.0
wait_for "timed countdown started: 10 s full"
click_button 10.0
wait_for "timed countdown cancelled"
wait_for "timed capture toast:"

# Second, while the cancel toast is on the island: the staging opens as left, 区域 then 全屏
# again, 5s then 10s, 开始, and 立即抓 takes the whole display at once.
xdotool key ctrl+alt+t
wait_for "timed staging shown: full 10 s"
wait_for "timed staging has the keyboard" 2
click_button 5.0
wait_for "timed staging mode: region"
click_button 6.0
wait_for "timed staging mode: full" 2
click_button 0.5
wait_for "timed staging seconds: 5"
click_button 0.10
wait_for "timed staging seconds: 10" 2
click_button 7.0
wait_for "timed countdown started: 10 s full" 2
last_seconds=$(count "timed countdown: 1$")
click_button 9.0
wait_for "timed capture taken:"
[ "$(count "timed countdown: 1$")" = "$last_seconds" ] || fail "立即抓 waited for the countdown"
captured() { has_png && [ "$(records)" -ge 1 ]; }
poll captured || true  # the count below says what is missing
[ "$(records)" = 1 ] || fail "the store holds $(records) records, expected 1"
xclip -selection clipboard -t image/png -o >"$work/full.png"
python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); w,h=struct.unpack('>II',d[16:24]); sys.exit(0 if (w,h)==(1920,1080) else 1)" "$work/full.png" \
  || fail "the capture is not the whole 1920x1080 display"
# The island then offers the captured actions, not a bare toast.
wait_for "island button 2.0 at"
scrot -o "$shots/timed-island-captured-actions.png"
echo ok
