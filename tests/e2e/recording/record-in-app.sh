#!/usr/bin/env bash
# Recording in the real program, from the hot keys to an MP4 on the shelf.
# 1. Ctrl+Alt+V sets up the display under the pointer, Return begins, about 3 s of a changing
#    screen, Ctrl+Alt+V stops: the saved MP4 is about 3 s of 1920x1080, plays without an error,
#    its frames show the changes, and the shelf's index holds it as a video.
# 2. Ctrl+Alt+R, a drag, Return to confirm it and Return to begin, a pause from the island, 2 s
#    paused, Ctrl+Alt+R: the video leaves the pause out, and it is the size of the dragged area.
# 3. SIGKILL while recording, then a new start: the session folder with what was recorded is
#    kept by the launch clean-up and plays.
#   record-in-app.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log="$work/vorquell.log"
painter=""
trap 'kill -9 ${pid:-} 2>/dev/null; [ -z "$painter" ] || kill "$painter" 2>/dev/null; wait 2>/dev/null; [ -z "${KEEP_WORK:-}" ] || cp -r "$work" "$KEEP_WORK"; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$here/../lib/program-log.sh"
source "$here/../island/island-steps.sh"
index="$XDG_DATA_HOME/Vorquell/FilmShelf/index.json"

# 1080p30 keeps the encoder's load low on a shared machine; the display is 1920x1080.
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<JSON
{"format": "vorquell-preferences", "version": 1, "values": {
  "recordingQuality": {"string": "1080p30"}
}}
JSON

start_program() {
  "$bin" >"$log" 2>&1 & pid=$!
  wait_for "launched"
}
paint() {
  ( while :; do for c in red green blue yellow; do xsetroot -solid "$c"; done; done ) &
  painter=$!
}
stop_painting() { [ -z "$painter" ] || { kill "$painter"; wait "$painter" 2>/dev/null; painter=""; }; xsetroot -solid gray30; }
# Times in microseconds, from bash itself: a python start per poll is slow on a loaded machine.
now_us() { echo "${EPOCHREALTIME/./}"; }
# hold SECONDS: lets the recording run (or stay paused) that long; the length is the case's input.
hold_ms() { local until=$(( $(now_us) + $1 * 1000 )); while (( $(now_us) < until )); do sleep 0.05; done; }
# The moment (µs) the program logged a line for the N-th time, as the script saw it.
seen_at() { wait_for "$1" "${2:-1}"; now_us; }
# The pointer goes onto the island, which opens to show its buttons; once it has settled there,
# a click on the pause (or resume) button where the island logged it.
# The island shows its pause (or resume) button while the pointer is elsewhere, and logs where
# each button is at every redraw. The click goes there in one step and the pointer leaves at
# once: a pointer resting on the island opens it, which moves the buttons.
click_island_pause() {
  local at
  settled_frame
  at=$(grep -o "island button 19.0 at [0-9]*,[0-9]*" "$log" | tail -1 | awk '{ print $5 }' | tr , ' ')
  [ -n "$at" ] || fail "the island shows no pause button"
  # shellcheck disable=SC2086
  xdotool mousemove $at click 1 mousemove 960 700
}
saved_file() { grep -o 'recording saved: .*' "$log" | tail -n1 | cut -d' ' -f3-; }
probe() {
  ffprobe -v error -print_format json -show_format -show_streams "$1"
}

start_program
xdotool mousemove 960 700

# 1. Full screen.
xdotool key ctrl+alt+v
wait_for "recording set up: full screen"
wait_for "recording set-up keys armed"
paint
# The recording cannot begin before the key that begins it, nor end after the script saw it end:
# those two moments bound its length however late the script sees the lines in between.
pressed=$(now_us)
xdotool key Return
began=$(seen_at "recording began")
hold_ms 3000
xdotool key ctrl+alt+v
stopped=$(seen_at "recording phase: 6")
[ -n "$began" ] && [ -n "$stopped" ] || fail "the full-screen recording did not begin and stop"
wait_for "recording saved:"
stop_painting
file=$(saved_file)
[ -f "$file" ] || fail "no recording at '$file'"
[ -z "${KEEP_WORK:-}" ] || cp "$file" "$work/full.mp4"
errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1) || fail "the recording does not play: $errors"
[ -z "$errors" ] || fail "playing the recording reports: $errors"
probe "$file" >"$work/full.json"
python3 - "$work/full.json" "$pressed" "$began" "$stopped" <<'PY' || fail "the full-screen recording is not the 3 s recorded, at 1920x1080"
import json, sys
info = json.load(open(sys.argv[1]))
pressed, began, stopped = (int(v) / 1e6 for v in sys.argv[2:5])
video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
duration = float(info["format"]["duration"])
print("full screen:", video["width"], "x", video["height"], f"{duration:.2f} s;",
      f"{stopped - began:.2f} s from the start to the stop as the script saw them, {stopped - pressed:.2f} s from the key")
