#!/usr/bin/env bash
# Three full-screen captures of three desktop colours; on the shelf a hold on the first card
# and Ctrl+clicks on the others choose all three, and the selection bar's stitch opens the
# editor in stitch mode. Ctrl+C puts one PNG on the clipboard whose three bands are the
# captures, top to bottom, with the white gap between them; a drag of the first band below the
# second changes the order, and Return copies the new order and closes the editor.
#   stitch-from-shelf.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
colours=("#d02020" "#20a040" "#2040d0")

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# band FILE INDEX OUT: the INDEX-th capture-sized band of a vertical stitch with a 10-pixel gap.
band() { convert "$1" -crop "${screen_w}x${screen_h}+0+$(($2 * (screen_h + 10)))" +repage "$3"; }
capture_done() {
    [ "$(count "capture failed:")" = 0 ] || fail "capture $(($1 - 1)) failed: $(grep "capture failed:" "$log" | tail -1)"
    _logged "capture toast:" "$1"
}
stitch_zone_shown() { shelf_line cards | grep -q 'stitch [0-9]'; }

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

for i in 0 1 2; do
    xsetroot -solid "${colours[$i]}"
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key ctrl+alt+f
    # The shelf is down after each capture and at the start, so the next one waits for the window
    # manager to take it off the screen; one that is not gone within the program's bound refuses
    # the picture, and says so.
    wait_until "capture $i's toast" capture_done $((i + 1))
    wait_until "capture $i on the clipboard" clip_png "$work/capture$i.png"
    [ "$(convert "$work/capture$i.png" -format '%[pixel:p{5,5}]' info:)" != "$(convert "$work/capture$((i > 0 ? i - 1 : 0)).png" -format '%[pixel:p{5,5}]' info:)" ] \
        || [ "$i" = 0 ] || fail "capture $i shows the previous colour"
done

# The shelf down, its three cards laid out.
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down; shelf=$window
wait_until "three cards laid out" cards_laid_out 3
panel_origin
card_centre 0
wait_shelf_takes_pointer $((cx - px)) $((cy - py))

# A hold on the first card starts choosing with it; Ctrl+click adds the others.
xdotool mousemove "$cx" "$cy" mousedown 1
wait_for "selection 1"
xdotool mouseup 1
for i in 1 2; do
    # Choosing widens the panel and moves the cards: both are read again.
    panel_origin
    card_centre "$i"
    xdotool mousemove "$cx" "$cy" keydown ctrl mousedown 1 mouseup 1 keyup ctrl
    wait_for "selection $((i + 1))"
done
wait_until "the selection bar's stitch zone" stitch_zone_shown
import -window root "$shots/stitch-chosen.png"
rect=$(shelf_line cards | sed 's/.* stitch //')
IFS=, read -r x y w h <<<"$rect"
panel_origin
xdotool mousemove $((px + x + w / 2)) $((py + y + h / 2)) mousedown 1 mouseup 1
wait_for "stitched 3 images"
# The composition holds the captures' pixels once, in the result: their decoded copies are gone.
grep -q "stitch sources held in the result: 3 of 3" "$log" || fail "the stitch keeps its decoded sources beside the result"
wait_for "editor first frame"
wait_for "stitch composed"
wait_window "$editor_title" "the stitch editor"; editor=$window
import -window root "$shots/stitch-editor.png"
# The window manager gives the new window the keyboard a while after showing it.
wait_focus "$editor_title" "the stitch editor to take the keyboard"

# Ctrl+C: the three captures top to bottom, white between them.
clipboard_holds replaced
xdotool key ctrl+c
wait_for "editor copied"
wait_until "the stitch on the clipboard" clip_png "$work/first.png"
[ "$(identify -format %wx%h "$work/first.png")" = "${screen_w}x$((3 * screen_h + 20))" ] || fail "the stitch is $(identify -format %wx%h "$work/first.png")"
for i in 0 1 2; do
    band "$work/first.png" "$i" "$work/band$i.png"
    same_pixels "$work/band$i.png" "$work/capture$i.png" || fail "band $i is not capture $i"
done
gap=$(convert "$work/first.png" -format '%[pixel:p{100,'$((screen_h + 5))'}]' info:)
case "$gap" in white | "srgb(255,255,255)") ;; *) fail "the gap is $gap, not white" ;; esac

# A drag of the first band down past the middle of the second swaps them.
wait_for "editor layout image"
read -r ix iy iw _ < <(grep "editor layout image" "$log" | tail -1 | sed 's/.*editor layout image //; s/ of .*//' | tr ',' ' ')
eval "$(xdotool getwindowgeometry --shell "$editor")"
scale_num=$iw; scale_den=$screen_w   # window points per image pixel = iw / image width
to_window_y() { echo $((Y + iy + $1 * scale_num / scale_den)); }
sx=$((X + ix + iw / 2))
xdotool mousemove "$sx" "$(to_window_y $((screen_h / 2)))" mousedown 1
for y in 700 1100 1400 1700; do
    xdotool mousemove "$sx" "$(to_window_y "$y")"
done
wait_for "stitch order"
xdotool mouseup 1
wait_for "editor badge Moved image 1 to position 2"
import -window root "$shots/stitch-reordered.png"

clipboard_holds replaced
xdotool key Return
wait_for "stitch finished"
wait_for "editor closed"
wait_until "the reordered stitch on the clipboard" clip_png "$work/second.png"
for pair in "0 1" "1 0" "2 2"; do
    read -r at from <<<"$pair"
    band "$work/second.png" "$at" "$work/b.png"
    same_pixels "$work/b.png" "$work/capture$from.png" || fail "band $at is not capture $from after the drag"
done

kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
