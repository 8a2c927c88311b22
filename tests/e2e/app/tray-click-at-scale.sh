#!/usr/bin/env bash
# Clicks on the tray icon at QT_SCALE_FACTOR=1.5 each do what they say: after the menu went by
# Esc with the pointer resting on the icon, the next click opens it again; a click on the icon
# while the menu is open closes it for good; the click after that opens it.
#   tray-click-at-scale.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../lib/program-log.sh"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

QT_SCALE_FACTOR=1.5 "$bin" >"$log" 2>&1 & pid=$!
wait_for "status menu shown" 1
wait_tray_icon
echo "tray icon at $ix,$iy ${iw}x$ih"
# Two points on the icon, far enough apart that two clicks in a row are not a double click.
left_x=$((ix + iw / 4)); right_x=$((ix + iw * 3 / 4)); mid_y=$((iy + ih / 2))

# The launch menu goes by Esc while the pointer rests on the icon.
xdotool mousemove "$left_x" "$mid_y"
wait_focus "$menu_title" "the status menu to take the keyboard"
xdotool key Escape
wait_for "status menu dismissed" 1
wait_window_gone "$menu_title" "the menu to leave the screen"
xdotool click 1
wait_for "status item click opens the menu" 1
wait_for "status menu shown" 2
wait_window "$menu_title" "the menu opened by the click"

# A click on the icon while the menu is open closes it, and it stays closed.
xdotool mousemove "$right_x" "$mid_y" click 1
wait_for "status item click clos" 1
wait_for "status menu dismissed" 2
[ "$(count "status item click opens the menu")" = 1 ] || fail "the click that closed the menu opened it again"
wait_window_gone "$menu_title" "the menu to close"

# The next click opens it.
xdotool mousemove "$left_x" "$mid_y" click 1
wait_for "status item click opens the menu" 2
wait_for "status menu shown" 3
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
