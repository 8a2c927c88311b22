#!/usr/bin/env bash
# Records a moving test pattern under a private X server with Vorquell's engine (the real capture
# stream; sound with SOUND=1) and with `ffmpeg -f x11grab` + libx264 ultrafast at the same size and rate,
# one after the other in one run: 1920x1080 at 30 and 2560x1440 at 60, DURATION seconds each
# (60 by default). Reports frames delivered (ffprobe's count / duration), dropped frames, CPU
# seconds and file size. Then joins 1, 5 and 20 segments of a LONG-second recording (120 by
# default) with Vorquell's join and with `ffmpeg -f concat -c copy` (MB/s, best of 3).
#   recording-vs-ffmpeg.sh [BUILD_DIR]
# CONTENTS=busy|page scrolls that picture under the pattern's square (vq-test-pattern); SOUND=1
# records the system sound and the microphone while a tone plays (the sound server's null sink and
# its monitor), ffmpeg the same two with AAC. JOIN=0 leaves the join out. QUALITIES="1080p30" (or
# "2k60") records only that one. The floor rows (FLOOR=0 leaves them out) are the segment's own
# encoders alone with its settings (vq-encode-floor), paced as in the recording, on FLOOR_SECONDS
# (5 by default) of the same screen grabbed as raw frames and looped for the whole DURATION, and
# on as many tracks of a tone as the recording has: what the engine cannot go below without a
# cheaper encode.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
duration=${DURATION:-60}
long=${LONG:-120}
contents=${CONTENTS:-}
sound=${SOUND:-0}
probe="$build/tests/e2e/recording/vq-record-probe"
pattern="$build/bench/recording/vq-test-pattern"
merge="$build/bench/recording/vq-merge-segments"
floor="$build/bench/recording/vq-encode-floor"
for tool in "$probe" "$pattern" "$merge" "$floor"; do
  [ -x "$tool" ] || { echo "recording-vs-ffmpeg: $tool is not built" >&2; exit 1; }
done
if ! command -v ffmpeg >/dev/null || ! command -v ffprobe >/dev/null; then
  # The reference tool, for the benchmark only.
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends ffmpeg >/dev/null
fi

