#!/usr/bin/env bash
# Recording in the real program under a private X server at 1920x1080 (1080p30, a moving test
# pattern on the screen), beside `ffmpeg -f x11grab` + libx264 ultrafast:
# 1. From the key to what it starts, RUNS times (5 by default): Ctrl+Alt+V to the set-up on the
#    screen, and Return (the key that begins) to the first recorded frame (the program logs
#    "recording began" once the first frame is read and handed to the encoder). Keys go out with
#    XTest; the times are the program's monotonic log stamps less the press. ffmpeg's row is its
#    command to its first frame encoded and written (a one-frame recording, start to exit).
# 2. What the recording bar and the frame border cost: the program's main thread (which alone
#    draws the bar, the border and the island) over CPU_SECONDS (20 by default) while set up and
#    recording, against the same window while idle; then an area's set-up, recording (its border
#    the full screen's lacks) and pause (from the island's button: a full screen's recording keeps
#    the island off the screen); and the whole program's CPU beside ffmpeg's for as long.
#   recording-in-app.sh [BUILD_DIR]
# CONTENTS=busy|page scrolls that picture under the pattern's square (vq-test-pattern); SOUND=1
# records the system sound and the microphone while a tone plays, as a person records (the sound
# server's null sink and its monitor; ffmpeg then records the same two with AAC beside it).
# PROFILE=1 with KEEP_LOGS=1 keeps a perf profile of the main thread per state (perf-STATE.data).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-5}
seconds=${CPU_SECONDS:-20}
contents=${CONTENTS:-}
sound=${SOUND:-0}
program="$build/src/app/vorquell"
pattern="$build/bench/recording/vq-test-pattern"
press="$build/bench/recording/vq-press-keys"
for tool in "$program" "$pattern" "$press"; do
  [ -x "$tool" ] || { echo "recording-in-app: $tool is not built" >&2; exit 1; }
done
if ! command -v ffmpeg >/dev/null || ! command -v ffprobe >/dev/null; then
  # The reference tool, for the benchmark only.
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends ffmpeg >/dev/null
fi
out=$(mktemp -d /tmp/vq-recording-in-app.XXXXXX)
if [ -n "${KEEP_LOGS:-}" ]; then echo "logs kept in $out"; else trap 'rm -rf "$out"' EXIT; fi

cat >"$out/inside.sh" <<'INSIDE'
set -uo pipefail
root=$1 program=$2 pattern=$3 press=$4 out=$5 runs=$6 seconds=$7 contents=$8 sound=$9
log="$out/vorquell.log"
source "$root/tests/e2e/lib/program-log.sh"
source "$root/tests/e2e/island/island-steps.sh"
prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
mkdir -p "$(dirname "$prefs")"
cat >"$prefs" <<JSON
{"format": "vorquell-preferences", "version": 1, "values": {
  "recordingSystemAudio": {"bool": $([ "$sound" = 1 ] && echo true || echo false)},
  "recordingMicrophone": {"bool": $([ "$sound" = 1 ] && echo true || echo false)},
  "recordingQuality": {"string": "1080p30"}
}}
JSON
"$pattern" ${contents:+--contents="$contents"} >"$out/pattern.log" 2>&1 & shower=$!
tone=""
if [ "$sound" = 1 ]; then
  # Sound playing throughout, as a person records a video with its sound.
  ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:sample_rate=48000" -f pulse -buffer_duration 500 -device vq_null tone \
    >"$out/tone.log" 2>&1 & tone=$!
fi
trap 'kill $shower ${tone:-} ${pid:-} 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 1 600); do grep -q shown "$out/pattern.log" && break; sleep 0.05; done
QT_MESSAGE_PATTERN='%{time boot} %{category} %{message}' QT_LOGGING_RULES="vorquell.*=true" \
  "$program" >"$log" 2>&1 & pid=$!
