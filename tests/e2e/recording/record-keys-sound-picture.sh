#!/usr/bin/env bash
# What a person meets when recording with sound in the real program, a tone playing throughout:
# 1. Esc in the full-screen set-up cancels it: no recording begins and no video is saved.
# 2. A full-screen recording: sound from its first frame, and no frame shows any of the program's
#    windows (the island, its toasts, the shelf): every frame is the plain desktop.
# 3. An area recording away from the island: sound from its first frame, and no frame shows the
#    border around the area.
# (The sound after a resume: check-sound-after-resume.sh.)
#   record-keys-sound-picture.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
log="$work/vorquell.log"
tone=""
trap 'kill -9 ${pid:-} 2>/dev/null; [ -z "$tone" ] || kill "$tone" 2>/dev/null; wait 2>/dev/null; [ -z "${KEEP_WORK:-}" ] || cp -r "$work" "$KEEP_WORK"; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$here/../lib/program-log.sh"
source "$here/../island/island-steps.sh"
recordings="$HOME/Pictures/Vorquell/Recordings"

# The system sound on, the pointer left out (it would be a pixel that is not the desktop).
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<JSON
{"format": "vorquell-preferences", "version": 1, "values": {
  "recordingQuality": {"string": "1080p30"},
  "recordingSystemAudio": {"bool": true},
  "recordingShowCursor": {"bool": false}
}}
JSON
desktop="#2a5fa8"
xsetroot -solid "$desktop"
# A steady tone into the null sink for the whole test, written ahead into a half-second buffer of
# the sound server's (not paced by the player): a player starved of the processor for a moment,
# as when a recording starts on one core, would leave the sink silent for that moment.
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=48000" -f pulse -buffer_duration 500 -device vq_null tone \
  >"$work/tone.log" 2>&1 &
tone=$!
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove 960 700
saved_file() { grep -o 'recording saved: .*' "$log" | tail -n1 | cut -d' ' -f3-; }
videos() { find "$recordings" -name '*.mp4' 2>/dev/null | wc -l; }

# 1. Esc in the set-up.
xdotool key ctrl+alt+v
wait_for "recording set up: full screen"
wait_for "recording set-up keys armed"
xdotool key Escape
wait_for "recording ended without a file"
[ "$(count "recording began")" = 0 ] || fail "Esc in the set-up began a recording"
[ "$(count "recording phase:")" = 0 ] || fail "Esc in the set-up started a capture"
[ "$(videos)" = 0 ] || fail "Esc in the set-up left a video: $(find "$recordings" -name '*.mp4')"

# sound_from SECONDS FILE WHAT: the tone is there from SECONDS on in the file's sound (within 2 ms,
# far less than a frame), and each 50 ms of the 200 ms from then on holds it.
sound_from() {
  python3 - "$2" "$1" <<'PY' || fail "$3"
import array, math, subprocess, sys
path, at = sys.argv[1], float(sys.argv[2])
raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "48000",
                      "-f", "s16le", "-"], capture_output=True, check=True).stdout
samples = array.array("h")
samples.frombytes(raw)
# The decoder hands out the encoder's priming too, the stretch before time zero (the sound track
# starts that far before the picture).
begins = float(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time",
                               "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout)
start = round((at - min(begins, 0.0)) * 48000)
# The tone's peaks are about 4100; 300 is above the encoder's noise in silence.
heard = next((i for i in range(start, len(samples)) if abs(samples[i]) > 300), len(samples))
late = (heard - start) / 48
windows = [samples[start + i * 2400:start + (i + 1) * 2400] for i in range(4)]
levels = [math.sqrt(sum(s * s for s in w) / len(w)) if len(w) else 0 for w in windows]
print(f"sound from {at:.3f} s: the tone {late:.2f} ms after it, RMS per 50 ms:", " ".join(f"{v:.0f}" for v in levels))
assert late <= 2 and all(v > 500 for v in levels), (late, levels)
PY
}
# plain_frames FILE WHAT: every frame, sampled 10 times a second, is the desktop's colour
# throughout (within the encoder's error).
plain_frames() {
  python3 - "$1" "$desktop" <<'PY' || fail "$2"
import subprocess, sys
path, colour = sys.argv[1], sys.argv[2].lstrip("#")
want = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                        "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout.strip()
width, height = (int(v) for v in probe.split(","))
# Quartered: an island of about 200 x 40 px stays more than 2000 pixels of the scaled frame.
w, h = width // 4, height // 4
raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-vf", f"fps=10,scale={w}:{h}:flags=area",
                      "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
size = w * h * 3
frames = len(raw) // size
worst = []
for f in range(frames):
    frame = raw[f * size:(f + 1) * size]
    off = sum(1 for i in range(0, size, 3)
              if max(abs(frame[i] - want[0]), abs(frame[i + 1] - want[1]), abs(frame[i + 2] - want[2])) > 24)
    worst.append(off)
print(f"{frames} frames of {w} x {h}; pixels not the desktop, most in one frame: {max(worst) if worst else None}")
assert frames >= 10 and max(worst) == 0, worst
PY
}

# 2. Full screen, begun once the sound is held ready (as a person reading the set-up would).
ready=$(count "system sound ready")
xdotool key ctrl+alt+v
wait_for "recording set up: full screen" 2
wait_for "recording set-up keys armed" 2
wait_for "system sound ready" $((ready + 1))
xdotool key Return
wait_for "recording began"
wait_for "recording keeps the island hidden and the shelf hidden"
wait_for "recording phase: 2"
written=$(count "on disk up to 2")
wait_for "on disk up to 2" $((written + 1))
xdotool key ctrl+alt+v
wait_for "recording saved:"
file=$(saved_file)
[ -f "$file" ] || fail "no full-screen recording at '$file'"
[ -z "${KEEP_WORK:-}" ] || cp "$file" "$work/full.mp4"
sound_from 0 "$file" "the full-screen recording is silent at its start"
plain_frames "$file" "a frame of the full-screen recording shows something other than the desktop"
wait_for "recording keeps the island shown and the shelf shown"

# 3. An area in the lower left, away from the island at the top. The sound is held ready from the
# moment the chooser opens.
ready=$(count "system sound ready")
xdotool key ctrl+alt+r
wait_for "selection overlay shown"
wait_for "overlay has the keyboard and the pointer"
wait_for "overlay entry fade done"
xdotool mousemove 201 501 keydown ctrl mousedown 1
xdotool mousemove 400 700
xdotool mousemove 841 861
wait_for "overlay painted 640x360 px"
xdotool mouseup 1 keyup ctrl
xdotool mousemove 1500 300
xdotool key Return
wait_for "recording set up: area"
wait_for "recording set-up keys armed" 3
wait_for "system sound ready" $((ready + 1))
xdotool key Return
wait_for "recording phase: 2" 2
written=$(count "on disk up to 2")
wait_for "on disk up to 2" $((written + 1))
xdotool key ctrl+alt+r
wait_for "recording saved:" 2
file=$(saved_file)
[ -z "${KEEP_WORK:-}" ] || cp "$file" "$work/area.mp4"
sound_from 0 "$file" "the area recording is silent at its start"
plain_frames "$file" "a frame of the area recording shows something other than the desktop"
echo "record-keys-sound-picture: ok"