assert (video["width"], video["height"]) == (1920, 1080)
# At least the 3 s held after the start was seen; at most the time from the key to the stop seen,
# and the last frame's length.
assert 2.8 <= duration <= stopped - pressed + 0.25, duration
PY
# Its frames show the painted colours: sample the middle once every 0.25 s.
ffmpeg -nostdin -v error -i "$file" -vf "fps=4,crop=2:2:300:900,scale=1:1" -f rawvideo -pix_fmt rgb24 "$work/samples.rgb" \
  || fail "could not read the frames"
python3 - "$work/samples.rgb" <<'PY' || fail "the recording does not show the screen changing"
import sys
data = open(sys.argv[1], "rb").read()
colours = {tuple(data[i:i + 3]) for i in range(0, len(data) - 2, 3)}
named = {n for n, (r, g, b) in {"red": (255, 0, 0), "green": (0, 255, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0)}.items()
         if any(abs(c[0] - r) < 60 and abs(c[1] - g) < 60 and abs(c[2] - b) < 60 for c in colours)}
print("colours seen:", sorted(named))
assert len(named) >= 2
PY
wait_until "the video on the shelf" python3 -c "
import json, sys
records = json.load(open('$index'))
sys.exit(0 if any(r.get('mediaKind') == 'video' and r.get('originalFileName') == '$(basename "$file")' for r in records) else 1)"

# 2. An area, paused for 2 s between two stretches.
xdotool key ctrl+alt+r
wait_for "selection overlay shown"
wait_for "overlay has the keyboard and the pointer"
wait_for "overlay entry fade done"
# Ctrl keeps the ends where the pointer is, off the edges the changing window may show nearby.
xdotool mousemove 401 301 keydown ctrl mousedown 1
xdotool mousemove 600 400
xdotool mousemove 1041 661
wait_for "overlay painted 640x360 px"
xdotool mouseup 1 keyup ctrl
# Return confirms the area; the set-up shows, and the next Return begins.
xdotool key Return
wait_for "recording set up: area"
wait_for "recording set-up keys armed" 2
pressed=$(now_us)
xdotool key Return
began=$(seen_at "recording phase: 2" 2)
hold_ms 1500
click_island_pause
paused=$(seen_at "recording phase: 3")
wait_for "recording phase: 4"
hold_ms 2000
# The same button now says "继续".
resume_pressed=$(now_us)
click_island_pause
resumed=$(seen_at "recording phase: 2" 3)
hold_ms 1500
xdotool key ctrl+alt+r
stopped=$(seen_at "recording phase: 6" 2)
[ -n "$began" ] && [ -n "$paused" ] && [ -n "$resumed" ] && [ -n "$stopped" ] || fail "a step of the area recording did not happen"
wait_for "recording saved:" 2
file=$(saved_file)
errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1) || fail "the area recording does not play: $errors"
[ -z "$errors" ] || fail "playing the area recording reports: $errors"
probe "$file" >"$work/area.json"
python3 - "$work/area.json" "$pressed" "$began" "$paused" "$resume_pressed" "$resumed" "$stopped" <<'PY' || fail "the area recording does not hold both stretches without the pause"
import json, sys
info = json.load(open(sys.argv[1]))
pressed, began, paused, resume_pressed, resumed, stopped = (int(v) / 1e6 for v in sys.argv[2:8])
# Each stretch from its key: the script may see the start and the resume late on a loaded machine.
recorded = (paused - pressed) + (stopped - resume_pressed)
video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
duration = float(info["format"]["duration"])
print("area:", video["width"], "x", video["height"], f"{duration:.2f} s of {recorded:.2f} s recorded,",
      f"{resumed - paused:.2f} s paused")
assert (video["width"], video["height"]) == (640, 360), "the dragged 640 x 360"
# Both stretches are in it: more than the first alone could give.
assert 2.2 <= duration <= recorded + 0.25, duration
assert duration < (stopped - pressed) - 1.2, "the pause is in the video"
PY

# 3. Killed mid-recording: what was recorded is kept, and the next start does not sweep it.
xdotool mousemove 960 700
xdotool key ctrl+alt+v
wait_for "recording set up: full screen" 2
wait_for "recording set-up keys armed" 3
paint
written=$(count "on disk up to 2")
xdotool key Return
wait_for "recording began" 3
wait_for "on disk up to 2" $((written + 1))
kill -9 "$pid"; wait "$pid" 2>/dev/null
stop_painting
folder=$(ls -d "$XDG_RUNTIME_DIR"/vorquell/VorquellRecording-* 2>/dev/null | head -n1)
[ -n "$folder" ] || fail "no session folder after the kill"
start_program
wait_for "launch clean-up removed"
[ -f "$folder/segment_000.mp4" ] || fail "the launch clean-up removed what the killed recording kept"
errors=$(ffmpeg -nostdin -v error -i "$folder/segment_000.mp4" -f null - 2>&1) || fail "the kept segment does not play: $errors"
[ -z "$errors" ] || fail "playing the kept segment reports: $errors"
echo "record-in-app: ok"
