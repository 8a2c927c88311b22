#!/usr/bin/env bash
# Box detection inside a window (Ctrl+Alt+R, Space for window mode, Alt held over the window) in
# the real program, over a window whose sidebar and content area show no edge in their pixels:
# without an accessibility bus the box is the whole window, and the program says once that it
# has no bus; with a private bus (the toolkit's accessibility on) the box is the sidebar the
# window's application publishes, once it has answered, and the content area once the pointer is
# there. A screenshot of the anchored sidebar is kept.
#   accessible-boxes.sh <vorquell> <panels window> <folder for screenshots>
set -uo pipefail
bin="$1"; panels="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
bus_pid=""; launcher=""
trap 'kill $(jobs -pr) 2>/dev/null; [ -z "$launcher" ] || kill "$launcher"; [ -z "$bus_pid" ] || kill "$bus_pid"; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

# The window at (300, 200), 900 x 600, with a sidebar 260 wide.
start_panels() {
  "$panels" 300 200 900 600 260 >"$work/panels.log" 2>&1 & wpid=$!
  wait_until "the panels window" grep -q ready "$work/panels.log"
}
# box_under N: in the N-th recording chooser, window mode over the sidebar, then Alt held.
box_under() {
  xdotool mousemove 400 500
  xdotool key ctrl+alt+r
  wait_for "selection overlay shown" "$1"
  wait_for "overlay has the keyboard and the pointer" "$1"
  wait_for "overlay entry fade done" "$1"
  xdotool key space
  wait_for "overlay painted .*900x600 px" "$1"
  xdotool keydown alt
  wait_for "box mode on" "$1"
}
# box_at X Y RECT [WALKS BOXES]: moves the pointer to X,Y, Alt held, and waits until the box is
# RECT; with the counts of walks and boxes logged before, the pointer is there already. The
# application has 35 ms for each answer: one starved of the processor misses that, and the
# pointer's cell keeps the window's box, as it would for a person, who moves on a little; so
# does this, to the next cell, after each walk that came back without the box.
box_at() {
  local x=$1 y=$2 rect=$3 walks=${4:-} boxes=${5:-} try
  for try in $(seq 0 9); do
    if [ "$try" -gt 0 ] || [ -z "$walks" ]; then
      walks=$(count "window elements walked"); boxes=$(count "box from the window's elements: $rect")
      xdotool mousemove $((x + try * 7)) "$y"
    fi
    wait_until "the elements at $((x + try * 7)),$y walked" _walked_or_box "$walks" "$boxes" "$rect"
    [ "$(count "box from the window's elements: $rect")" -gt "$boxes" ] && return 0
  done
  fail "the box never became $rect"
}
_walked_or_box() {
  [ "$(count "box from the window's elements: $3")" -gt "$2" ] || [ "$(count "window elements walked")" -gt "$1" ]
}
leave_chooser() {
  xdotool keyup alt key Escape
  wait_for "selection cancelled" "$1"
}

# No bus: the window itself, said once. An address where nothing listens, so that no session
# bus is started on the X server's behalf either.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
start_panels
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "no accessibility bus"
box_under 1
grep "box mode on" "$log" | tail -1 | grep -q "QRectF(300,200 900x600)" \
  || fail "without a bus the box is not the window: $(grep 'box mode on' "$log" | tail -1)"
leave_chooser 1
box_under 2
leave_chooser 2
[ "$(count 'no accessibility bus')" = 1 ] || fail "the missing bus was not said exactly once"
kill "$pid" "$wpid"; wait "$pid" "$wpid" 2>/dev/null

# A private session and accessibility bus, the toolkit's accessibility on.
read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 & launcher=$!
wait_until "the accessibility bus" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 start_panels
: >"$log"
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "accessibility bus connected"
box_under 1
# The application answers off the overlay's thread: the window meanwhile, then the sidebar.
box_at 400 500 "QRectF(300,200 260x600)" 0 0
wait_for "overlay painted .*260x600 px"
import -window root "$shots/accessible-box-sidebar.png"
# Alt still held, the pointer moves on to the content area: its box follows.
xdotool mousemove 700 400
box_at 800 500 "QRectF(560,200 640x600)"
wait_for "overlay painted .*640x600 px"
leave_chooser 1
echo "ok"
