#!/usr/bin/env bash
# The shelf's capture button in the real program, held and dragged as a hand does: a press held
# on it opens the picker, a glide onto an option and the release choose that mode, and the next
# click on the button starts a capture in it. Scrolling capture first (its overlay, a dragged
# area, its first frame), then region recording (its area selection).
#   capture-picker.sh <vorquell>
set -uo pipefail
bin=$1
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

capture_line() { shelf_line capture | tail -1 | sed 's/.*shelf layout capture //'; }
# button_centre none|N: the capture button's centre (or its N-th option's) on screen in bx, by.
button_centre() {
    local rect
    if [ "$1" = none ]; then rect=$(capture_line | sed 's/ options.*//'); else rect=$(capture_line | sed 's/.* options //' | cut -d' ' -f$(($1 + 1))); fi
    [ "$rect" != none ] || return 1
    IFS=, read -r x y w h <<<"$rect"
    bx=$((px + x + w / 2)); by=$((py + y + h / 2))
}
option_shown() { button_centre "$1"; }
shelf_down() {
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    wait_until "the card laid out" cards_laid_out 1
    panel_origin
    button_centre none
    wait_shelf_takes_pointer $((bx - px)) $((by - py))
}
# glide X Y: the pointer moves from where it is to (X, Y) in small steps, as a hand does.
glide() {
    local fx fy i
    eval "$(xdotool getmouselocation --shell)"; fx=$X; fy=$Y
    for i in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((fx + ($1 - fx) * i / 8)) $((fy + ($2 - fy) * i / 8))
    done
}
# choose_mode N WORD: holds the capture button, glides onto option N and lets go there.
choose_mode() {
    shelf_down
    xdotool mousemove "$bx" "$by" mousedown 1
    wait_for "capture picker open"
    wait_until "the picker's option $1 laid out" option_shown "$1"
    glide "$bx" "$by"
    xdotool mouseup 1
    wait_for "capture picker chose $2"
    # The button shows the new mode; a click on it captures in that mode.
    button_centre none
    xdotool mousemove "$bx" "$by" click 1
}

start_program() {
    "$bin" >"$log" 2>&1 & pid=$!
    wait_for "launched"
}
stop_program() { kill "$pid"; wait "$pid" 2>/dev/null; pid=""; }

start_program
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"

# From region the picker offers scrolling capture, then region recording.
choose_mode 1 record
wait_for "recording: area selection opened"
stop_program
stored=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["values"]["vorQuell.shelfCaptureMode"])' \
    "$XDG_CONFIG_HOME/vorquell/preferences.json")
[ "$stored" = "{'string': 'record'}" ] || fail "the mode is stored as $stored"

# The next launch shows the stored mode; from region recording the picker offers region, then
# scrolling capture.
: >"$log"
start_program
choose_mode 1 long
wait_for "selection overlay shown"
wait_for "overlay has the keyboard and the pointer"
xdotool mousemove 200 200 mousedown 1 mousemove 400 350 mousemove 600 500 mouseup 1
wait_for "scrolling capture paused: first frame"
xdotool key Escape
wait_for "scrolling capture cancelled"
echo ok
