# The real program's editor window, read from its "editor layout" lines (window coordinates).
# Source after program-log.sh; needs $log, and $screen_w for open_from_card. Sets $editor.

layout_line() { grep "editor layout" "$log" | tail -1; }
window_origin() { eval "$(xdotool getwindowgeometry --shell "$editor")"; win_x=$X; win_y=$Y; }
# image_rect: where the image lies on the screen (img_x img_y img_w) and its width in pixels.
image_rect() {
    local line; line=$(layout_line)
    IFS=, read -r img_x img_y img_w img_h <<<"$(sed -E 's/.*editor layout image ([^ ]+) of.*/\1/' <<<"$line")"
    img_pixels=$(sed -E 's/.* of ([0-9]+) buttons.*/\1/' <<<"$line")
    window_origin
    img_x=$((img_x + win_x)); img_y=$((img_y + win_y))
}
# screen_of X Y: the screen point (sx sy) of an image pixel; image_rect first.
screen_of() {
    sx=$(( img_x + $1 * img_w / img_pixels ))
    sy=$(( img_y + $2 * img_w / img_pixels ))
}
has_button() { layout_line | grep -q " $1="; }
press_button() {
    wait_until "the '$1' button" has_button "$1"
    local rect; rect=$(layout_line | grep -o " $1=[0-9,-]*" | cut -d= -f2)
    IFS=, read -r bx by bw bh <<<"$rect"
    window_origin
    local layouts; layouts=$(count "editor layout")
    xdotool mousemove $((win_x + bx + bw / 2)) $((win_y + by + bh / 2)) click 1
    wait_for "editor layout" $((layouts + 1))
}
# open_from_card N: a double click on the shelf's newest card opens the N-th editor window.
open_from_card() {
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    eval "$(xdotool getwindowgeometry --shell "$shelf")"
    wait_shelf_takes_pointer $((WIDTH / 2)) $((HEIGHT / 2))
    double_click_card $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    wait_for "editor first frame" "$1"
    # The window shows the card's picture first; editing waits for the image.
    wait_for "editor image ready" "$1"
    wait_window "$editor_title" "the editor window"; editor=$window
}
