#!/usr/bin/env bash
# The real program under a window manager and a tray: its icon docks, a click opens the status
# menu (screenshot kept), a second start exits 0 and the first opens its menu, a switch toggled
# in the menu is in preferences.json, and SIGTERM ends it cleanly with that file intact.
#   check-shell.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots="$2"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../lib/program-log.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill ${pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

keys() { for k in "$@"; do xdotool key "$k"; sleep 0.1; done; }
# Waits until the menu panel has the keyboard focus.
wait_menu_focus() {
  for _ in $(seq 1 1200); do
    xdotool getwindowfocus getwindowname 2>/dev/null | grep -Eq 'Vorquell · (Menu|菜单)' && return 0
    sleep 0.05
  done
  fail "the menu never took the keyboard focus"
}
wait_pref() {
  for _ in $(seq 1 1200); do
    grep -q "\"$1\"" "$prefs" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$1 was not stored"
}
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
geometry=""
for _ in $(seq 1 1200); do
  geometry=$(tray_icon_geometry vorquell)
  [ -n "$geometry" ] && break
  sleep 0.05
done
[ -n "$geometry" ] || { xwininfo -root -tree >&2; fail "no tray icon"; }
read -r ix iy iw ih <<<"$geometry"
echo "tray icon at $ix,$iy ${iw}x$ih"

# The menu hangs under the icon: its top below the icon, the icon's middle within its width.
check_menu_under_icon() {
  local menu
  menu=$(xdotool search --onlyvisible --name 'Vorquell · (Menu|菜单)' | head -n1)
  [ -n "$menu" ] || fail "no visible menu window"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  echo "menu at $X,$Y ${WIDTH}x$HEIGHT"
  [ "$Y" -ge $((iy + ih - 2)) ] || fail "the menu does not hang below the icon (menu y $Y, icon bottom $((iy + ih)))"
  [ $((ix + iw / 2)) -ge "$X" ] && [ $((ix + iw / 2)) -le $((X + WIDTH)) ] || fail "the menu is not under the icon (menu x $X)"
}

# A plain launch offers its menu under the icon; Esc closes it.
wait_for "status menu shown" 1
check_menu_under_icon
keys Escape
wait_for "status menu dismissed" 1

# A click on the icon opens the menu under it; a second click closes it (and does not open it
# again, although that click is also an outside click for the open menu).
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_for "status menu shown" 2
check_menu_under_icon
scrot -o "$shots/status-menu.png"
# Two clicks within the double-click interval (400 ms) are a double click, which starts an area
# capture: the closing click comes later, as a person's would.
sleep 0.5
xdotool click 1
wait_for "status menu dismissed" 2

# A second start hands over to the first, which opens its menu, and exits 0.
"$bin" >"$work/second.log" 2>&1; status=$?
[ "$status" -eq 0 ] || { cat "$work/second.log" >&2; fail "second start exited $status"; }
wait_for "request from a later start: reopen"
wait_for "status menu shown" 3
[ "$(count "status menu shown")" -eq 3 ] || fail "the closing click opened the menu again"
# An unknown option is refused without bothering the first instance.
"$bin" --frobnicate >/dev/null 2>&1 && fail "an unknown option was accepted"

# The settings submenu by keyboard: the last row is Quit; six rows up is Settings. Right opens it
# on its first row (Dark Theme); two rows down is the sound switch.
wait_menu_focus
keys Up Up Up Up Up Up Right Down Down Return
wait_pref vorQuell.soundEnabled
scrot -o "$shots/settings-submenu.png"
# The dark theme rebuilds the open menu in place, its settings submenu still open.
keys Up Up Return
wait_pref vorQuell.darkShelfCord
wait_for "status menu rebuilt"
wait_menu_focus
scrot -o "$shots/settings-dark.png"
keys Escape Escape

wait_for "status menu dismissed" 3

# The global shortcut starts an area capture (the selection overlay; Esc cancels it); a double
# click on the icon starts the same.
overlays=$(count "selection overlay shown")
xdotool key ctrl+alt+s
wait_for "selection overlay shown" $((overlays + 1))
xdotool key Escape
wait_for "selection cancelled" 1
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click --repeat 2 --delay 80 1
wait_for "selection overlay shown" $((overlays + 2))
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
