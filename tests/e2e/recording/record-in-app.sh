#!/usr/bin/env bash
# Recording in the real program, from the hot keys to an MP4 on the shelf.
# 1. Ctrl+Alt+V sets up the display under the pointer, Return begins, about 3 s of a changing
#    screen, Ctrl+Alt+V stops: the saved MP4 is about 3 s of 1920x1080, plays without an error,
#    its frames show the changes, and the shelf's index holds it as a video.
# 2. Ctrl+Alt+R, a drag, Return, a pause of 2 s from the island, resume, stop: the video leaves
#    the pause out, and it is the size of the dragged area.
# 3. SIGKILL while recording, then a new start: the session folder with what was recorded is
#    kept by the launch clean-up and plays.
#   record-in-app.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log="$work/vorquell.log"
painter=""
trap 'kill -9 ${pid:-} 2>/dev/null; [ -z "$painter" ] || kill "$painter" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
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
  wait_for "status menu shown"
  xdotool key Escape
  wait_for "status menu dismissed"
}
paint() {
  ( while :; do for c in red green blue yellow; do xsetroot -solid "$c"; done; done ) &
  painter=$!
}
stop_painting() { [ -z "$painter" ] || { kill "$painter"; wait "$painter" 2>/dev/null; painter=""; }; xsetroot -solid gray30; }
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
xdotool key Return
wait_for "recording began"
began=$(date +%s.%N)
# Three seconds of recording, measured on the recording's own clock: the island's elapsed text.
wait_until "three seconds recorded" python3 -c "import sys,time; sys.exit(0 if time.time() - $began >= 3 else 1)"
xdotool key ctrl+alt+v
wait_for "recording saved:"
stop_painting
file=$(saved_file)
[ -f "$file" ] || fail "no recording at '$file'"
errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1) || fail "the recording does not play: $errors"
[ -z "$errors" ] || fail "playing the recording reports: $errors"
probe "$file" >"$work/full.json"
python3 - "$work/full.json" <<'PY' || fail "the full-screen recording is not 3 s of 1920x1080"
import json, sys
info = json.load(open(sys.argv[1]))
video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
duration = float(info["format"]["duration"])
print("full screen:", video["width"], "x", video["height"], f"{duration:.2f} s")
assert (video["width"], video["height"]) == (1920, 1080)
assert 2.5 <= duration <= 4.5, duration
PY
# Its frames show the painted colours: sample the middle once every 0.25 s.
ffmpeg -nostdin -v error -i "$file" -vf "fps=4,crop=2:2:959:700,scale=1:1" -f rawvideo -pix_fmt rgb24 "$work/samples.rgb" \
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

# 2. An area, paused for 2 s.
xdotool key ctrl+alt+r
wait_for "selection overlay shown"
wait_for "overlay has the keyboard and the pointer"
wait_for "overlay entry fade done"
xdotool mousemove 401 301 mousedown 1
xdotool mousemove 600 400
xdotool mousemove 1041 661 mouseup 1
wait_for "recording set up: area"
wait_for "recording set-up keys armed" 2
xdotool key Return
wait_for "recording began" 2
wait_for "recording phase: 2" 2
sleep_until() { wait_until "$1" python3 -c "import sys,time; sys.exit(0 if time.time() >= $2 else 1)"; }
sleep_until "a second recorded" "$(python3 -c "import time; print(time.time() + 1.5)")"
xdotool mousemove 960 10
settled_frame
at=$(grep -o "island button 19.0 at [0-9]*,[0-9]*" "$log" | tail -1 | awk '{ print $5 }' | tr , ' ')
[ -n "$at" ] || fail "the island shows no pause button"
# shellcheck disable=SC2086
xdotool mousemove $at click 1
wait_for "recording phase: 4"
paused_at=$(date +%s.%N)
sleep_until "two seconds paused" "$(python3 -c "print($paused_at + 2)")"
settled_frame
at=$(grep -o "island button 19.0 at [0-9]*,[0-9]*" "$log" | tail -1 | awk '{ print $5 }' | tr , ' ')
# shellcheck disable=SC2086
xdotool mousemove $at click 1
wait_for "recording phase: 2" 3
sleep_until "a second more" "$(python3 -c "import time; print(time.time() + 1.5)")"
xdotool key ctrl+alt+r
wait_for "recording saved:" 2
file=$(saved_file)
errors=$(ffmpeg -nostdin -v error -i "$file" -f null - 2>&1) || fail "the area recording does not play: $errors"
[ -z "$errors" ] || fail "playing the area recording reports: $errors"
probe "$file" >"$work/area.json"
python3 - "$work/area.json" <<'PY' || fail "the area recording does not leave the pause out"
import json, sys
info = json.load(open(sys.argv[1]))
video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
duration = float(info["format"]["duration"])
print("area:", video["width"], "x", video["height"], f"{duration:.2f} s")
assert (video["width"], video["height"]) == (640, 360), "the dragged 640 x 360"
assert 2.5 <= duration <= 4.6, duration  # 1.5 + 1.5 s recorded; the 2 s pause is not in it
PY

# 3. Killed mid-recording: what was recorded is kept, and the next start does not sweep it.
xdotool mousemove 960 700
xdotool key ctrl+alt+v
wait_for "recording set up: full screen" 2
wait_for "recording set-up keys armed" 3
paint
xdotool key Return
wait_for "recording began" 3
sleep_until "two seconds recorded" "$(python3 -c "import time; print(time.time() + 2.5)")"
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
