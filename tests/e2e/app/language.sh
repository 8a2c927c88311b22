#!/usr/bin/env bash
# The real program started with a German desktop (LANG=de_DE.UTF-8, nothing else set): its status
# menu at launch reads German (its window name; a screenshot of it is kept), and a full-screen
# capture's toast speaks German.
#   language.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=de_DE.UTF-8

# This machine need not have the German locale built, and then the program's legacy window name
# (which xdotool's search reads) cannot hold "ü": look for the menu by its full name as
# _NET_WM_NAME gives it.
german_menu() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Vorquell' 2>/dev/null); do
        [ "$(xdotool getwindowname "$id")" = "Vorquell · Menü" ] && { window=$id; return 0; }
    done
    return 1
}
menu_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]; }
"$bin" >"$log" 2>&1 & pid=$!
wait_for "status menu shown" 1
wait_until "the German status menu" german_menu
eval "$(xdotool getwindowgeometry --shell "$window")"
wait_until "the status menu to take the keyboard" menu_has_keyboard
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/menu-de.png"
xdotool key Escape
wait_for "status menu dismissed" 1

xdotool mousemove 600 400
xdotool key ctrl+alt+f
wait_for "capture toast:" 1
grep "capture toast:" "$log" | head -1 | grep -qF "Bildschirmfoto bereit zum Einfügen" ||
    fail "the toast is not German: $(grep "capture toast:" "$log" | head -1)"
echo "language: ok"
