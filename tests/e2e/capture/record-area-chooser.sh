#!/usr/bin/env bash
# The area chooser of "Record an area" (Ctrl+Alt+R) shows the screen it will record: a screenshot
# while it is open shows the desktop dimmed around the area (an untouched corner keeps more than
# half the desktop's brightness) and undimmed inside a dragged area; Esc closes it and nothing
# is recorded. Run with and without a compositor; the screenshots are kept.
#   record-area-chooser.sh <vorquell> <folder for screenshots> <name>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2"); name="$3"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")" && pwd)/lib.sh"

# mean X Y W H PNG: the mean grey level (0 to 1) of that part of the picture.
mean() { convert "$5" -crop "$3x$4+$1+$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }
at_least() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)" "$1" "$2"; }

xsetroot -solid '#b4b4b4'
import -window root "$work/desktop.png"
desktop=$(mean 1620 780 300 300 "$work/desktop.png")
at_least "$desktop" 0.5 || fail "the desktop is too dark to tell ($desktop)"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove 300 300
xdotool key ctrl+alt+r
wait_for "selection overlay shown"
wait_for "overlay has the keyboard and the pointer"
wait_for "overlay entry fade done"
import -window root "$shots/record-chooser-$name.png"
corner=$(mean 1620 780 300 300 "$shots/record-chooser-$name.png")
at_least "$corner" "$(python3 -c "print($desktop / 2)")" \
  || fail "the chooser hides the screen: corner $corner against the desktop's $desktop"

# An area being dragged in the middle: its inside is the desktop itself, the corner still dimmed.
xdotool mousemove 700 400 mousedown 1
xdotool mousemove 900 550
xdotool mousemove 1100 700
wait_for "overlay painted 400x300 px"
# The line is logged as the frame is painted, before it reaches the screen: the screen is read
# until it shows the area.
area_shown() {
  import -window root "$shots/record-chooser-area-$name.png" || return 1
  inside=$(mean 800 480 200 150 "$shots/record-chooser-area-$name.png")
  at_least "$inside" "$(python3 -c "print($desktop - 0.02)")"
}
poll area_shown || fail "the area does not show the desktop: $inside against $desktop"
xdotool mouseup 1
corner=$(mean 1620 780 300 300 "$shots/record-chooser-area-$name.png")
at_least "$corner" "$(python3 -c "print($desktop / 2)")" || fail "the surround is black: $corner against $desktop"
at_least "$(python3 -c "print($desktop - 0.1)")" "$corner" || fail "the surround is not dimmed: $corner against $desktop"

xdotool key Escape
wait_for "selection cancelled"
wait_window_gone 'Vorquell · (Record an Area|框选录屏)' "the chooser to go"
grep -q "recording saved" "$log" && fail "a cancelled chooser recorded"
echo "ok: desktop $desktop, chooser corner $corner, area $inside"
