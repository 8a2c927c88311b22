#!/usr/bin/env bash
# A recording killed (SIGKILL) at a random moment keeps what was recorded up to its last
# fragment: short and long runs, of a still screen and of a changing one with sound. The segment
# left in the session folder plays without an error, with both sound tracks, at least as far as
# the last fragment the program had written before the kill.
#   check-killed.sh PROBE
set -euo pipefail
source "$(dirname "$0")/../lib/wait.sh"
probe="$1"
work=$(mktemp -d)
pid=""
painter=""
tone=""
stop_helpers() {
  [ -z "$painter" ] || { kill "$painter" 2>/dev/null || true; wait "$painter" 2>/dev/null || true; }
  [ -z "$tone" ] || { kill "$tone" 2>/dev/null || true; wait "$tone" 2>/dev/null || true; }
  painter=""; tone=""
}
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true; stop_helpers; rm -rf "$work"' EXIT

python3 -c "
import math, struct, sys
sys.stdout.buffer.write(b''.join(struct.pack('<h', int(8000 * math.sin(i * 0.06))) * 2 for i in range(48000 * 30)))
" >"$work/tone.raw"

run=0
for case in "still short" "changing short" "still long" "changing long"; do
  run=$((run + 1))
  read -r screen length <<<"$case"
  export XDG_RUNTIME_DIR="$work/runtime-$run"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  log="$work/out-$run.txt"
  xsetroot -solid gray30
  if [ "$screen" = changing ]; then
    ( while :; do xsetroot -solid red; xsetroot -solid blue; done ) &
    painter=$!
    pacat --format=s16le --rate=48000 --channels=2 "$work/tone.raw" &
    tone=$!
  fi
  "$probe" 600 --single >"$log" 2>&1 &
  pid=$!
  wait_line "$log" "phase 2"
  # The moment of the kill is the case's input, drawn at random: 0.75 to 1.5 s after the start for
  # a short run (before the first one-second fragment closes: only the early cut keeps anything),
  # 4 to 7 s in for a long one.
  if [ "$length" = short ]; then
    delay=$(python3 -c "import random; print(random.uniform(0.75, 1.5))")
  else
    delay=$(python3 -c "import random; print(random.uniform(4, 7))")
  fi
  sleep "$delay"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  stop_helpers

  written=$(sed -n 's/.*on disk up to \([0-9.e+-]*\) s.*/\1/p' "$log" | tail -n1)
  if [ -z "$written" ]; then
    # The first fragment is on disk once a quarter of a second of picture is encoded, whether or
    # not the sound server has handed out any sound yet: by 0.75 s something must be written.
    fail "$case: nothing on disk after $delay s"
  fi
  segment=$(ls "$XDG_RUNTIME_DIR"/vorquell/VorquellRecording-*/segment_000.mp4 2>/dev/null | head -n1)
  [ -n "$segment" ] || fail "$case: no segment left after the kill"
  errors=$(ffmpeg -nostdin -v error -i "$segment" -f null - 2>&1) || fail "$case: the segment does not play: $errors"
  [ -z "$errors" ] || fail "$case: playing the segment reports: $errors"
  python3 - "$segment" "$written" "$case" "$delay" <<'PY' || fail "$case: the segment lost recorded time"
import json, subprocess, sys
path, written, case, delay = sys.argv[1], float(sys.argv[2]), sys.argv[3], float(sys.argv[4])
info = json.loads(subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
                                 capture_output=True, text=True, check=True).stdout)
audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
video = [s for s in info["streams"] if s["codec_type"] == "video"]
duration = float(info["format"].get("duration", 0))
print(f"{case}: killed after {delay:.2f} s; {written:.2f} s written, {duration:.2f} s plays")
assert len(video) == 1 and len(audio) == 2, "one picture and two sound tracks"
assert duration >= written - 0.001, "less than was written before the kill"
PY
done
echo "check-killed: ok"