out=$(mktemp -d /tmp/vq-recording-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

cat >"$out/inside.sh" <<'INSIDE'
set -euo pipefail
probe=$1 pattern=$2 quality=$3 fps=$4 size=$5 duration=$6 out=$7 contents=$8 sound=$9 floor=${10} floor_seconds=${11:-}
"$pattern" ${contents:+--contents="$contents"} >"$out/pattern.log" 2>&1 &
shower=$!
tone=""
silent=(--silent)
sound_in=()
if [ "$sound" = 1 ]; then
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=48000" -f pulse -buffer_duration 500 -device vq_null tone \
    >"$out/tone.log" 2>&1 & tone=$!
  silent=()
  sound_in=(-f pulse -i vq_null.monitor -f pulse -i default -map 0:v -map 1:a -map 2:a -c:a aac)
fi
trap 'kill $shower ${tone:-} 2>/dev/null; wait $shower ${tone:-} 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do grep -q shown "$out/pattern.log" && break; sleep 0.05; done
grep -q shown "$out/pattern.log" || { echo "the pattern was not shown" >&2; exit 1; }

count() { ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
length() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
report() {  # name file time-file dropped
  local frames seconds cpu wall bytes
  frames=$(count "$2"); seconds=$(length "$2"); cpu=$(awk '{ print $1 + $2 }' "$3"); wall=$(awk '{ print $3 }' "$3")
  bytes=$(stat -c %s "$2")
  awk -v n="$1" -v f="$frames" -v s="$seconds" -v c="$cpu" -v w="$wall" -v b="$bytes" -v d="$4" -v r="$fps" -v z="$size" \
    -v l="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "| %s | %s@%s | %.2f | %d | %s | %.1f | %.1f | %.1f | %s |\n", n, z, r, f / s, f, d, c, w, b / 1048576, l }'
}

# Debug lines off, as a person's program runs (the X session turns them on for the tests): at
# 60 frames a second their formatting and writing would count against the engine.
QT_LOGGING_RULES="vorquell.*.debug=false" /usr/bin/time -f "%U %S %e" -o "$out/ours.time" \
  "$probe" "$duration" "${silent[@]}" --single --quality="$quality" >"$out/ours.log" 2>&1
file=$(sed -n 's/^saved //p' "$out/ours.log")
[ -n "$file" ] || { cat "$out/ours.log" >&2; exit 1; }
dropped=$(sed -n 's/.* dropped \([0-9]*\).*/\1/p' "$out/ours.log" | head -1)
report "Vorquell engine" "$file" "$out/ours.time" "${dropped:-?}"

/usr/bin/time -f "%U %S %e" -o "$out/ffmpeg.time" ffmpeg -nostdin -y -v error -f x11grab -framerate "$fps" \
  -video_size "$size" -draw_mouse 1 -i "$DISPLAY" "${sound_in[@]}" -t "$duration" -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$out/ffmpeg.mp4" 2>"$out/ffmpeg.log"
frames=$(count "$out/ffmpeg.mp4")
expected=$(awk -v s="$(length "$out/ffmpeg.mp4")" -v r="$fps" 'BEGIN { printf "%d", s * r + 0.5 }')
report "ffmpeg x11grab ultrafast" "$out/ffmpeg.mp4" "$out/ffmpeg.time" "$((expected > frames ? expected - frames : 0))"
rm -f "$file" "$out/ffmpeg.mp4"
[ -n "$floor_seconds" ] || exit 0

# The floor: the same screen as raw frames (in memory where there is room), then the engine's
# encoders alone on them, the sound beside the picture as in the recording.
frames_dir=/dev/shm; [ -w "$frames_dir" ] || frames_dir=$out
frames_file=$(mktemp "$frames_dir/vq-floor-frames.XXXXXX")
trap 'rm -f "$frames_file"; kill $shower ${tone:-} 2>/dev/null; wait $shower ${tone:-} 2>/dev/null || true' EXIT
ffmpeg -nostdin -y -v error -f x11grab -framerate "$fps" -video_size "$size" -draw_mouse 1 -i "$DISPLAY" \
  -t "$floor_seconds" -fps_mode passthrough -pix_fmt yuv420p -f rawvideo "$frames_file" 2>"$out/floor-grab.log" \
  || { cat "$out/floor-grab.log" >&2; exit 1; }  # a late grab's repeated stamps are only warnings
rm -f "$out/floor-sound.log"
tracks=0; [ "$sound" = 1 ] && tracks=2
[ "$tracks" = 0 ] || "$floor" sound "$tracks" "$duration" >"$out/floor-sound.log" &
sounder=$!
"$floor" video "$frames_file" "$size" "$fps" "$duration" >"$out/floor-video.log"
wait $sounder
rm -f "$frames_file"
cpu() { sed -n 's/.* cpu \([0-9.]*\) s.*/\1/p' "$1" 2>/dev/null; }
video_cpu=$(cpu "$out/floor-video.log"); sound_cpu=$(cpu "$out/floor-sound.log"); sound_cpu=${sound_cpu:-0}
ours_cpu=$(awk '{ print $1 + $2 }' "$out/ours.time"); ffmpeg_cpu=$(awk '{ print $1 + $2 }' "$out/ffmpeg.time")
awk -v z="$size" -v r="$fps" -v v="$video_cpu" -v a="$sound_cpu" -v t="$tracks" -v l="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
  printf "| floor: x264 alone, our settings, same screen | %s@%s | | | | %.1f | | | %s |\n", z, r, v, l
  if (t > 0) printf "| floor: AAC alone, %d tracks | | | | | %.1f | | | |\n", t, a
}'
awk -v o="$ours_cpu" -v f="$ffmpeg_cpu" -v v="$video_cpu" -v a="$sound_cpu" \
  'BEGIN { printf "| CPU against ffmpeg | engine %.2fx | floor %.2fx (x264 %.2fx) | | | | | | |\n", o / f, (v + a) / f, v / f }'
INSIDE

echo "Screen recording, ${duration} s each, screen ${contents:-bars}, sound $([ "$sound" = 1 ] && echo "system and microphone" || echo off) ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg))"
# frames/s: ffprobe's frame count over the file's length. Wall s: the whole command, start-up and
# (for the engine) the final join included; ffmpeg falls behind the clock instead of dropping.
echo "| recorder | size@fps | frames/s | frames | dropped | CPU s | wall s | MB | load after |"
echo "|---|---|---|---|---|---|---|---|---|"
pulse=(); [ "$sound" = 1 ] && pulse=(--pulse)
for run in "1080p30 30 1920x1080" "2k60 60 2560x1440"; do
  set -- $run
  case " ${QUALITIES:-1080p30 2k60} " in *" $1 "*) ;; *) continue ;; esac
  "$root/tests/e2e/x-session" "${pulse[@]}" --size "$3" -- \
    bash "$out/inside.sh" "$probe" "$pattern" "$1" "$2" "$3" "$duration" "$out" "$contents" "$sound" \
      "$floor" "$([ "${FLOOR:-1}" = 0 ] || echo "${FLOOR_SECONDS:-5}")"
