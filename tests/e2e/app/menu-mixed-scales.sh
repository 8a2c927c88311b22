#!/usr/bin/env bash
# The status menu on two monitors of different scales (QT_SCREEN_SCALE_FACTORS), the tray on the
# left one: at launch it hangs under the tray icon, not at its fallback place, and a click on the
# icon opens it there again. Once with the tray's monitor at scale 2 beside a scale-1 one, once
# at scale 1 beside a scale-2 one.
#   menu-mixed-scales.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2/menu-mixed-scales")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../lib/program-log.sh"
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

docked() { geometry=$(tray_icon_geometry vorquell); [ -n "$geometry" ]; }
icon_gone() { [ -z "$(tray_icon_geometry vorquell)" ]; }
# The shown menu hangs under the icon: its top below the icon, the icon's middle within its width.
check_menu_under_icon() {  # what
  wait_window "$menu_title" "the menu window ($1)"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "$1: menu at $X,$Y ${WIDTH}x$HEIGHT, icon at $ix,$iy ${iw}x$ih"
  [ "$Y" -ge $((iy + ih - 2)) ] || fail "$1: the menu does not hang below the icon (menu y $Y)"
  [ $((ix + iw / 2)) -ge "$X" ] && [ $((ix + iw / 2)) -le $((X + WIDTH)) ] \
    || fail "$1: the menu is not under the icon (menu x $X..$((X + WIDTH)), icon middle $((ix + iw / 2)))"
}

for scales in "VQ-0=2;VQ-1=1" "VQ-0=1;VQ-1=2"; do
  log="$work/vorquell-${scales//[;=]/_}.log"
  QT_SCREEN_SCALE_FACTORS="$scales" "$bin" >"$log" 2>&1 & pid=$!
  wait_for "launched"
  # The program shows its menu once the tray has stopped moving the new icon: read it then.
  wait_for "status menu shown" 1
  wait_until "the tray icon" docked
  read -r ix iy iw ih <<<"$geometry"
  check_menu_under_icon "$scales, at launch"
  wait_focus "$menu_title" "the status menu to take the keyboard"
  # Away from the icon: a menu that goes while the pointer rests on the icon takes a click there
  # a moment later for the click that closed it, and does not open again (the last round's click
  # left the pointer where this round's icon docks).
  xdotool mousemove $((ix + iw / 2)) $((iy + ih + 200))
  xdotool key Escape
  wait_for "status menu dismissed" 1
  # The menu holds the pointer until the server has taken it off the screen.
  wait_window_gone "$menu_title" "the menu to leave the screen"
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for "status menu shown" 2
  check_menu_under_icon "$scales, after a click on the icon"
  import -window root "$shots/${scales//[;=]/_}.png"
  kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
  [ "$status" = 0 ] || fail "$scales: exit status $status after SIGTERM"
  # The next program docks a new icon: wait until this one's has left the tray.
  wait_until "the icon to leave the tray" icon_gone
done
echo "ok"
