#!/usr/bin/env bash
# Under a private PulseAudio with a null sink: the capture and failure sounds, played through the
# feedback path, reach the server. The null sink's monitor records them; silence would fail.
set -euo pipefail
work=$(mktemp -d)
recorder=""
trap '[ -z "$recorder" ] || kill "$recorder" 2>/dev/null || true; rm -rf "$work"' EXIT
source "$(dirname "$0")/lib/wait.sh"
size() { stat -c %s "$work/recording.raw"; }
recorded_past() { [ "$(size)" -ge "$1" ]; }

parec -d vq_null.monitor --format=s16le --channels=1 --rate=44100 --raw >"$work/recording.raw" &
recorder=$!
wait_until "the recording stream to deliver data" recorded_past 1
"$1" --burst  # five sounds at once: the oldest stream is stopped while it plays
"$1" 0 14     # capture, then failure; returns once both have been played out
# Let the monitor deliver what was played: half a second more of recording.
start=$(size)
wait_until "half a second more of recording" recorded_past $((start + 44100))
kill "$recorder"; wait "$recorder" 2>/dev/null || true; recorder=""
peak=$(od -An -v -td2 "$work/recording.raw" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
echo "recorded $(size) bytes, peak $peak"
# The sounds peak at 27,524 and play at volumes near 0.3: far above 1,000, while silence is 0.
[ "$peak" -gt 1000 ] || { echo "check-feedback-sound: nothing audible reached the server" >&2; exit 1; }
echo "check-feedback-sound: ok"
