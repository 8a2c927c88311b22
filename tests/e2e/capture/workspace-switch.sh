#!/usr/bin/env bash
# Switching workspaces (xdotool set_desktop, as a pager or a key of the window manager does)
# closes the status menu, and ends what was made for the workspace that was shown, with the
# island's word why: an area selection, a colour pick and a timed capture's staging. A countdown
# goes on and delivers its picture.
#   workspace-switch.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$here/lib.sh"

desktops=$(xprop -root _NET_NUMBER_OF_DESKTOPS | grep -o '[0-9]*$')
[ "${desktops:-1}" -ge 2 ] || fail "the window manager keeps ${desktops:-no} workspaces; two are needed"
desktop=$(xprop -root _NET_CURRENT_DESKTOP | grep -o "[0-9]*$")
# switch_workspace: shows the next workspace and waits until the program has heard of it.
switch_workspace() {
  local heard
  heard=$(count "workspace switched to")
  desktop=$(( (desktop + 1) % 2 ))
  xdotool set_desktop "$desktop"
  wait_for "workspace switched to" $((heard + 1))
  grep "workspace switched to" "$log" | tail -1 | grep -q "to $desktop\$" || fail "the program heard of another workspace than $desktop"
}
# expect_toast TEXT: the island's toast for the last switch said TEXT.
expect_toast() {
  wait_for "system event toast: $1"
  grep "system event toast:" "$log" | tail -1 | grep -qF "$1" || fail "the last toast was not '$1'"
}

xdotool mousemove 700 500
remember_timed_region 3
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "status menu shown"
switch_workspace
wait_for "status menu dismissed"

# An area selection: its overlay goes, and nothing is delivered.
open_overlay 1
switch_workspace
expect_toast "You switched desktops. Please select again."
wait_window_gone "$overlay_title" "the selection overlay to close"
has_png && fail "the abandoned selection put a picture on the clipboard"

# A colour pick: its windows go, and the clipboard is left alone.
xdotool key ctrl+alt+c
wait_for "colour picker has the keyboard and the pointer"
switch_workspace
expect_toast "You switched desktops. Please pick the colour again."
wait_for "colour picking cancelled"
[ -z "$(xclip -selection clipboard -o 2>/dev/null)" ] || fail "the abandoned pick copied a colour"

# A timed capture's staging: cancelled.
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 3 s"
switch_workspace
expect_toast "You switched desktops, timed capture cancelled"
wait_for "timed staging cancelled"

# A countdown goes on across a switch and takes its picture.
keyboard=$(count "timed staging has the keyboard")
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 3 s" 2
wait_for "timed staging has the keyboard" $((keyboard + 1))
xdotool key Return
wait_for "timed countdown started: 3 s region"
toasts=$(count "system event toast:")
switch_workspace
wait_for "timed capture taken:"
[ "$(count "system event toast:")" = "$toasts" ] || fail "the switch during the countdown showed a toast"
[ "$(count "timed countdown cancelled")" = 0 ] || fail "the switch cancelled the countdown"
wait_until "the timed capture on the clipboard" has_png
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
