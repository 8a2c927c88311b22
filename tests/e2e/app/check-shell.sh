#!/usr/bin/env bash
# The real program under a window manager and a tray: its icon docks, a click opens the status
# menu (screenshot kept), a second start exits 0 and the first opens its menu, a switch toggled
# in the menu is in preferences.json, and SIGTERM ends it cleanly with that file intact.
#   check-shell.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../capture/lib.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
stored() { grep -q "\"$1\"" "$prefs" 2>/dev/null; }
wait_pref() { wait_until "$1 to be stored" stored "$1"; }
wait_menu_focus() { wait_focus "$menu_title" "the menu to take the keyboard"; }

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
# The program shows its menu once the tray has stopped moving the new icon: read it then.
wait_for "status menu shown" 1
wait_tray_icon
echo "tray icon at $ix,$iy ${iw}x$ih"

# The shown menu windows: the root menu and an open submenu share the name.
menu_windows() { xdotool search --onlyvisible --name "$menu_title" 2>/dev/null; }
# The keyboard is in the only menu window that shows.
root_has_keyboard() {
  local focus; focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$(menu_windows)" = "$focus" ]
}
# The keyboard is in an open submenu: a menu window that is not one of the windows given (those
# shown before it opened) and does not hang under the icon as the root menu does.
submenu_has_keyboard() {
  local focus old X Y WIDTH HEIGHT SCREEN WINDOW
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  [ "$(menu_windows | wc -l)" -eq 2 ] && menu_windows | grep -qx "$focus" || return 1
  for old in "$@"; do [ "$old" != "$focus" ] || return 1; done
  eval "$(xdotool getwindowgeometry --shell "$focus")"
  [ $((ix + iw / 2)) -lt "$X" ] || [ $((ix + iw / 2)) -gt $((X + WIDTH)) ]
}

# The menu hangs under the icon: its top below the icon, the icon's middle within its width.
check_menu_under_icon() {
  wait_window "$menu_title" "the menu window"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  echo "menu at $X,$Y ${WIDTH}x$HEIGHT"
  [ "$Y" -ge $((iy + ih - 2)) ] || fail "the menu does not hang below the icon (menu y $Y, icon bottom $((iy + ih)))"
  [ $((ix + iw / 2)) -ge "$X" ] && [ $((ix + iw / 2)) -le $((X + WIDTH)) ] || fail "the menu is not under the icon (menu x $X)"
}

# A plain launch offers its menu under the icon; Esc closes it.
check_menu_under_icon
wait_menu_focus
xdotool key Escape
wait_for "status menu dismissed" 1

# A click on the icon opens the menu under it; a second click closes it (and does not open it
# again, although that click is also an outside click for the open menu).
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_for "status menu shown" 2
check_menu_under_icon
scrot -o "$shots/status-menu.png"
# Two clicks within the double-click interval (400 ms) are a double click, which starts an area
# capture: the closing click comes later, as a person's would (a gap in time, not a wait).
sleep 0.5
xdotool click 1
wait_for "status menu dismissed" 2

# A second start hands over to the first, which opens its menu, and exits 0.
"$bin" >"$work/second.log" 2>&1; status=$?
[ "$status" -eq 0 ] || { cat "$work/second.log" >&2; fail "second start exited $status"; }
wait_for "request from a later start: reopen"
wait_for "status menu shown" 3
# An unknown option is refused without bothering the first instance.
"$bin" --frobnicate >/dev/null 2>&1 && fail "an unknown option was accepted"

# The settings submenu by keyboard: the last row is Quit; six rows up is Settings. Right opens it
# on its first row (Dark theme); two rows down is the sound switch.
wait_until "the reopened menu to take the keyboard" root_has_keyboard
xdotool key Up Up Up Up Up Up Right
wait_until "the settings submenu to take the keyboard" submenu_has_keyboard
xdotool key Down Down Return
wait_pref vorQuell.soundEnabled
scrot -o "$shots/settings-submenu.png"
# The dark theme rebuilds the open menu in place, its settings submenu still open.
before=$(menu_windows)
xdotool key Up Up Return
wait_pref vorQuell.darkShelfCord
wait_for "status menu rebuilt"
wait_until "the rebuilt settings submenu to take the keyboard" submenu_has_keyboard $before
scrot -o "$shots/settings-dark.png"
xdotool key Escape
wait_until "the keyboard back in the root menu" root_has_keyboard
xdotool key Escape
wait_for "status menu dismissed" 3
# Every menu so far was asked for, and by now the program has handled everything that came later.
[ "$(count "status menu shown")" -eq 3 ] || fail "the closing click opened the menu again"

# The global shortcut starts an area capture (the selection overlay; Esc cancels it); a double
# click on the icon starts the same.
open_overlay 1
xdotool key Escape
wait_for "selection cancelled" 1
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click --repeat 2 --delay 80 1
wait_for "selection overlay shown" 2
wait_for "overlay has the keyboard and the pointer" 2
xdotool key Escape
wait_for "selection cancelled" 2

# SIGTERM: the ordinary quit path, exit status 0, the preferences file intact.
kill -TERM "$pid"
wait "$pid"; status=$?
pid=""
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
grep -q "terminated" "$log" || fail "SIGTERM did not go through the quit path"
# Whole (written atomically): one JSON object from its first byte to its last.
[ "$(head -c1 "$prefs")" = "{" ] && [ "$(tail -c2 "$prefs" | tr -d '\n')" = "}" ] && grep -q '"vorQuell.soundEnabled"' "$prefs" \
  || fail "preferences.json is not intact: $(cat "$prefs")"
echo "check-shell: ok"
