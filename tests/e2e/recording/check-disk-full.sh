#!/usr/bin/env bash
# A disk that fills up during a recording: the recording folder lies on a small file system of its
# own (so the session folder is kept, hidden, inside it), which is filled to the last byte once
# the first fragments are written. The recording fails with the disk's own error, names the
# segment it kept, and that segment plays without an error at least as far as the program had
# written it before the disk was full.
#   check-disk-full.sh PROBE
set -euo pipefail
if [ -z "${VQ_PRIVATE_MOUNTS:-}" ]; then
  # A file system of its own needs a private mount namespace.
  unshare --map-root-user --mount true 2>/dev/null || { echo "check-disk-full: no private mounts here"; exit 77; }
  VQ_PRIVATE_MOUNTS=1 exec unshare --map-root-user --mount bash "$0" "$@"
fi
source "$(dirname "$0")/../lib/wait.sh"
probe="$1"
work=$(mktemp -d)
pid=""
painter=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; [ -z "$painter" ] || kill "$painter" 2>/dev/null || true; rm -rf "$work"' EXIT
log="$work/out.txt"

# Just above the 300 MB a recording needs to begin.
mount -t tmpfs -o size=310m vq-recordings "$HOME/Pictures"
( while :; do xsetroot -solid red; xsetroot -solid blue; done ) &
painter=$!

"$probe" 600 --single --stop-file="$work/never" >"$log" 2>&1 &
pid=$!
wait_line "$log" "on disk up to" 2
written=$(sed -n 's/.*on disk up to \([0-9.e+-]*\) s.*/\1/p' "$log" | tail -n1)
cat /dev/zero >"$HOME/Pictures/filler" 2>/dev/null || true
wait_line "$log" "No space left on device"
wait "$pid" && fail "the probe reported success"
pid=""

segment=$(ls "$HOME"/Pictures/Vorquell/Recordings/.VorquellRecording-*/segment_000.mp4 2>/dev/null | head -n1)
[ -n "$segment" ] || fail "no segment kept"
grep -qF "$(dirname "$segment")" "$log" || grep -qF "$segment" "$log" || fail "the message does not name what was kept"
errors=$(ffmpeg -nostdin -v error -i "$segment" -f null - 2>&1) || fail "the kept segment does not play: $errors"
[ -z "$errors" ] || fail "playing the kept segment reports: $errors"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$segment")
echo "written before the disk was full: $written s; the kept segment plays $duration s"
python3 -c "import sys; sys.exit(0 if float('$duration') >= float('$written') - 0.001 else 1)" \
  || fail "the kept segment lost what was written"
grep -A1 -F "failed " "$log" || true
echo "check-disk-full: ok"