wait_for "launched"
xdotool mousemove 960 540
# The stamp of the N-th line holding TEXT, in seconds.
stamp() { grep -- "$1" "$log" | sed -n "${2}p" | awk '{ print $1 }'; }
# CPU seconds (user + system) of the process, and of its main thread.
cpu() { awk -v t="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / t }' "$1"; }
# Times the main thread went to sleep and woke again: its wake-ups, a count the load does not change.
switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "$1"; }
usage() {  # label: the main thread's and the process's CPU over the window, in % of a core
  local main0 all0 main1 all1 wake0 wake1
  main0=$(cpu /proc/$pid/task/$pid/stat); all0=$(cpu /proc/$pid/stat)
  wake0=$(switches /proc/$pid/task/$pid/status)
  if [ -n "${PROFILE:-}" ]; then
    # Where the main thread's time goes: CPU-clock samples of that thread alone, every 100 µs of
    # its CPU time (the sampling itself adds a little to the figures of a profiled run).
    perf record -q -e cpu-clock -c 100000 --call-graph dwarf,16384 -t "$pid" -o "$out/perf-$1.data" -- sleep "$seconds" >/dev/null 2>&1
  else
    sleep "$seconds"  # the measuring window itself, not a wait for the program
  fi
  main1=$(cpu /proc/$pid/task/$pid/stat); all1=$(cpu /proc/$pid/stat)
  wake1=$(switches /proc/$pid/task/$pid/status)
  awk -v l="$1" -v a="$main0" -v b="$main1" -v c="$all0" -v d="$all1" -v s="$seconds" -v w0="$wake0" -v w1="$wake1" \
    'BEGIN { printf "cpu %s %.2f %.2f %.1f\n", l, (b - a) / s * 100, (d - c) / s * 100, (w1 - w0) / s }' >>"$out/results"
}
# The idle baseline once the launch work is over: the process has used no CPU for a whole second.
for _ in $(seq 1 60); do
  before=$(cpu /proc/$pid/stat); sleep 1; [ "$(cpu /proc/$pid/stat)" = "$before" ] && break
done
usage idle
for i in $(seq 1 "$runs"); do
  key=$("$press" ctrl+alt+v)
  wait_for "recording set up: full screen" "$i"
  wait_for "recording set-up keys armed" "$i"
  # With sound, Return once the set-up holds the system sound ready, as a person reading it would:
  # sound a player has mixed ahead (half a second here) is heard before the recording's clock
  # starts, and a Return at once would wait for it.
  [ "$sound" = 1 ] && wait_for "system sound ready" "$i"
  [ "$i" = "$runs" ] && usage setup
  begin=$("$press" Return)
  wait_for "recording began" "$i"
  awk -v k="$key" -v s="$(stamp 'recording set up: full screen' "$i")" -v b="$begin" -v f="$(stamp 'recording began' "$i")" \
    'BEGIN { printf "run %d %.1f %.1f\n", '"$i"', (s - k) * 1000, (f - b) * 1000 }' >>"$out/results"
  [ "$i" = "$runs" ] && usage recording
  "$press" ctrl+alt+v >/dev/null
  wait_for "recording saved:" "$i"
done

# The last video's card lands on the shelf after "saved": a drag made while it lands can end off
# the size the pointer drew (a run ended at 1283x720 and waited for 1280x720 in vain).
wait_for "vorquell.shelf stored " "$runs"
# An area of 1280x720: its border stands around it while set up and turns while recording. The
# full-screen rows above are the same island without a border (it goes when a full-screen
# recording begins), so the difference is the border's own.
"$press" ctrl+alt+r >/dev/null
wait_for "overlay has the keyboard and the pointer"
wait_for "overlay entry fade done"
# Ctrl keeps the ends where the pointer is: the area's ends otherwise snap onto edges the frozen
# picture shows within a few pixels, and the moving pattern's square can stand there.
xdotool mousemove 321 181 keydown ctrl mousedown 1 mousemove 600 400 mousemove 1601 901
wait_for "overlay painted 1280x720 px"
xdotool mouseup 1 keyup ctrl
"$press" Return >/dev/null
wait_for "recording set up: area"
wait_for "recording set-up keys armed" $((runs + 1))
usage setup-area
"$press" Return >/dev/null
wait_for "recording began" $((runs + 1))
usage recording-area
# The island's pause button, where the island logged it; the pointer leaves at once. (A full
# screen's recording keeps the island off the screen, so the pause is the area's.)
settled_frame
at=$(grep -o "island button 19.0 at [0-9]*,[0-9]*" "$log" | tail -1 | awk '{ print $5 }' | tr , ' ')
# shellcheck disable=SC2086
xdotool mousemove $at click 1 mousemove 960 540
wait_for "recording phase: 4"
settled_frame
usage paused-area
"$press" ctrl+alt+r >/dev/null
wait_for "recording saved:" $((runs + 1))

