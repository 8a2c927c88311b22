#!/usr/bin/env bash
# Switches a shown floating panel's click-through and non-activating behaviour back and forth:
# the panel stays mapped, keeps its native window and its place, clicks pass through it only
# while click-through is on, and its input hint follows the non-activating switch.
set -uo pipefail
probe="$1"
work=$(mktemp -d)
trap 'exec 4>&- 2>/dev/null; kill ${probe_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
log="$work/probe.log"
mkfifo "$work/in"

source "$(dirname "$0")/../e2e/lib/wait.sh"
count() { grep -c -x -- "$1" "$log" 2>/dev/null || true; }
matched() { [ "$(grep -c -E -x -- "$1" "$log" 2>/dev/null || true)" -ge "$2" ]; }
# Waits until a line matching the pattern has been printed n times.
wait_for() { wait_until "'$1' (x${2:-1})" matched "$1" "${2:-1}"; }
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
place() { xwininfo -id "$panel" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x "," y }'; }
accepts_input() { xprop -id "$panel" WM_HINTS | grep -q 'Client accepts input or input focus: True'; }

"$probe" <"$work/in" >"$log" 2>&1 & probe_pid=$!
exec 4>"$work/in"
wait_for 'READY panel [0-9]+'
panel=$(awk '/^READY panel/ { print $3 }' "$log")
target=$(awk '/^READY target/ { print $3 }' "$log")
wait_until "the window under the panel to show" mapped "$target"
wait_until "the panel to show" mapped "$panel"
home=$(place)
commands=0

# Sends a command, waits for it to be applied (by the window manager's frame too) and checks the
# panel is still the same shown window in the same place.
switch() {
  echo "$1" >&4
  commands=$((commands + 1))
  wait_for "(DONE|STALE) .*" "$commands"
  grep -q -x "STALE $1 .*" "$log" && fail "the window manager's frame never took the panel's input shape after '$1'"
  local id
  id=$(grep '^DONE' "$log" | tail -1 | awk '{ print $NF }')
  [ "$id" = "$panel" ] || fail "'$1' made a new native window ($id, was $panel)"
  mapped "$panel" || fail "'$1' hid the panel"
  [ "$(place)" = "$home" ] || fail "'$1' moved the panel from $home to $(place)"
}

clicked_since() { [ $(( $(count PANEL-CLICK) + $(count TARGET-CLICK) )) -gt "$1" ]; }
# A press in the middle of the panel (or at x y): who gets it?
clicks=0
click_reaches() {
  local who="$1" x="${2:-250}" y="${3:-200}" before_panel before_target
  before_panel=$(count PANEL-CLICK); before_target=$(count TARGET-CLICK)
  xdotool mousemove "$x" "$y" click 1
  clicks=$((clicks + 1))
  wait_until "click $clicks to reach a window" clicked_since $((before_panel + before_target))
  case "$who" in
    panel) [ "$(count PANEL-CLICK)" -gt "$before_panel" ] || fail "click $clicks did not reach the panel" ;;
    target) [ "$(count TARGET-CLICK)" -gt "$before_target" ] || fail "click $clicks did not pass through the panel" ;;
  esac
}

click_reaches panel
for round in 1 2; do
  switch "click-through on";   click_reaches target
  switch "click-through off";  click_reaches panel
  switch "non-activating on";  accepts_input && fail "round $round: the non-activating panel still asks for input focus"
  click_reaches panel
  switch "non-activating off"; accepts_input || fail "round $round: the panel no longer takes input focus"
done
# Taking clicks again while small, then growing: the grown part takes them too, and after
# click-through is back on, none of it does.
switch "click-through on"
switch "size 40 30"
switch "click-through off"; click_reaches panel 170 160
switch "size 300 200";      click_reaches panel 430 330
switch "click-through on";  click_reaches target 430 330
switch "click-through off"; click_reaches panel 430 330
echo "panel $panel stayed shown at $home through $commands switches; $clicks clicks went where they should"
