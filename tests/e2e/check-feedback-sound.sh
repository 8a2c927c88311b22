#!/usr/bin/env bash
# Under a private PulseAudio with a null sink: the capture sound, played through the feedback
# path, reaches the server. The null sink's monitor records it; silence would fail.
set -euo pipefail
work=$(mktemp -d)
trap 'kill "$recorder" 2>/dev/null || true; rm -rf "$work"' EXIT
parec -d vq_null.monitor --format=s16le --channels=1 --rate=44100 --raw >"$work/recording.raw" &
recorder=$!
sleep 0.5
"$1" 0 14   # capture, then failure
sleep 0.5
kill "$recorder"; wait "$recorder" 2>/dev/null || true
peak=$(od -An -v -td2 "$work/recording.raw" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
bytes=$(stat -c %s "$work/recording.raw")
echo "recorded $bytes bytes, peak $peak"
# The sounds peak at 27,524 and play at volumes near 0.3: far above 1,000, while silence is 0.
[ "$peak" -gt 1000 ] || { echo "check-feedback-sound: nothing audible reached the server" >&2; exit 1; }
echo "check-feedback-sound: ok"