# ffmpeg: a one-frame recording from its start to its exit, then CPU over the same window.
for i in $(seq 1 "$runs"); do
  s=$(date +%s.%N)
  ffmpeg -nostdin -y -v error -f x11grab -framerate 30 -video_size 1920x1080 -draw_mouse 1 -i "$DISPLAY" -frames:v 1 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$out/one.mp4"
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" 'BEGIN { printf "peer %.1f\n", (e - s) * 1000 }' >>"$out/results"
done
sound_in=()
if [ "$sound" = 1 ]; then
  sound_in=(-f pulse -i vq_null.monitor -f pulse -i default -map 0:v -map 1:a -map 2:a -c:a aac)
fi
/usr/bin/time -f "%U %S" -o "$out/ffmpeg.time" ffmpeg -nostdin -y -v error -f x11grab -framerate 30 \
  -video_size 1920x1080 -draw_mouse 1 -i "$DISPLAY" "${sound_in[@]}" -t "$seconds" -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$out/ffmpeg.mp4"
awk -v s="$seconds" '{ printf "cpu ffmpeg - %.2f\n", ($1 + $2) / s * 100 }' "$out/ffmpeg.time" >>"$out/results"
INSIDE

pulse=(); [ "$sound" = 1 ] && pulse=(--pulse)
"$root/tests/e2e/x-session" --wm "${pulse[@]}" --size 1920x1080 -- \
  bash "$out/inside.sh" "$root" "$program" "$pattern" "$press" "$out" "$runs" "$seconds" "$contents" "$sound" \
  || { tail -20 "$out/vorquell.log" >&2; exit 1; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
worst() { sort -n | tail -1; }
r="$out/results"
echo "Recording in the program at 1920x1080, 1080p30, screen ${contents:-bars}, sound $([ "$sound" = 1 ] && echo "system and microphone" || echo off) ($(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)), $runs runs"
echo "| from | to | median ms | worst ms | each run ms |"
echo "|---|---|---|---|---|"
printf '| Ctrl+Alt+V | set-up on the screen | %s | %s | %s |\n' "$(awk '/^run/ { print $3 }' "$r" | median)" \
  "$(awk '/^run/ { print $3 }' "$r" | worst)" "$(awk '/^run/ { printf "%s ", $3 }' "$r")"
printf '| Return | first recorded frame | %s | %s | %s |\n' "$(awk '/^run/ { print $4 }' "$r" | median)" \
  "$(awk '/^run/ { print $4 }' "$r" | worst)" "$(awk '/^run/ { printf "%s ", $4 }' "$r")"
printf '| ffmpeg x11grab start | first frame written (exit) | %s | %s | %s |\n' "$(awk '/^peer/ { print $2 }' "$r" | median)" \
  "$(awk '/^peer/ { print $2 }' "$r" | worst)" "$(awk '/^peer/ { printf "%s ", $2 }' "$r")"
echo
echo "CPU over ${seconds} s, % of one core (the main thread draws the bar, the border and the island)"
echo "| state | main thread | whole process | main thread wake-ups a second |"
echo "|---|---|---|---|"
awk '/^cpu/ { printf "| %s | %s | %s | %s |\n", ($2 == "ffmpeg" ? "ffmpeg x11grab ultrafast" : "Vorquell " $2), $3, $4, ($5 == "" ? "-" : $5) }' "$r"
awk '/^cpu idle/ { i = $3 } /^cpu (setup|recording|paused-area)/ { d[$2] = $3 - i } END { printf "bar, border and island, main thread less idle, %% of a core: set up %.2f, recording %.2f, an area paused %.2f\n", d["setup"], d["recording"], d["paused-area"] }' "$r"
awk '/^cpu / { c[$2] = $3 } END { printf "the area'"'"'s border alone, main thread, area less full screen, %% of a core: set up %.2f, recording %.2f\n", c["setup-area"] - c["setup"], c["recording-area"] - c["recording"] }' "$r"
