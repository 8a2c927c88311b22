#!/usr/bin/env bash
# The real program's editor window: Ctrl+Alt+F with the shelf on, a double click on the new card
# opens the editor showing the capture (screenshots kept); a wheel step changes the percentage,
# Ctrl+0 refits, Return puts a PNG equal to the capture on the clipboard and closes the window;
# reopened, Esc closes it without a copy. Without a shelf, Ctrl+Alt+F opens the editor at once
# with the capture on the clipboard.
#   editor-window.sh <vorquell> <folder for screenshots> <name>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2"); name=$3
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
editor_gone() { [ -z "$(visible_window "$editor_title")" ]; }

# The pointer on the window's image area, away from its toolbar.
point_at_editor() {
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 3))
}
# A double click on the newest card: the shelf comes down at the top edge; its only card hangs in
# the middle of the panel, and the click waits until the panel takes the pointer there.
open_card() {
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    eval "$(xdotool getwindowgeometry --shell "$shelf")"
    wait_shelf_takes_pointer $((WIDTH / 2)) $((HEIGHT / 2))
    double_click_card $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
wait_until "the capture on the clipboard" clip_png "$work/capture.png"
[ "$(identify -format %wx%h "$work/capture.png")" = "${screen_w}x${screen_h}" ] || fail "the capture is not the screen"

# A double click on the card opens the editor with the capture, fitted.
open_card
wait_for "editor first frame"
wait_window "$editor_title" "the editor window"; editor=$window
wait_for "editor opened"
grep "editor opened" "$log" | tail -1 | grep -q "QSize(${screen_w}, ${screen_h})" || fail "the editor did not open the capture"
eval "$(xdotool getwindowgeometry --shell "$editor")"
[ "$WIDTH" -le "$screen_w" ] && [ "$HEIGHT" -le "$screen_h" ] || fail "the editor does not fit the screen (${WIDTH}x${HEIGHT})"
import -window root "$shots/$name-editor-open.png"

# A wheel step zooms about the pointer and changes the percentage; Ctrl+0 refits.
point_at_editor
before=$(count "editor zoom")
opened_at=$(grep "editor zoom" "$log" | tail -1 | awk '{ print $NF }')
xdotool click 4
wait_for "editor zoom" $((before + 1))
first=$(grep "editor zoom" "$log" | sed -n "$((before + 1))p" | awk '{ print $NF }')
[ "$first" != "$opened_at" ] || fail "the wheel left the percentage at $first"
import -window root "$shots/$name-editor-zoomed.png"
xdotool key ctrl+0
wait_for "editor zoom .* fit"
fitted=$(grep "editor zoom .* fit" "$log" | tail -1 | awk '{ print $(NF - 1) }')
[ "$fitted" = "$opened_at" ] || fail "Ctrl+0 gave $fitted, not the fit of $opened_at"

# Return copies the image the editor shows and closes the window.
clipboard_holds replaced
xdotool key Return
wait_for "editor copied"
wait_for "editor closed"
wait_until "the editor window to go" editor_gone
wait_until "the editor's PNG on the clipboard" clip_png "$work/copied.png"
same_pixels "$work/copied.png" "$work/capture.png" || fail "the copied PNG differs from the capture"

# Reopened, Esc closes without a copy.
clipboard_holds untouched
open_card
wait_for "editor first frame" 2
wait_window "$editor_title" "the editor window again"; editor=$window
xdotool key Escape
wait_for "editor closed" 2
wait_until "the editor window to go again" editor_gone
[ "$(count "editor copied")" = 1 ] || fail "Esc copied the image"
[ "$(timeout 5 xclip -selection clipboard -o)" = untouched ] || fail "Esc changed the clipboard"

# Without a shelf (its folder cannot be opened: a file stands in its place), the capture opens in
# the editor at once, and the editor puts it on the clipboard itself. The program says so at
# launch in an alert, which Return dismisses.
kill -TERM "$pid"; wait "$pid"; pid=""
store="$XDG_DATA_HOME/Vorquell/FilmShelf"
mv "$store" "$store.kept" && echo "not a folder" >"$store"
clipboard_holds replaced
: >"$log"
"$bin" >"$log" 2>&1 & pid=$!
wait_for "running without a shelf"
wait_window "$editor_title" "the alert that the shelf cannot load"
wait_focus "$editor_title" "the alert to take the keyboard"
xdotool key Return
wait_for "launched"
wait_window_gone "$editor_title" "the alert to go"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "editor first frame"
wait_window "$editor_title" "the editor of a capture without a shelf"; editor=$window
grep "editor opened" "$log" | tail -1 | grep -q "QSize(${screen_w}, ${screen_h})" || fail "the editor did not open the capture"
wait_until "the capture on the clipboard" clip_png "$work/direct.png"
[ "$(identify -format %wx%h "$work/direct.png")" = "${screen_w}x${screen_h}" ] || fail "the clipboard does not hold the capture"
import -window root "$shots/$name-editor-no-shelf.png"
xdotool key Escape
wait_for "editor closed"
wait_until "the editor window to go at last" editor_gone
[ "$(cat "$store")" = "not a folder" ] || fail "the stand-in for the shelf's folder was touched"

kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
