#!/usr/bin/env bash
# The program's own windows never show in its pictures. A full-screen capture (Ctrl+Alt+F) equals
# the desktop as it was before the program started, pixel for pixel, outside the tray's panel
# (where the program's icon stays): with the status menu open at launch;
# with the menu reopened by a second start; with the window manager stopped around the key, so
# that the frames it put around the program's windows go only when it runs again (and stopped
# past the program's bound, when no picture is taken and an alert says why); with the
# shelf brought down with its cards, and the toast and shelf of the capture before still up; with
# the shelf's manage menu open; with a toast on the island; with a compositor, stopped around the
# key. The captures are kept as screenshots.
#   own-windows.sh <vorquell> <folder for screenshots> <plain|composited>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2/own-windows-$3"); variant=$3
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap '[ -n "${VQ_WM_PID:-}" ] && kill -CONT "$VQ_WM_PID" 2>/dev/null; [ -n "${VQ_COMPOSITOR_PID:-}" ] && kill -CONT "$VQ_COMPOSITOR_PID" 2>/dev/null; kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
[ -n "${VQ_WM_PID:-}" ] || fail "the session has no window manager"

# The desktop as it was before the program ran, for the captures to equal.
source "$here/../lib/patterned-desktop.sh"
patterned_desktop "$work"
captures=0
# Takes a full-screen capture (the key pressed by the caller's command) and compares it.
check_capture() {  # name command...
    local name=$1; shift
    captures=$((captures + 1))
    "$@"
    wait_for "capture toast:" "$captures"
    xclip -selection clipboard -t image/png -o >"$shots/$name.png"
    mask_tray "$shots/$name.png" "$work/got.png"
    local diff
    diff=$(compare -metric AE "$work/got.png" "$work/expected.png" "$shots/$name-diff.png" 2>&1)
    [ "$diff" = 0 ] || fail "$name: the capture differs from the desktop in $diff pixels (see $shots/$name.png)"
    rm -f "$shots/$name-diff.png"
}
press() { xdotool key ctrl+alt+f; }
# stop_wm: stops the window manager at a moment it does not hold the X server grabbed (it grabs
# it while it frames a window): stopped inside a grab it would freeze every client, the test's
# own xdotool too. The server answering a request while it is stopped is the proof. stop_process
# does the same for another client (the compositor).
stop_process() {  # pid
  while :; do
    kill -STOP "$1"
    timeout 2 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && return
    kill -CONT "$1"
    timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
  done
}
stop_wm() { stop_process "$VQ_WM_PID"; }
# A client stopped before the key and running again 0.4 s after the capture began to wait (longer
# than a fixed wait would allow): the picture must not be taken before then.
press_with_stopped() {  # pid what-the-screen-still-shows
    local taken waits
    taken=$(count "capture toast:")
    waits=$(count "waiting for own windows to leave the screen")
    stop_process "$1"
    xdotool key ctrl+alt+f
    wait_for "waiting for own windows to leave the screen" $((waits + 1))
    local until=$(( ${EPOCHREALTIME/./} + 400000 ))
    while (( ${EPOCHREALTIME/./} < until )); do sleep 0.05; done
    [ "$(count "capture toast:")" = "$taken" ] || fail "the picture was taken while $2"
    kill -CONT "$1"
}
# The window manager: the frames it put around the program's windows stay until it runs again.
press_with_wm_stopped() { press_with_stopped "$VQ_WM_PID" "the window manager held the menu's frame"; }
# The compositor: the screen keeps the program's windows until it composes a frame without them.
press_with_compositor_stopped() { press_with_stopped "$VQ_COMPOSITOR_PID" "the compositor still showed the menu"; }

xdotool mousemove 700 600
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "status menu shown"
# The shelf revealed at launch goes up after a few seconds: not waited for (a loaded machine may
# reach this line after that), only kept in the screenshot when it is still there.
import -window root "$shots/launch.png"
check_capture menu-at-launch press

# A second start opens the menu again in the first.
"$bin" >"$work/second.log" 2>&1
wait_for "status menu shown" 2
check_capture menu-reopened press

"$bin" >"$work/third.log" 2>&1
wait_for "status menu shown" 3
check_capture window-manager-stopped press_with_wm_stopped

# The window manager held stopped until the program gives up: no picture, an alert says why, and
# the clipboard keeps the capture before.
"$bin" >"$work/fourth.log" 2>&1
wait_for "status menu shown" 4
failed=$(count "capture failed:")
stop_wm
xdotool key ctrl+alt+f
wait_for "no picture taken"
wait_for "capture failed:" $((failed + 1))
kill -CONT "$VQ_WM_PID"
wait_window "^Vorquell$" "the alert that no picture was taken"
import -window root "$shots/refused-alert.png"
wait_focus "^Vorquell$" "the alert to take the keyboard"
xdotool key Return
wait_window_gone "^Vorquell$" "the alert to close"
xclip -selection clipboard -t image/png -o >"$work/clip.png"
cmp -s "$work/clip.png" "$shots/window-manager-stopped.png" || fail "the refused capture changed the clipboard"
[ "$(count "capture toast:")" = "$captures" ] || fail "the refused capture was announced"

# The shelf with its cards, brought down at the top edge.
xdotool mousemove 959 0 mousemove_relative -- 1 0
wait_window "$shelf_title" "the shelf to come down at the top edge"; shelf=$window
check_capture shelf-with-cards press

# The shelf's manage menu ("⋯") open at the key: a click on the button where the shelf lays it out.
source "$here/../lib/shelf-cards.sh"
manage_laid_out() { shelf_line manage | grep -q 'manage [0-9]'; }
xdotool mousemove 959 0 mousemove_relative -- 1 0
wait_window "$shelf_title" "the shelf to come down at the top edge"; shelf=$window
wait_until "the shelf's manage button" manage_laid_out
IFS=, read -r x y w h <<<"$(shelf_line manage | sed 's/.*shelf layout manage //')"
wait_shelf_takes_pointer $((x + w / 2)) $((y + h / 2))
panel_origin
xdotool mousemove $((px + x + w / 2)) $((py + y + h / 2)) click 1
wait_window "$menu_title" "the shelf's manage menu"
import -window root "$shots/manage-menu-before.png"
check_capture manage-menu press

# A toast on the island (the shelf silenced with Ctrl+Alt+P): the island leaves the screen for
# the picture too.
settled=$(count "island settled at")
xdotool key ctrl+alt+p
wait_for "island settled at" $((settled + 1))
import -window root "$shots/island-toast-before.png"
check_capture island-toast press

# With a compositor: the compositor stopped around the key, the status menu open again.
if [ "$variant" = composited ]; then
  [ -n "${VQ_COMPOSITOR_PID:-}" ] || fail "the session has no compositor"
  "$bin" >"$work/fifth.log" 2>&1
  wait_for "status menu shown" 5
  check_capture compositor-stopped press_with_compositor_stopped
fi
[ "$(count "own windows not off the screen")" = 1 ] || fail "a capture other than the held one gave up on the program's windows"
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
