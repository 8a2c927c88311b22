#!/usr/bin/env bash
# The libraries of video, HEIC, text recognition and PDF are not loaded when the program starts,
# only when a feature first needs them: after the start (launched, the capture ready) none of them
# is mapped; a video hung on the shelf then loads FFmpeg and gets its poster.
#   lazy-libraries.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
index="$XDG_DATA_HOME/Vorquell/FilmShelf/index.json"
loaded() { grep -oE "/lib($1)[^/ ]*\.so[.0-9]*$" "/proc/$pid/maps" | sort -u; }
features='avcodec|avformat|avutil|swscale|swresample|heif|tesseract|lept|Qt6Pdf|ssl|crypto'

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "full-screen capture ready"
early=$(loaded "$features")
[ -z "$early" ] || fail "loaded at start: $(echo $early)"

ffmpeg -loglevel error -f lavfi -i "testsrc=size=320x240:rate=25" -t 1 -pix_fmt yuv420p "$work/clip.mp4" || fail "no video fixture"
"$bin" "$work/clip.mp4" >>"$work/second.log" 2>&1 || fail "the later start failed: $(cat "$work/second.log")"
video() { grep -q '"mediaKind": *"video"' "$index" 2>/dev/null; }
wait_until "the video on the shelf" video
loaded "avformat" | grep -q . || fail "the video was hung without FFmpeg loaded"
kill -TERM "$pid"; wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
