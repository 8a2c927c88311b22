#!/usr/bin/env bash
# The set-up's microphone preview hears the default input: a 440 Hz sine source made the default
# input gives a level above zero, and the level drops to zero once the preview stops.
#   check-microphone-preview.sh <vq-microphone-preview-probe>
set -uo pipefail
probe="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/wait.sh"
work=$(mktemp -d)
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
pactl load-module module-sine-source source_name=vq_sine frequency=440 >/dev/null || fail "no sine source"
pactl set-default-source vq_sine || fail "the sine source is not the default input"
"$probe" >"$work/out.txt" 2>&1 & pid=$!
heard_or_ended() { grep -q '^heard' "$work/out.txt" || ! kill -0 "$pid" 2>/dev/null; }
wait_until "the preview to hear the sine" heard_or_ended
wait "$pid"; status=$?
grep -q '^unavailable' "$work/out.txt" && fail "the preview found no microphone"
grep -q '^heard' "$work/out.txt" || fail "the preview heard nothing: $(tail -3 "$work/out.txt")"
[ "$status" = 0 ] || fail "the level stayed after the preview stopped: $(tail -1 "$work/out.txt")"
echo "check-microphone-preview: ok ($(grep -c '^level' "$work/out.txt") polls)"
