#!/usr/bin/env bash
# Timed capture in the real program: started from the status menu's "定时截图" row (the menu opens
# at launch), staging opens on the remembered rectangle, Return starts a 3-second countdown with
# the live frame, its badge and the island (screenshot kept mid-countdown), and after it the
# rectangle's PNG is on the clipboard and one record in the store. Then from the hot key: Esc during
# the countdown cancels with its toast, stores nothing, and still reaches the focused window. Last, a full-screen one from the hot key.
#   timed-capture.sh <vorquell> <probe> <folder for screenshots>
set -uo pipefail
bin="$1"; probe="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
store="$XDG_DATA_HOME/Vorquell/FilmShelf"
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"

source "$here/lib.sh"
records() { grep -o '"id" *:' "$store/index.json" 2>/dev/null | wc -l; }
delivered() { has_png && [ "$(records)" -ge "$1" ]; }

# A pattern under the remembered rectangle (300, 200, 400, 240): 3 seconds, region.
remember_timed_region
"$probe" pattern 200 100 800 600 >"$work/pattern.log" 2>&1 & ppid_=$!
wait_line "$work/pattern.log" ready

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "status menu shown"
wait_focus "$menu_title"
xdotool mousemove 1600 900
# The menu keeps the keyboard while these go in: the X server hands them over in order.
xdotool key Down Down Down Down Return
wait_for "timed staging shown: region 3 s"
wait_for "timed staging has the keyboard"
scrot -o "$shots/timed-staging.png"
xdotool key Return
wait_for "timed countdown started: 3 s region"
wait_for "timed countdown: 2"
scrot -o "$shots/timed-countdown.png"
wait_for "timed capture taken:"
wait_until "the capture on the clipboard and in the store" delivered 1
[ "$(records)" = 1 ] || fail "the store holds $(records) records, expected 1"
xclip -selection clipboard -t image/png -o >"$work/timed.png"
cp "$work/timed.png" "$shots/timed-capture.png"
python3 - "$work/timed.png" <<PY || fail "the timed capture is not the pattern under the rectangle"
import sys
sys.path.insert(0, "$here")
from png_pixels import read_png
w, h, rows = read_png(sys.argv[1])
wrong = 0
for y in range(h):
    for x in range(w):
        sx, sy = x + 100, y + 100  # screen (300, 200) is the pattern's (100, 100)
        if rows[y][x][:3] != ((sx * 7) % 256, (sy * 5) % 256, (sx + sy) % 256):
            wrong += 1
print("timed capture", w, h, "wrong pixels", wrong)
sys.exit(0 if (w, h) == (400, 240) and wrong == 0 else 1)
PY
grep -q "timed countdown: 1" "$log" || fail "the countdown skipped 1"

# Esc during the countdown: the toast, nothing stored, nothing on the clipboard.
clipboard_holds ''
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 3 s" 2
wait_for "timed staging has the keyboard" 2
xdotool key Return
wait_for "timed countdown started: 3 s region" 2
# The application the user works in still gets the Esc: the countdown listens, it does not grab.
focus_window '^vq pattern$'
xdotool key Escape
wait_for "timed countdown cancelled"
wait_line "$work/pattern.log" "key Escape"
wait_for "timed capture toast:"
# Nothing may arrive: watched until past the end the countdown would have had, then the program
# is made to answer (the staging opens and closes), so a capture it still owed is logged by now
# however slowly it runs.
sleep 3.5
xdotool key ctrl+alt+t
wait_for "timed staging shown: region 3 s" 3
wait_for "timed staging has the keyboard" 3
xdotool key Escape
wait_for "timed staging cancelled"
[ "$(count "timed countdown reached zero")" = 1 ] || fail "a cancelled countdown still ran out"
[ "$(count "timed capture taken:")" = 1 ] || fail "a cancelled countdown still captured"
[ "$(records)" = 1 ] || fail "a cancelled countdown stored a record"
has_png && fail "a cancelled countdown left an image on the clipboard"

# Full screen, remembered from an earlier run, from the hot key: the whole display after 3 s.
kill -TERM "$pid"; wait "$pid"; pid=""
python3 - "$prefs" <<'PY'
import json, sys
prefs = json.load(open(sys.argv[1]))
prefs["values"]["timedCaptureMode"] = {"string": "full"}
json.dump(prefs, open(sys.argv[1], "w"))
PY
"$bin" >>"$log" 2>&1 & pid=$!
wait_for "launched" 2
close_status_menu 2
xdotool key ctrl+alt+t
wait_for "timed staging shown: full 3 s"
wait_for "timed staging has the keyboard" 4
xdotool key Return
wait_for "timed countdown started: 3 s full"
wait_for "timed capture taken:" 2
wait_until "the full-screen capture on the clipboard and in the store" delivered 2
[ "$(records)" = 2 ] || fail "the store holds $(records) records, expected 2"
xclip -selection clipboard -t image/png -o >"$work/full.png"
python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); w,h=struct.unpack('>II',d[16:24]); print('full', w, h); sys.exit(0 if (w,h)==(1920,1080) else 1)" "$work/full.png" \
  || fail "the timed full-screen capture is not 1920x1080"
grep -q "timed capture taken: 全屏截图 1920 × 1080\|timed capture taken: Full-screen screenshot 1920 × 1080" "$log" \
  || fail "the full-screen caption is not the plain full-screen one"
echo ok
