#!/usr/bin/env bash
# The real program's shaped windows over a grey window, with or without a compositor: the status
# menu (at launch), the capture toast (a full-screen capture) and the badge of a timed countdown.
# Without a compositor a clear pixel that a window's shape keeps shows black, so no window may
# have dark pixels along its edges, and the menu's rounded corners show the grey beneath.
# Screenshots of each window are kept in the given folder.
#   shaped-windows.sh <vorquell> <grey window> <folder for screenshots> with|without [name prefix]
set -uo pipefail
bin="$1"; grey_window="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3"); mode="$4"; prefix="${5:-}"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../capture/lib.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
# The capture toast shows for under three seconds, less than finding it and taking screenshots
# until one shows it drawn may take on a loaded machine.
export VORQUELL_TEST_TOAST_SECONDS=600

# A 10-second timed capture of a remembered region: its badge shows long enough to be looked at.
remember_timed_region 10

"$grey_window" full >"$work/grey.log" 2>&1 & grey=$!
wait_line "$work/grey.log" ready

# Pixels in the band 3 pixels deep along the inside of a window's rectangle (X Y W H) whose
# channels add up to less than LIMIT, in the screenshot just taken.
edge_dark_pixels() {
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -depth 8 txt:- 2>/dev/null \
    | awk -v w="$3" -v h="$4" -v limit="$5" -F'[,:() ]+' '
        /^[0-9]/ { x = $1; y = $2; r = $3; g = $4; b = $5
                   if ((x < 3 || y < 3 || x >= w - 3 || y >= h - 3) && r + g + b < limit) n++ }
        END { print n + 0 }'
}
# The pixel at X Y of the screenshot just taken, as "R G B".
pixel() {
  convert "$work/screen.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null \
    | sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# Whether the screenshot's pixel at X Y is drawn LOOK: light (a light window's body) or dark.
drawn() {
  local sum
  sum=$(pixel "$1" "$2" | awk '{ print $1 + $2 + $3 }')
  [ -n "$sum" ] || return 1
  if [ "$3" = light ]; then [ "$sum" -gt 600 ]; else [ "$sum" -lt 150 ]; fi
}
# A screenshot now shows the pixel at PX PY drawn LOOK.
drawn_now() { import -window root "$work/screen.png" || fail "no screenshot"; drawn "$@"; }
# Takes screenshots until one shows the window drawn (its pixel at PX PY is LOOK), keeps the
# window's part as NAME and checks its edges (X Y W H) against LIMIT.
check_window() {
  local name="$1" x="$2" y="$3" w="$4" h="$5" limit="$6" px="$7" py="$8" look="$9"
  wait_until "the $name drawn" drawn_now "$px" "$py" "$look"
  convert "$work/screen.png" -crop "$((w + 24))x$((h + 24))+$((x - 12))+$((y - 12))" +repage \
    "$shots/${prefix}$name-$mode-compositor.png"
  local dark; dark=$(edge_dark_pixels "$x" "$y" "$w" "$h" "$limit")
  echo "$name ($mode compositor) at $x,$y ${w}x$h: $dark dark edge pixels"
  [ "$dark" = 0 ] || fail "$name: $dark dark pixels along its edges"
}

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
if [ "$mode" = with ]; then wait_for "compositor running"; else wait_for "compositor not running"; fi

# Sets X Y WIDTH HEIGHT to the visible window whose name matches, once there is one.
window_geometry() {
  wait_window "$1"
  eval "$(xdotool getwindowgeometry --shell "$window")"
}

# The status menu, light, over the grey.
wait_for "status menu shown"
window_geometry 'Vorquell · (Menu|菜单)'
if [ "$mode" = with ]; then
  # The translucent panel holds the menu's shadow around it (16 points at the sides, 10 above,
  # 22 below): the menu's own edges are inside.
  X=$((X + 16)); Y=$((Y + 10)); WIDTH=$((WIDTH - 32)); HEIGHT=$((HEIGHT - 32))
fi
# Its body below the last row tells that it is drawn.
check_window menu "$X" "$Y" "$WIDTH" "$HEIGHT" 300 $((X + WIDTH / 2)) $((Y + HEIGHT - 5)) light
if [ "$mode" = without ]; then
  corner=$(pixel "$X" "$Y")
  [ "$corner" = "122 138 153" ] || fail "the menu's corner is not the grey beneath ($corner)"
fi
close_status_menu 1

# The capture toast of a full-screen capture: dark, so a black pixel is darker still.
xdotool mousemove 960 540
xdotool key ctrl+alt+f
wait_for "capture toast:"
window_geometry 'Vorquell · (Capture notice|截图提示)'
check_window toast "$X" "$Y" "$WIDTH" "$HEIGHT" 70 $((X + 5)) $((Y + HEIGHT / 2)) dark

# The badge of a timed countdown (a 48 × 24 window of its own).
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 10 s"
wait_for "timed staging has the keyboard"
xdotool key Return
wait_for "timed countdown started: 10 s region"
has_badge() { badge=$(xwininfo -root -tree | grep -oE ' 48x24\+[0-9]+\+[0-9]+' | head -n1); [ -n "$badge" ]; }
wait_until "the badge window" has_badge
read -r bx by <<<"$(echo "$badge" | sed 's/ 48x24+\([0-9]*\)+\([0-9]*\)/\1 \2/')"
wait_for "timed countdown: 9"
check_window badge "$bx" "$by" 48 24 300 $((bx + 30)) $((by + 3)) light

kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "shaped windows ($mode compositor): ok"
