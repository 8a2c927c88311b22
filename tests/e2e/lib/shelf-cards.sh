# The shelf's cards as the program lays them out, for scripts that click, choose and compare them.
# Needs $log, and $shelf (the panel's window) once the shelf is down; sets px/py and cx/cy.

shelf_line() { grep "shelf layout $1" "$log" | tail -1; }
# panel_origin: the panel's top-left on the screen in px, py, once the X server has the window
# where the program last put it ("shelf panel at"): the window manager moves and widens it a
# while after the program laid the cards out anew, and an origin read before then puts a click
# beside the card.
panel_origin() { wait_until "the shelf's window where the program put it" _panel_placed; }
_panel_placed() {
    local placed
    placed=$(grep "shelf panel at" "$log" | tail -1 | grep -o 'QRect([0-9-]*,[0-9-]* [0-9]*x[0-9]*)' | tr -d 'QRect()' | tr ',x' '  ')
    eval "$(xdotool getwindowgeometry --shell "$shelf")"
    px=$X; py=$Y
    [ -n "$placed" ] && [ "$placed" = "$X $Y $WIDTH $HEIGHT" ]
}
card_rects() { shelf_line cards | sed 's/.*shelf layout cards //; s/ stitch .*//'; }
# card_centre N: the screen point in the middle of the N-th card (0 is the newest) in cx, cy.
card_centre() {
    IFS=, read -r x y w h <<<"$(card_rects | cut -d' ' -f$(($1 + 1)))"
    cx=$((px + x + w / 2)); cy=$((py + y + h / 2))
}
cards_laid_out() { [ "$(card_rects | wc -w)" = "$1" ]; }
compare_zone_shown() { shelf_line compare | grep -q 'compare [0-9]'; }

# compare_cards A B: a hold on card A starts choosing, Ctrl+click adds card B, and the selection
# bar's compare zone opens the comparison; leaves its window in $comparison.
compare_cards() {
    panel_origin
    card_centre "$1"
    wait_shelf_takes_pointer $((cx - px)) $((cy - py))
    xdotool mousemove "$cx" "$cy" mousedown 1
    wait_for "selection 1"
    xdotool mouseup 1
    # Choosing widens the panel and moves the cards: both are read again.
    panel_origin
    card_centre "$2"
    xdotool mousemove "$cx" "$cy" keydown ctrl mousedown 1 mouseup 1 keyup ctrl
    wait_for "selection 2"
    wait_until "the selection bar's compare zone" compare_zone_shown
    [ -z "${compare_shot:-}" ] || import -window root "$compare_shot"
    IFS=, read -r x y w h <<<"$(shelf_line compare | sed 's/.*shelf layout compare //')"
    panel_origin
    xdotool mousemove $((px + x + w / 2)) $((py + y + h / 2)) mousedown 1 mouseup 1
    wait_for "comparison first frame"
    wait_window '^Vorquell · comparing 2 images' "the comparison window"; comparison=$window
}
