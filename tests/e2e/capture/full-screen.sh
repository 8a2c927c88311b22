#!/usr/bin/env bash
# The real program: Ctrl+Alt+F takes the monitor under the pointer. Its PNG is on the clipboard
# equal to the screen as `import -window root` saw it, one record and its file are in the store's
# index.json, a card hangs on the shelf (screenshot kept); the eleventh capture reports the full
# shelf and the store keeps ten.
#   full-screen.sh <vorquell> <vq-pattern-window> <folder for screenshots>
set -uo pipefail
bin=$1; pattern=$2; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
store="$XDG_DATA_HOME/Vorquell/FilmShelf"

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
records() { grep -o '"id" *:' "$store/index.json" | wc -l; }
# Differing pixels between the clipboard's PNG and the reference screen cut to one monitor.
differing() {  # png geometry
    convert "$work/screen.png" -crop "$2" +repage "$work/expected.png"
    compare -metric AE "$1" "$work/expected.png" null: 2>&1
}

# A window of known pixels on the second monitor (1280x720 at x 1920), then the screen as it is
# before the program shows anything; two reads that agree mean it has settled.
"$pattern" 2000 300 400 300 >"$work/pattern.log" 2>&1 & patternpid=$!
wait_until "the pattern window to show" grep -q shown "$work/pattern.log"
wait_screen_still "$work/screen.png" "the screen with the pattern window to stop changing"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

xdotool mousemove 2200 200
xdotool key ctrl+alt+f
wait_for "capture toast:" 1
# The card on the shelf, on the monitor of the capture; looked for first, while the reveal that
# follows a capture lasts (the checks below can take seconds on a loaded machine).
wait_window "$shelf_title" "the shelf to show"; shelf=$window
eval "$(xdotool getwindowgeometry --shell "$shelf")"
[ "$X" -ge 1920 ] || fail "the shelf is not on the second monitor (x $X)"
import -window root "$shots/shelf-after-capture.png"
xclip -selection clipboard -t TARGETS -o | grep -qx image/png || fail "no image/png on the clipboard"
xclip -selection clipboard -t image/png -o >"$work/clip1.png"
[ "$(identify -format %wx%h "$work/clip1.png")" = 1280x720 ] || fail "the capture is not the second monitor"
diff=$(differing "$work/clip1.png" 1280x720+1920+0)
[ "$diff" = 0 ] || { cp "$work/clip1.png" "$shots/clip1.png"; fail "the capture differs from the screen in $diff pixels"; }
# The index reaches the disk just after the record is shown.
records_are() { [ "$(records)" = "$1" ]; }
wait_until "one record in the store's index" records_are 1
poster=$(ls "$store"/*.png)
[ "$(echo "$poster" | wc -l)" = 1 ] || fail "expected one image file in the store"
cmp -s "$work/clip1.png" "$poster" || fail "the stored file differs from the clipboard"
grep "capture toast:" "$log" | head -1 | grep -q "Screenshot ready to paste" || fail "first toast"


# The first monitor under the pointer: its whole picture.
xdotool mousemove 500 700
xdotool key ctrl+alt+f
wait_for "capture toast:" 2
xclip -selection clipboard -t image/png -o >"$work/clip2.png"
# Again at once, while the second capture's toast and shelf are still up on this monitor: neither
# may be in the picture.
xdotool key ctrl+alt+f
wait_for "capture toast:" 3
xclip -selection clipboard -t image/png -o >"$work/clip3.png"
[ "$(identify -format %wx%h "$work/clip2.png")" = 1920x1080 ] || fail "the second capture is not the first monitor"
diff=$(differing "$work/clip2.png" 1920x1080+0+0)
[ "$diff" = 0 ] || { cp "$work/clip2.png" "$shots/clip2.png"; fail "the second capture differs from the screen in $diff pixels"; }
diff=$(differing "$work/clip3.png" 1920x1080+0+0)
[ "$diff" = 0 ] || { cp "$work/clip3.png" "$shots/clip3.png"; fail "the capture taken under the last toast differs from the screen in $diff pixels"; }

for n in $(seq 4 11); do
    xdotool key ctrl+alt+f
    wait_for "capture toast:" "$n"
done
grep "capture toast:" "$log" | sed -n 10p | grep -q "1.5 Screenshot ready to paste$" || fail "tenth toast"
grep "capture toast:" "$log" | sed -n 11p | grep -q "2.6 .*shelf full" || fail "the eleventh toast lacks the capacity text"
wait_until "ten records in the store's index" records_are 10
[ "$(ls "$store"/*.png | wc -l)" = 10 ] || fail "expected ten image files in the store"
import -window root "$shots/shelf-full.png"

# A click on the leftmost card copies that capture again.
# The shelf has gone up again by now (its reveal after a capture is timed); the pointer at the top
# edge brings it down and keeps it there. A warp sends no raw motion: a small relative step
# does, as a hand's movement would.
clipboard_holds replaced
xdotool mousemove 959 0 mousemove_relative -- 1 0
wait_shelf_down "the shelf to come down at the top edge after the captures"; shelf=$window
eval "$(xdotool getwindowgeometry --shell "$shelf")"
xdotool mousemove $((X + WIDTH / 20)) $((Y + HEIGHT / 2)) click 1
wait_until "a click on a card to put an image on the clipboard" has_png
xclip -selection clipboard -t image/png -o >"$work/card.png"
match=""
for file in "$store"/*.png; do cmp -s "$work/card.png" "$file" && match=1; done
[ -n "$match" ] || fail "the card's copy is none of the stored captures"

kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
