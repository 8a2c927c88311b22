#!/usr/bin/env bash
# The status pill's undo chip in the real program, reached as a hand reaches it: a card
# discarded by its trash icon, the pointer gliding from there to the chip in small steps and
# clicking it brings the card back, on the shelf and in the store. The only card, reached from
# outside the shelf once it has closed up to its empty size; then with three cards, from the
# trash icon, from outside the shelf, and at once (before the shelf closes up the gap, when the
# pointer gets there within the shelf's hold).
# The chip is there for the discard status's 5.5 s: each glide is one xdotool run, so that a
# loaded machine spends that time on the program rather than on starting helpers.
#   undo-chip.sh <vorquell>
set -uo pipefail
bin=$1
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/shelf-cards.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
index="$XDG_DATA_HOME/Vorquell/FilmShelf/index.json"
records() { python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$index" 2>/dev/null; }
has_records() { [ "$(records)" = "$1" ]; }

# glide X Y [STEPS]: from where the pointer is to (X, Y) in small steps, as a hand moves.
glide() {
    local fx fy i steps=${3:-12} moves=()
    eval "$(xdotool getmouselocation --shell)"; fx=$X; fy=$Y
    for ((i = 1; i <= steps; i++)); do
        moves+=(mousemove $((fx + ($1 - fx) * i / steps)) $((fy + ($2 - fy) * i / steps)) sleep 0.01)
    done
    xdotool "${moves[@]}"
}
shelf_down() {
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    wait_until "$1 cards laid out" cards_laid_out "$1"
    panel_origin
}
pill_offers_undo() { grep "shelf layout pill" "$log" | tail -1 | grep -q 'undo 1$'; }
# The pill's chip on screen in ux, uy (the pill's right end, where the undo chip is drawn).
chip_point() {
    local rect x y w h
    # The origin first: it waits for the window manager to catch up with the panel, which moves the
    # pill meanwhile while the shelf closes up.
    panel_origin
    rect=$(grep "shelf layout pill" "$log" | tail -1 | sed 's/.*shelf layout pill //; s/ undo.*//')
    IFS=, read -r x y w h <<<"$rect"
    ux=$((px + x + w - 20)); uy=$((py + y + h / 2))
    pill_left=$((px + x)); pill_right=$((px + x + w)); pill_top=$((py + y)); pill_bottom=$((py + y + h))
}
# discard N: hovers the N-th card until its trash icon shows and clicks the icon.
discard() {
    local x y w h discarded
    discarded=$(count "discarded ")
    card_centre "$1"
    wait_shelf_takes_pointer $((cx - px)) $((cy - py))
    glide "$cx" "$cy"
    IFS=, read -r x y w h <<<"$(shelf_line trash | sed 's/.*shelf layout trash //' | cut -d' ' -f$(($1 + 1)))"
    glide $((px + x + w / 2)) $((py + y + h / 2)) 6
    xdotool click 1
    wait_for "discarded " $((discarded + 1))
    wait_until "the undo chip on the pill" pill_offers_undo
}
# The shelf is not closing up: every close-up that began has ended. With the pointer on a
# control none begins.
shelf_still() { [ "$(count "the shelf starts closing up after a discard")" = "$(count "the shelf closed up after a discard")" ]; }
# click_settled: a click where the pointer is, on the chip, once the shelf is still. While it
# closes up, the window moves through the window manager and the pill the other way inside it:
# a press placed by the window where the server had it meets the pill where the program has
# already moved it, off the chip.
click_settled() {
    wait_until "the shelf to finish closing up" shelf_still
    chip_point
    eval "$(xdotool getmouselocation --shell)"
    [ "$X" -ge "$pill_left" ] && [ "$X" -lt "$pill_right" ] && [ "$Y" -ge "$pill_top" ] && [ "$Y" -lt "$pill_bottom" ] \
        || fail "the pointer is at $X,$Y, off the pill (its chip at $ux,$uy)"
    wait_shelf_takes_pointer $((ux - px)) $((uy - py))
    xdotool click 1
}
# click_chip N: a click on the chip brings the card back: N cards on the shelf and in the store.
click_chip() {
    local restored
    restored=$(count "undo restored 1")
    click_settled
    wait_for "undo restored 1" $((restored + 1))
    wait_until "$1 cards again" cards_laid_out "$1"
    wait_until "$1 records in the store" has_records "$1"
}
capture() {
    xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
    xdotool key ctrl+alt+f
    wait_for "capture toast:" "$1"
}

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
capture 1

# The only card: once the pointer is off the shelf it closes up to its empty size, and the pill
# stays for the chip instead of folding away under the pointer coming back.
shelf_down 1
discard 0
glide $((screen_w / 2)) 400
wait_for "the shelf closed up after a discard"
chip_point
glide "$ux" "$uy"
click_chip 1

capture 2
capture 3
# From the trash icon to the chip in small steps.
shelf_down 3
discard 1
chip_point
glide "$ux" "$uy"
click_chip 3

# From outside the shelf: down to the desktop and back up to the chip, once the shelf has closed
# up (the chip read from the log and the panel from the server while it glides would not agree).
shelf_down 3
closed=$(count "the shelf closed up after a discard")
discard 1
glide $((screen_w / 2)) 400
wait_for "the shelf closed up after a discard" $((closed + 1))
chip_point
glide "$ux" "$uy"
click_chip 3

# At once, before the shelf closes up the gap.
shelf_down 3
discard 1
chip_point
glide "$ux" "$uy" 3
click_settled
wait_for "undo restored 1" 4
wait_until "three records in the store" has_records 3
echo ok
