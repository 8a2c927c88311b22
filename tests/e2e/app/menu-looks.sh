#!/usr/bin/env bash
# The status menu as a person meets it at launch, in Chinese and in English, light and dark: it
# opens below the tray icon, at the top of the screen, drawn in the look asked for; a screenshot
# of each is kept for a look.
#   menu-looks.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
source "$here/tray-icon.sh"
mkdir -p "$shots"
work=$(mktemp -d)
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"

# The pixel at X Y of the screenshot, as the sum of its channels.
brightness() {
  convert "$work/screen.png" -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/^[0-9]*,[0-9]*: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | awk '{ print $1 + $2 + $3 }'
}
# The menu drawn in LOOK: its body, just inside the bottom edge, light or dark.
drawn_in() {
  import -window root "$work/screen.png" || return 1
  local sum; sum=$(brightness "$2" "$3")
  [ -n "$sum" ] || return 1
  if [ "$1" = light ]; then [ "$sum" -gt 600 ]; else [ "$sum" -lt 200 ]; fi
}

for language in zh_CN en; do
  for look in light dark; do
    log="$work/$language-$look.log"
    rm -f "$prefs"
    mkdir -p "$(dirname "$prefs")"
    dark=false; [ "$look" = dark ] && dark=true
    printf '{"format": "vorquell-preferences", "version": 1, "values": {"vorQuell.darkShelfCord": {"bool": %s}}}\n' \
      "$dark" >"$prefs"
    LANGUAGE=$language "$bin" >"$log" 2>&1 & pid=$!
    wait_for "status menu shown"
    wait_window "$menu_title" "the $language $look menu"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    # Below the docked icon, at the top of the screen, as the tray is.
    icon=$(tray_icon_geometry vorquell)
    [ -n "$icon" ] || fail "no tray icon"
    read -r ix iy iw ih <<<"$icon"
    [ "$Y" -ge $((iy + ih - 16)) ] && [ "$Y" -le $((iy + ih + 40)) ] ||
      fail "the $language $look menu at y $Y is not below the icon at $iy+$ih"
    [ $((Y + HEIGHT)) -le 1080 ] || fail "the menu runs off the screen"
    wait_until "the $language $look menu drawn" drawn_in "$look" $((X + WIDTH / 2)) $((Y + HEIGHT - 5))
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/menu-$language-$look.png"
    kill "$pid"; wait "$pid" 2>/dev/null; pid=""
    wait_window_gone "$menu_title"
  done
done
echo "menu looks: ok"
