#!/usr/bin/env bash
# A departure's falling cards lie in a window of their own over whatever is below the shelf;
# a click there must reach the window below, also under a window manager.
set -uo pipefail
probe="$1"
source "$(dirname "$0")/../../e2e/lib/program-log.sh"
work=$(mktemp -d)
trap 'exec 4>&- 2>/dev/null; kill ${pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
log="$work/probe.log"
mkfifo "$work/in"
"$probe" <"$work/in" >"$log" 2>&1 & pid=$!
exec 4>"$work/in"

wait_for 'READY target'
target=$(awk '/^READY target/ { print $3 }' "$log")
wait_window_shown "$target"
read -r x y w h < <(xwininfo -id "$target" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
  /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x, y, w, h }')
cx=$((x + w / 2)); cy=$((y + h / 2))

echo "launch $((cx - 60)) $((cy - 40)) 120 80" >&4
wait_for '^PANEL'
panel=$(awk '/^PANEL/ { print $2 }' "$log")
wait_window_shown "$panel"
xwininfo -id "$panel" | grep -q 'Override Redirect State: yes' \
  || fail "the departure is left to the window manager, which frames it and takes its clicks"

xdotool mousemove "$cx" "$cy" click 1
wait_for 'TARGET-CLICK'
echo "a click on the departure at $cx,$cy reached the window below"
