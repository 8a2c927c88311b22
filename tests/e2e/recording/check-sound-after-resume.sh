#!/usr/bin/env bash
# The sound after a resume: while a tone plays into the null sink, the real capture stream records
# a first run, pauses once the recorder holds the system sound ready, resumes at once and records a
# second run. The saved file has the tone in each 50 ms of the first 200 ms after the resume, and
# every sound packet but the last of each track holds as many samples as decoders hand out (1024):
# one marked shorter would make everything after it play late.
#   check-sound-after-resume.sh PROBE
set -euo pipefail
source "$(dirname "$0")/../lib/wait.sh"
probe="$1"
work=$(mktemp -d)
pid=""
tone=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; [ -z "$tone" ] || kill "$tone" 2>/dev/null || true; rm -rf "$work"' EXIT
log="$work/out.txt"
_ended() { ! kill -0 "$1" 2>/dev/null; }
_sound_ready() { grep -q "system sound ready" "$log"; }
_runs() { [ "$(grep -c '^phase 2' "$log")" -ge 2 ]; }
_written() { grep -q "segment_001.mp4\" on disk up to 1" "$log"; }

# The tone is written ahead into a half-second buffer of the sound server's, not paced by the
# player: a player starved of the processor as the resume starts on a loaded core would leave the
# sink silent for that moment, and the recording would rightly hold the silence.
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=48000" -f pulse -buffer_duration 500 -device vq_null tone \
  >"$work/tone.log" 2>&1 &
tone=$!
QT_LOGGING_RULES="vorquell.*=true" "$probe" 60 --quality=1080p30 --pause-file="$work/pause" --stop-file="$work/stop" \
  >"$log" 2>&1 &
pid=$!
wait_line "$log" "phase 2"
wait_until "the system sound to be held ready" _sound_ready
touch "$work/pause"
wait_until "the second run" _runs
wait_until "a second of the second run on disk" _written
touch "$work/stop"
wait_line "$log" "saved "
wait_until "the probe to end after saving" _ended "$pid"
wait "$pid" || fail "the probe failed"
pid=""
file=$(sed -n 's/^saved //p' "$log")
# The first segment's length: its frames encoded and dropped (every period counts).
first=$(grep -o 'segment_000.mp4" frames [0-9]* dropped [0-9]*' "$log" | awk '{ print $(NF-2) + $NF }')
[ -n "$first" ] || fail "the first segment's length was not logged"
python3 - "$file" "$first" <<'PY' || fail "the sound is missing after the resume"
import array, math, subprocess, sys
path, frames = sys.argv[1], int(sys.argv[2])
raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "48000",
                      "-f", "s16le", "-"], capture_output=True, check=True).stdout
samples = array.array("h")
samples.frombytes(raw)
# The picture before the resume is held until the end of its sound's last packet.
start = -(-frames * 48000 // 30 // 1024) * 1024
windows = [samples[start + i * 2400:start + (i + 1) * 2400] for i in range(4)]
levels = [math.sqrt(sum(s * s for s in w) / len(w)) if len(w) else 0 for w in windows]
print(f"resume at {frames / 30:.3f} s; RMS per 50 ms after it:", " ".join(f"{v:.0f}" for v in levels))
assert all(v > 500 for v in levels), levels
for track in (0, 1):
    rows = subprocess.run(["ffprobe", "-v", "error", "-select_streams", f"a:{track}", "-show_entries",
                           "packet=duration", "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout
    durations = [int(v.strip(",")) for v in rows.split() if v.strip(",")]
    short = [(i, d) for i, d in enumerate(durations[:-1]) if d != 1024]
    # The packets reach past the 200 ms after the resume checked above, however short the first run
    # was (on a loaded core the system sound may be ready within a fraction of a second).
    assert sum(durations) >= start + 4 * 2400, f"track {track}: {sum(durations)} samples, the resume at {start}"
    assert not short, f"track {track}: packets (index, samples) {short}"
PY
echo "check-sound-after-resume: ok"
