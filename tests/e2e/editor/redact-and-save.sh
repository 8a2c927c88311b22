#!/usr/bin/env bash
# Smart redaction and saving in the real program. A full-screen capture of a window showing a
# phone number and an e-mail address, opened from its shelf card in the editor; a red box is
# dragged with its edges through both lines, then the redact button masks both lines all the
# same (pixel probes; screenshots kept); Ctrl+S writes the edited image into the screenshot
# folder, equal to the PNG on the clipboard.
#   redact-and-save.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/preferences.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/editor-window.sh"
editor_title='^Vorquell$'
saved_folder=$work/Shots
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
dark() { local p; p=$(pixel "$@"); [ $((16#${p:0:2} + 16#${p:2:2} + 16#${p:4:2})) -lt 60 ]; }

# The window to capture: two lines of sensitive text and one harmless line on white.
convert -size 900x330 xc:white -fill black -pointsize 44 \
    -annotate +40+80 "Phone: 138 0013 8000" \
    -annotate +40+170 "Mail: alice.chen@example.com" \
    -annotate +40+260 "Lunch at noon" "$work/card.png" || fail "no fixture image"
display -geometry +60+60 -title "sensitive" "$work/card.png" & viewer=$!
wait_window "^sensitive" "the fixture window"
eval "$(xdotool getwindowgeometry --shell "$window")"; card_x=$X; card_y=$Y

# The screenshot folder chosen before the program starts.
prefer screenshotSaveFolder string "$saved_folder"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
wait_until "the capture on the clipboard" clip_png "$work/capture.png"
# A double click on the only card, in the middle of the shelf that comes down at the top edge.
xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
wait_shelf_down; shelf=$window
eval "$(xdotool getwindowgeometry --shell "$shelf")"
wait_shelf_takes_pointer $((WIDTH / 2)) $((HEIGHT / 2))
double_click_card $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
wait_for "editor first frame"
# Drawing and the toolbar wait for the image itself, decoded after the first frame.
wait_for "editor image ready"
wait_window "$editor_title" "the editor of the capture"; editor=$window

# A box whose top edge runs through the phone line and whose bottom edge through the mail line
# (the capture is the whole screen: its pixels are the screen's). Return leaves annotating.
press_button annot
wait_for "editor badge Drag on the image to annotate"
press_button rect
image_rect
screen_of $((card_x + 20)) $((card_y + 62)); from_x=$sx; from_y=$sy
screen_of $((card_x + 760)) $((card_y + 152)); to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "editor committed box 2"
xdotool key Return
wait_for "editor badge Stopped annotating"

# The redact button, where the editor's layout line puts it.
layout=$(grep "editor layout image" "$log" | tail -1)
read -r bx by bw bh < <(echo "$layout" | grep -o 'redact=[-0-9,]*' | cut -d= -f2 | tr ',' ' ')
[ -n "${bw:-}" ] || fail "no redact button in: $layout"
eval "$(xdotool getwindowgeometry --shell "$editor")"
xdotool mousemove $((X + bx + bw / 2)) $((Y + by + bh / 2)) click 1
wait_for "smart redaction started"
wait_for "smart redaction finished"
found=$(grep "smart redaction finished" "$log" | tail -1 | awk '{ print $NF }')
[ "$found" != failed ] && [ "$found" -ge 2 ] 2>/dev/null || fail "smart redaction found '$found' regions"
import -window root "$shots/redacted-editor.png"

# Ctrl+S on an editor of a shelf card saves through the shelf: a new Vorquell_<uuid>.png in the
# screenshot folder (an editor of no card writes Shot_<uuid>.png), the same image as the clipboard's.
xdotool key ctrl+s
wait_for "editor saved"
saved=$(grep "editor saved" "$log" | tail -1 | sed 's/.*editor saved //')
[ "$(dirname "$saved")" = "$saved_folder" ] || fail "saved to $saved"
[[ $(basename "$saved") =~ ^Vorquell_[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\.png$ ]] || fail "saved as $(basename "$saved")"
[ -f "$saved" ] || fail "no file at $saved"
wait_until "the redacted PNG on the clipboard" clip_png "$work/redacted.png"
same_pixels "$saved" "$work/redacted.png" || fail "the saved file differs from the clipboard's PNG"
cp "$saved" "$shots/redacted-saved.png"

# Both sensitive lines are covered in the saved image; the harmless line is not. The probes sit
# in the white between glyphs of each line (the capture shows white there), on the box's edges.
for probe in "phone 300 62" "mail 300 152" "lunch 300 242"; do
    read -r what px py <<<"$probe"
    sx=$((card_x + px)); sy=$((card_y + py))
    if [ "$what" = lunch ]; then
        dark "$saved" "$sx" "$sy" && fail "the harmless line was masked at $sx,$sy"
    else
        dark "$saved" "$sx" "$sy" || fail "the $what line is not masked at $sx,$sy ($(pixel "$saved" "$sx" "$sy"))"
    fi
done

xdotool key Escape
wait_for "editor closed"
kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
