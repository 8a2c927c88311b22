#!/usr/bin/env bash
# The island of the real program (vorquell --show-island STATE) under a window manager:
# - a symbol toast lets a click through to the window below it (a band across the top of the
#   screen, under the island);
# - a click on a copied-colour toast cycles the colour's format: the program logs it, the
#   clipboard holds the new text and the window below sees no click;
# - screenshots cropped to the island are kept in the given folder.
#   check-island.sh <vorquell> <click target> <folder for screenshots>
set -uo pipefail
bin="$1"; target="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
events="$work/xev.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

source "$(dirname "$0")/island-steps.sh"
presses() { grep -c '^press' "$events" 2>/dev/null || true; }
pressed_since() { [ "$(presses)" -gt "$1" ]; }

# The window below, shown before the island, which then stacks above it.
"$target" >"$events" 2>&1 & below=$!
wait_until "the window below" grep -q '^ready' "$events"

# Shows one state, waits for the island's window and sets X Y WIDTH HEIGHT to its frame.
show() {
  local state="$1"
  [ -n "${pid:-}" ] && { kill "$pid"; wait "$pid" 2>/dev/null; }
  : >"$log"
  "$bin" --show-island "$state" >"$log" 2>&1 & pid=$!
  wait_until "'island showing $state'" logged "island showing \"?$state"
  wait_until "the island's window" has_island
  settled_frame
  echo "island ($state) at $X,$Y ${WIDTH}x$HEIGHT"
  [ "$WIDTH" -gt 40 ] && [ "$HEIGHT" -gt 20 ] || fail "the island is too small"
  # Top centre of the 1920-wide screen.
  local centre=$((X + WIDTH / 2))
  [ "$centre" -ge 950 ] && [ "$centre" -le 970 ] || fail "the island is not centred (middle at $centre)"
  [ "$Y" -le 40 ] || fail "the island is not at the top (y $Y)"
  scrot -o -a "$X,$Y,$WIDTH,$HEIGHT" "$shots/island-$state.png" || fail "no screenshot"
}

# A symbol toast: the click lands on the window below.
show toast
before=$(presses)
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
wait_until "the click on the window below the toast" pressed_since "$before"

# A copied colour: the click belongs to the island, which copies the colour as RGB.
show copied-color
before=$(presses)
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool click 1
wait_until "the colour copied in its next format" logged 'colour copied as "rgb\(52, 120, 246\)"'
text=$(xclip -o -selection clipboard 2>/dev/null)
[ "$text" = "rgb(52, 120, 246)" ] || fail "the clipboard holds '$text'"
[ "$(presses)" -eq "$before" ] || fail "the click went through the copied-colour toast"
settled_frame
scrot -o -a "$X,$Y,$WIDTH,$HEIGHT" "$shots/island-copied-color-rgb.png" || fail "no screenshot"

kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "island toasts: ok"
