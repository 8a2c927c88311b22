#!/usr/bin/env bash
# Esc cancels a scrolling capture at each of its stages in the real program, and the island never
# stays behind: before the area (the overlay only: the island never shows), once the area is
# chosen (paused on the first frame) and while it scrolls, and the island's own cancel; after each
# the island's word that it was cancelled goes, and its window is unmapped.
#   cancel-island.sh <vorquell> <long-page>
set -uo pipefail
bin="$1"; page_bin="$2"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/program-log.sh"
island_title='Vorquell · (Island|灵动岛)'
# The island's window, mapped or not (xdotool finds only what it names).
island_id() { xdotool search --name "$island_title" 2>/dev/null | head -n1; }
island_mapped() { local id; id=$(island_id); [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; }
island_unmapped() { ! island_mapped; }
# The island's last move has ended: its controls stand where it said.
island_settled() { [[ $(grep -E "island (moving|settled at)" "$log" | tail -n1) == *"settled at "* ]]; }

"$page_bin" 100 120 480 400 "$work/page.png" >"$work/page.log" 2>&1 & ppid_=$!
wait_line "$work/page.log" ready
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# open_chooser: Ctrl+Alt+L opens the long-shot overlay; returns once it has the keyboard.
open_chooser() {
  local n=$(($(count "overlay entry fade done") + 1))
  xdotool mousemove 60 60
  xdotool key ctrl+alt+l
  wait_for "overlay entry fade done" "$n"
}
# choose_area: a drag over the page's window; returns once the capture holds its keys, paused.
choose_area() {
  local n=$(($(count "scroll capture keys grabbed: ") + 1))
  xdotool mousemove 100 120 mousedown 1
  xdotool mousemove 300 300
  xdotool mousemove 580 520
  xdotool mouseup 1
  wait_for "scrolling capture paused: first frame" "$n"
  wait_for "scroll capture keys grabbed: " "$n"
  wait_until "the island showing the capture" island_mapped
}
# cancel_with WHAT COMMAND...: the command cancels the capture; it says so, and the island,
# having said so too, hides and its window is unmapped.
cancel_with() {
  local what="$1" cancels hides
  shift
  cancels=$(($(count "scrolling capture cancelled") + 1)); hides=$(($(count "island hidden") + 1))
  "$@"
  wait_for "scrolling capture cancelled" "$cancels"
  wait_for "island hidden" "$hides"
  wait_until "the island's window unmapped after the cancel $what" island_unmapped
}
rewind() {
  xdotool mousemove 300 300
  xdotool click --repeat 40 --delay 5 4
  wait_until "the page back at its top" bash -c "tail -1 '$work/page.log' | grep -qx 'scrolled to 0'"
}
# 1. Before the area: the overlay goes and the island never showed.
open_chooser
xdotool key Escape
wait_for "selection cancelled"
island_unmapped || fail "the island shows after a cancelled overlay"
[ "$(count 'scrolling capture cancelled')" = 0 ] || fail "a capture was cancelled that never began"

# 2. After the area, paused on its first frame.
open_chooser
choose_area
cancel_with "on the first frame" xdotool key Escape

# 3. While it scrolls.
open_chooser
choose_area
n=$(($(count "frame 2 joined") + 1))
xdotool key space
wait_for "frame 2 joined" "$n"
cancel_with "while scrolling" xdotool key Escape
rewind

# 4. The island's own cancel, the pointer left on the island as the word shows there.
open_chooser
choose_area
wait_until "the island settled" island_settled
at=$(grep -o 'island button 23\.0 at [0-9]*,[0-9]*' "$log" | tail -1 | awk '{print $5}')
[ -n "$at" ] || fail "the island did not say where its cancel is"
cancel_with "from the island" xdotool mousemove "${at%,*}" "${at#*,}" click 1

# 5. A new capture right after a cancel: its island shows, and goes after its own cancel.
open_chooser
choose_area
xdotool key Escape
wait_for "scrolling capture cancelled" 4
open_chooser
choose_area
cancel_with "of a capture begun right after one" xdotool key Escape
echo ok