done
[ "${JOIN:-1}" = 0 ] && exit 0

# The join: segments of one long recording, fragmented like the engine's own.
ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
  -t "$long" -c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p -c:a aac -ac 2 \
  -movflags frag_keyframe+empty_moov+default_base_moof "$out/long.mp4"
echo
echo "Joining a ${long} s 1080p30 recording ($(du -m "$out/long.mp4" | cut -f1) MB), best of 3 (load $(cut -d' ' -f1 /proc/loadavg))"
echo "| segments | Vorquell join s | MB/s | ffmpeg concat copy s | MB/s |"
echo "|---|---|---|---|---|"
best() {  # command...: the shortest of three wall-clock times
  local b=""
  for _ in 1 2 3; do
    local s e
    s=$(date +%s.%N); "$@" >/dev/null 2>&1; e=$(date +%s.%N)
    b=$(awk -v b="$b" -v t="$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')" 'BEGIN { print (b == "" || t < b) ? t : b }')
  done
  echo "$b"
}
for n in 1 5 20; do
  rm -rf "$out/seg" && mkdir "$out/seg"
  if [ "$n" = 1 ]; then
    ln "$out/long.mp4" "$out/seg/segment_000.mp4"
  else
    ffmpeg -nostdin -y -v error -i "$out/long.mp4" -c copy -f segment -segment_time "$(awk -v l="$long" -v n="$n" 'BEGIN { print l / n }')" \
      -reset_timestamps 1 -segment_format_options movflags=frag_keyframe+empty_moov+default_base_moof "$out/seg/segment_%03d.mp4"
  fi
  segments=("$out"/seg/segment_*.mp4)
  megabytes=$(du -cm "${segments[@]}" | tail -1 | cut -f1)
  : >"$out/list.txt"
  for s in "${segments[@]}"; do echo "file '$s'" >>"$out/list.txt"; done
  if [ "$n" = 1 ]; then
    # One segment is moved, not joined: each run gets the segment back as a new link first.
    ours=$(best sh -c 'ln -f "$1" "$2" && exec "$3" "$4" "$2"' _ "$out/long.mp4" "${segments[0]}" "$merge" "$out/ours.mp4")
    ln -f "$out/long.mp4" "${segments[0]}"
  else
    ours=$(best "$merge" "$out/ours.mp4" "${segments[@]}")
  fi
  theirs=$(best ffmpeg -nostdin -y -v error -f concat -safe 0 -i "$out/list.txt" -c copy -movflags +faststart "$out/theirs.mp4")
  awk -v n="${#segments[@]}" -v o="$ours" -v t="$theirs" -v m="$megabytes" \
    'BEGIN { printf "| %d | %.2f | %.0f | %.2f | %.0f |\n", n, o, m / o, t, m / t }'
done
