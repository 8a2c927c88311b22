#!/usr/bin/env bash
# The status menu opened during a timed capture's countdown (by a second start) is closed when
# the countdown reaches zero, and is not in the picture: the full-screen capture equals the
# desktop as it was before the program started, pixel for pixel, outside the tray's panel.
#   timed-menu.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2/timed-menu")
mkdir -p "$shots"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$here/lib.sh"

# The desktop as it was before the program ran, for the capture to equal.
source "$here/../lib/patterned-desktop.sh"
patterned_desktop "$work"

# A full-screen timed capture of 10 seconds, time enough for a second start on a loaded machine;
# the order of the log's lines is checked below all the same.
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<JSON
{"format": "vorquell-preferences", "version": 1, "values": {
  "timedCaptureSeconds": {"integer": 10},
  "timedCaptureMode": {"string": "full"}
}}
JSON
xdotool mousemove 700 600
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
close_status_menu 1
xdotool key ctrl+alt+t
wait_for "timed staging shown: full 10 s"
wait_for "timed staging has the keyboard"
xdotool key Return
wait_for "timed countdown started: 10 s full"

# A second start opens the menu in the first, over the countdown.
"$bin" >"$work/second.log" 2>&1
wait_for "status menu shown" 2
wait_window "$menu_title" "the status menu during the countdown"
import -window root "$shots/menu-during-countdown.png"

wait_for "timed countdown reached zero"
# The menu opened while the countdown ran (read from the log's order: a slow screenshot above
# may well outlast the countdown on a loaded machine).
menu_line=$(grep -n "status menu shown" "$log" | sed -n 2p | cut -d: -f1)
zero_line=$(grep -n "timed countdown reached zero" "$log" | head -1 | cut -d: -f1)
[ -n "$menu_line" ] && [ "$menu_line" -lt "$zero_line" ] || fail "the countdown ended before the menu opened"
wait_for "status menu dismissed" 2
wait_for "timed capture taken:"
wait_until "the capture on the clipboard" has_png
wait_window_gone "$menu_title" "the menu to close at zero"
xclip -selection clipboard -t image/png -o >"$shots/capture.png"
mask_tray "$shots/capture.png" "$work/got.png"
diff=$(compare -metric AE "$work/got.png" "$work/expected.png" "$shots/capture-diff.png" 2>&1)
[ "$diff" = 0 ] || fail "the capture differs from the desktop in $diff pixels (see $shots/capture.png)"
rm -f "$shots/capture-diff.png"
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
