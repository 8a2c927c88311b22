#!/usr/bin/env bash
# Notes and the watermark in the real program's editor. A capture opened from its shelf card;
# the note tool, "Hello" typed, " there" pasted, undone and redone with Ctrl+Z and Ctrl+Shift+Z
# (the bubble shows each text), and a click on the image: the note is stored where clicked; a
# drag moves it; edited in place, its last typing is undone before Ctrl+Return stores it; Return
# twice copies the image with the note. Reopened: the watermark
# mode, a click on the top-right guide and Return: the clipboard's PNG has the mark at the top
# right; Ctrl+Z takes it away. A logo chosen through the file dialog lands at the bottom left.
# Notes are set to dark text on a light bubble so the bubble stands out of any desktop.
#   notes-watermark.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin=$1; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
mkdir -p "$shots"
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$(cd "$(dirname "$0")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "$0")/../lib" && pwd)/editor-window.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')

source "$(cd "$(dirname "$0")/../lib" && pwd)/clipboard.sh"
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}' | tr -d '#'; }
near() {
    local a=$1 b=$2 i
    for i in 0 2 4; do
        local d=$(( 16#${a:i:2} - 16#${b:i:2} ))
        [ "${d#-}" -le 40 ] || return 1
    done
}
expect_pixel() {  # expect_pixel FILE X Y RRGGBB WHAT
    local got; got=$(pixel "$1" "$2" "$3")
    near "$got" "$4" || fail "$5: $got at $2,$3 instead of $4"
}
# differing FILE FILE X Y W H: how many pixels of that area differ between the two images.
differing() {
    convert "$1" -crop "${5}x${6}+$3+$4" +repage "$work/a.png"
    convert "$2" -crop "${5}x${6}+$3+$4" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}

# The origin of the last stored note, image pixels: note_x note_y.
last_note() { read -r note_x note_y < <(grep "note stored" "$log" | tail -1 | sed -E 's/.*note stored ([0-9-]+) ([0-9-]+) .*/\1 \2/'); }

# Dark text on a light bubble for new notes.
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
python3 - "$prefs" <<'PY'
import json, os, sys
path = sys.argv[1]
os.makedirs(os.path.dirname(path), exist_ok=True)
data = json.load(open(path)) if os.path.exists(path) else {"format": "vorquell-preferences", "version": 1, "values": {}}
data.setdefault("values", {})["noteTextColor"] = {"string": "#14161C"}
json.dump(data, open(path, "w"))
PY

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove $((screen_w / 2)) $((screen_h / 2))
xdotool key ctrl+alt+f
wait_for "capture toast:"
wait_until "the capture on the clipboard" clip_png "$work/capture.png"
open_from_card 1
read -r cap_w cap_h < <(identify -format '%w %h' "$work/capture.png")

# The note tool; typed text follows the pointer until a click places it.
press_button annot
press_button note
wait_for "editor badge Type, then click to place"
xdotool type --delay 40 "Hello"
# The bubble waits at the image's centre (the pointer is on the toolbar): its area is compared
# before and after the keys below.
image_rect
screen_of $((cap_w / 2 - 20)) $((cap_h / 2 - 20)); bubble_x=$sx; bubble_y=$sy
bubble() { import -window root -crop "420x160+$bubble_x+$bubble_y" +repage "$1"; }
bubble_same() { bubble "$work/now.png"; [ "$(compare -metric AE "$work/now.png" "$1" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
bubble_differs() { ! bubble_same "$1"; }
# Drawn once two looks in a row agree.
settled() { bubble "$work/look.png"; bubble_same "$work/look.png" && cp "$work/look.png" "$1"; }
wait_until "the bubble with Hello drawn" settled "$work/hello.png"
# Ctrl+V in the note pastes the clipboard's text (the editor's own paste must not take it).
clipboard_holds ' there'
xdotool key ctrl+v
wait_until "the pasted text drawn" bubble_differs "$work/hello.png"
wait_until "the bubble with Hello there drawn" settled "$work/hello-there.png"
# Ctrl+Z inside the note takes the paste back, Ctrl+Shift+Z puts it back; the image's history is
# not touched (its undo would drop the note and say so).
xdotool key ctrl+z
wait_until "the bubble to show Hello again" bubble_same "$work/hello.png"
cp "$work/now.png" "$shots/notes-typing-undone.png"
xdotool key ctrl+shift+z
wait_until "the bubble to show Hello there again" bubble_same "$work/hello-there.png"
! grep -q "editor badge Undid" "$log" || fail "Ctrl+Z in the note reached the image's history"
screen_of $((cap_w / 5)) $((cap_h / 4)); xdotool mousemove $sx $sy click 1
wait_for "note stored"
last_note
[ "$(grep "note stored" "$log" | tail -1 | grep -o 'chars [0-9]*')" = "chars 11" ] || fail "the note does not hold Hello there"
# 10 pixels right of and below the click (the click lands within a screen point's pixels).
within() { local d=$(( $1 - $2 )); [ "${d#-}" -le 3 ]; }
within "$note_x" $((cap_w / 5 + 10)) && within "$note_y" $((cap_h / 4 + 10)) || fail "the note is at $note_x,$note_y"
# The note is logged as it is stored; the window paints it there after that.
screen_of $((note_x + 12)) $((note_y + 12))
placed_drawn() { import -window root "$shots/notes-placed.png" && near "$(pixel "$shots/notes-placed.png" $sx $sy)" FAFBFD; }
poll placed_drawn || expect_pixel "$shots/notes-placed.png" $sx $sy FAFBFD "the window's bubble"

# A drag from the middle of the bubble moves it (near its edge it would aim a leader).
first_x=$note_x; first_y=$note_y
screen_of $((note_x + 70)) $((note_y + 55)); from_x=$sx; from_y=$sy
screen_of $((note_x + 70 + cap_w / 5)) $((note_y + 55 + cap_h / 5)); to_x=$sx; to_y=$sy
xdotool mousemove $from_x $from_y mousedown 1
xdotool mousemove $(((from_x + to_x) / 2)) $(((from_y + to_y) / 2)) mousemove $to_x $to_y mouseup 1
wait_for "note stored" 2
last_note
[ "$note_x" -gt $((first_x + cap_w / 10)) ] && [ "$note_y" -gt $((first_y + cap_h / 10)) ] || fail "the drag left the note at $note_x,$note_y"

# A double click edits the placed note in its place; Ctrl+Z takes back what was typed last (the
# bubble shows the earlier text) and Ctrl+Return stores that.
screen_of $((note_x + 70)) $((note_y + 55))
xdotool mousemove $sx $sy click --repeat 2 --delay 80 1
wait_for "editor badge Edit the text"
screen_of $((note_x - 4)) $((note_y - 4)); bubble_x=$sx; bubble_y=$sy
xdotool key End
xdotool type --delay 40 " now"
wait_until "the bubble with the added word drawn" settled "$work/now-added.png"
xdotool key End
xdotool type --delay 40 "!!!"
wait_until "the marks typed after it drawn" bubble_differs "$work/now-added.png"
xdotool key ctrl+z
wait_until "the bubble to show the text before the marks" bubble_same "$work/now-added.png"
cp "$work/now.png" "$shots/notes-edit-undone.png"
xdotool key ctrl+Return
wait_for "note stored" 3
[ "$(grep "note stored" "$log" | tail -1 | grep -o 'chars [0-9]*')" = "chars 15" ] || fail "the note does not hold Hello there now"
! grep -q "editor badge Undid" "$log" || fail "Ctrl+Z in the note reached the image's history"

# Return leaves annotate mode, Return again copies and closes: the PNG shows the moved note.
xdotool key Return
wait_for "editor badge Stopped annotating"
clipboard_holds replaced
xdotool key Return
wait_for "editor copied"
wait_for "editor closed"
wait_until "the PNG with the note on the clipboard" clip_png "$work/noted.png"
cp "$work/noted.png" "$shots/notes-copied.png"
expect_pixel "$work/noted.png" $((note_x + 12)) $((note_y + 12)) FAFBFD "the copied bubble"
[ "$(differing "$work/noted.png" "$work/capture.png" $first_x $first_y 40 20)" = 0 ] || fail "the note is still where it was first placed"

# The watermark: its mode, a click on the top-right guide, Return. What the editor shows before
# is copied first as the reference (the shelf's card does not carry the edits back yet).
open_from_card 2
clipboard_holds replaced
xdotool key ctrl+c
wait_for "editor copied" 2
wait_until "the reference PNG on the clipboard" clip_png "$work/reference.png"
press_button wm
wait_for "watermark guides"
# The colour button's swatch is the mark's colour, graphite by default.
rect=$(layout_line | grep -o ' wmColor=[0-9,-]*' | cut -d= -f2)
IFS=, read -r bx by bw bh <<<"$rect"
window_origin
swatch_graphite() { import -window root "$work/swatch.png"; near "$(pixel "$work/swatch.png" $((win_x + bx + bw / 2)) $((win_y + by + bh / 2)))" 4C535E; }
wait_until "the colour button to show graphite" swatch_graphite
guide=$(grep "watermark guides" "$log" | tail -1 | grep -o 'topRight=[0-9-]*,[0-9-]*' | cut -d= -f2)
IFS=, read -r gx gy <<<"$guide"
window_origin
clipboard_holds replaced
xdotool mousemove $((win_x + gx)) $((win_y + gy)) click 1
wait_for "watermark position topRight"
import -window root "$shots/watermark-placed.png"
xdotool key Return
wait_for "watermark applied topRight"
wait_until "the watermarked PNG on the clipboard" clip_png "$work/marked.png"
cp "$work/marked.png" "$shots/watermark-copied.png"
half_w=$((cap_w / 2)); half_h=$((cap_h / 2))
[ "$(differing "$work/marked.png" "$work/reference.png" $half_w 0 $half_w $half_h)" -gt 50 ] || fail "no mark at the top right"
[ "$(differing "$work/marked.png" "$work/reference.png" 0 $half_h $cap_w $half_h)" = 0 ] || fail "the mark is not only at the top right"
[ "$(differing "$work/marked.png" "$work/reference.png" 0 0 $half_w $half_h)" = 0 ] || fail "the mark is not only at the top right"

# Ctrl+Z removes it, from the clipboard too.
xdotool key ctrl+z
wait_for "editor badge Undid one step"
wait_until "the undone image on the clipboard" clip_png "$work/unmarked.png"
[ "$(differing "$work/unmarked.png" "$work/reference.png" 0 0 $cap_w $cap_h)" = 0 ] || fail "undo left the mark"

# A logo through the desktop's file dialog: the mode again, its logo button, the path typed into
# the dialog's name field; the bottom-left guide and Return copy the image with the red logo
# there and nowhere else.
python3 - "$work/logo.png" <<'PY'
import struct, sys, zlib
w, h = 120, 60
raw = b"".join(b"\0" + bytes([255, 0, 0]) * w for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY
press_button wm
wait_for "watermark guides" 2
layout=$(layout_line | grep -o ' wmLogo=[0-9,-]*' | cut -d= -f2)
IFS=, read -r bx by bw bh <<<"$layout"
window_origin
xdotool mousemove $((win_x + bx + bw / 2)) $((win_y + by + bh / 2)) click 1
wait_focus "Choose a watermark logo|选择水印 Logo" "the file dialog to take the keyboard"
# Its window may take the keyboard before its file name field does.
wait_for "file dialog takes typing:"
# Into the file name field by its shortcut, wherever the dialog put its focus.
xdotool key alt+n
xdotool type --delay 5 "$work/logo.png"
xdotool key Return
wait_for "watermark logo taken: 120 x 60"
wait_focus "$editor_title" "the editor to take the keyboard back"
guide=$(grep "watermark guides" "$log" | tail -1 | grep -o 'bottomLeft=[0-9-]*,[0-9-]*' | cut -d= -f2)
IFS=, read -r gx gy <<<"$guide"
window_origin
xdotool mousemove $((win_x + gx)) $((win_y + gy)) click 1
wait_for "watermark position bottomLeft"
import -window root "$shots/watermark-logo-placed.png"
clipboard_holds replaced
xdotool key Return
wait_for "watermark applied bottomLeft"
wait_until "the PNG with the logo on the clipboard" clip_png "$work/logo-marked.png"
cp "$work/logo-marked.png" "$shots/watermark-logo-copied.png"
# red PNG X Y W H: how many pixels of that area are the logo's red (drawn at 0.88 over the image).
red() {
    convert "$1" -crop "${4}x${5}+$2+$3" +repage -fuzz 25% -fill black -opaque white -fill white -opaque '#FF0000' \
        -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}
[ "$(red "$work/logo-marked.png" 0 $half_h $half_w $half_h)" -gt 500 ] || fail "no red logo at the bottom left"
[ "$(red "$work/logo-marked.png" 0 0 $cap_w $half_h)" = "$(red "$work/reference.png" 0 0 $cap_w $half_h)" ] || fail "the logo is not only at the bottom left"
[ "$(differing "$work/logo-marked.png" "$work/reference.png" $half_w $half_h $half_w $half_h)" = 0 ] || fail "the logo is not only at the bottom left"

kill -TERM "$pid"; wait "$pid"; status=$?; pid=""
[ "$status" = 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
