#!/usr/bin/env bash
# The status menu of the real program at QT_SCALE_FACTOR=2 in a tray: it hangs below the icon
# (not over it), it is taller than the screen and scrolls, and a submenu open beside a row goes
# when the rows scroll away under the wheel.
#   menu-at-scale.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../lib/program-log.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

QT_SCALE_FACTOR=2 "$bin" >"$log" 2>&1 & pid=$!
wait_for "status menu shown" 1
wait_tray_icon
echo "tray icon at $ix,$iy ${iw}x$ih"

menu_windows() { xdotool search --onlyvisible --name "$menu_title" 2>/dev/null; }
menu_count() { menu_windows | wc -l; }
submenu_open() { [ "$(menu_count)" -eq 2 ]; }
submenu_closed() { [ "$(menu_count)" -eq 1 ]; }

wait_window "$menu_title" "the menu window"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "menu at $X,$Y ${WIDTH}x$HEIGHT"
[ "$Y" -ge $((iy + ih)) ] || fail "the menu covers the icon (menu top $Y, icon bottom $((iy + ih)))"
[ $((ix + iw / 2)) -ge "$X" ] && [ $((ix + iw / 2)) -le $((X + WIDTH)) ] || fail "the menu is not under the icon (menu x $X)"
grep -q "status menu anchor" "$log" || fail "no anchor logged"

# The settings submenu by keyboard (six rows up from Quit, then Right), then the wheel over the
# root menu's right edge, where its scroll bar lies.
wait_focus "$menu_title" "the status menu to take the keyboard"
xdotool key Up Up Up Up Up Up Right
wait_until "the settings submenu" submenu_open
scrot -o "$shots/menu-at-scale-submenu.png"
xdotool mousemove $((X + WIDTH - 4)) $((Y + HEIGHT / 2)) click 4 click 4 click 4
wait_until "the submenu to close as the menu scrolls" submenu_closed
scrot -o "$shots/menu-at-scale-scrolled.png"
xdotool key Escape
wait_for "status menu dismissed" 1
echo "menu-at-scale: ok"
