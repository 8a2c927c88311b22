#!/usr/bin/env bash
# The real capture stream under Xvfb and PulseAudio (null sink): begin, pause, resume and stop
# give one MP4 in the recording folder whose length is the sum of the two runs, with one video
# stream, the two audio streams asked for (system sound and microphone) and its index first.
set -euo pipefail
probe="$1"
work=$(mktemp -d)
pattern=""
painter=""
trap '[ -z "$pattern" ] || kill "$pattern" 2>/dev/null || true; [ -z "$painter" ] || kill "$painter" 2>/dev/null || true; rm -rf "$work"' EXIT

# The screen changes all the time: the root window's colour alternates.
( while :; do xsetroot -solid red; xsetroot -solid blue; done ) &
painter=$!

# Something that moves and sounds while recording: a tone played into the null sink.
if command -v pacat >/dev/null; then
  python3 -c "
import math, struct, sys
sys.stdout.buffer.write(b''.join(struct.pack('<h', int(8000 * math.sin(i * 0.06))) * 2 for i in range(48000 * 20)))
" >"$work/tone.raw"
  pacat --format=s16le --rate=48000 --channels=2 "$work/tone.raw" &
  pattern=$!
fi

"$probe" 1.2 2>&1 | tee "$work/out.txt"
file=$(sed -n 's/^saved //p' "$work/out.txt")
[ -n "$file" ] || { echo "check-recording: nothing saved" >&2; exit 1; }
case "$file" in
  "$HOME/Pictures/Vorquell/Recordings/Vorquell_Recording_"*.mp4) ;;
  *) echo "check-recording: saved in the wrong place: $file" >&2; exit 1 ;;
esac
[ "$(stat -c %a "$file")" = 600 ] || { echo "check-recording: mode $(stat -c %a "$file")" >&2; exit 1; }
[ "$(ls "$HOME/Pictures/Vorquell/Recordings" | wc -l)" = 1 ] || { echo "check-recording: more than one file" >&2; exit 1; }
grep -q "switches audio=1 microphone=1" "$work/out.txt" || { echo "check-recording: audio switches off" >&2; exit 1; }

sum=$(awk '/^run / { s += $2 } END { printf "%.3f", s }' "$work/out.txt")
span=$(awk '/^span / { s += $2 } END { printf "%.3f", s }' "$work/out.txt")
ffprobe -v error -print_format json -show_format -show_streams "$file" >"$work/probe.json"
python3 - "$work/probe.json" "$sum" "$file" "$span" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
expected = float(sys.argv[2])
span = float(sys.argv[4])
streams = info["streams"]
video = [s for s in streams if s["codec_type"] == "video"]
audio = [s for s in streams if s["codec_type"] == "audio"]
duration = float(info["format"]["duration"])
print(f"duration {duration:.3f} s, runs {expected:.3f} s, spans {span:.3f} s, {len(video)} video, {len(audio)} audio")
assert len(video) == 1, "one video stream"
assert video[0]["codec_name"] == "h264", video[0]["codec_name"]
assert len(audio) == 2, "system sound and microphone"
# The runs summed: at least what the recorder counted as recorded, at most the time from each
# start request to its pause or stop (a segment's first frame is read before the program hears of
# the start), with a few frames for the last frame's length and the stop reaching the capture.
assert expected - 0.15 <= duration <= span + 0.25, "the summed duration"
data = open(sys.argv[3], "rb").read()
moov, mdat = data.find(b"moov"), data.find(b"mdat")
assert 0 <= moov < mdat, "the index comes first"
assert data.find(b"moof") < 0, "a normal MP4, not fragmented"
PY
# The changing screen was read again and again in every segment (had XDamage hidden the changes,
# a segment would read only its first frame) and the frames differ. How many reads fit in a run
# depends on the machine's load, so only "again and again" is asserted.
fewest=$(sed -n 's/.* grabs \([0-9]*\).*/\1/p' "$work/out.txt" | sort -n | head -1)
[ "${fewest:-0}" -ge 3 ] || { echo "check-recording: a segment read a changing screen only ${fewest:-0} times" >&2; exit 1; }
colours=$(ffmpeg -v error -i "$file" -vf "scale=1:1,format=rgb24" -f rawvideo - | od -An -v -tu1 -w3 | sort -u | wc -l)
echo "distinct frame colours: $colours"
[ "$colours" -ge 2 ] || { echo "check-recording: the video does not change" >&2; exit 1; }
# The session folder is gone from the private temporary folder.
if ls -d "$XDG_RUNTIME_DIR"/vorquell/VorquellRecording-* 2>/dev/null; then
  echo "check-recording: session folder left behind" >&2; exit 1
fi
echo "check-recording: ok"
