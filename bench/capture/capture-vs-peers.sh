#!/usr/bin/env bash
# The two capture paths on screens with real content, beside the tools a user would pick instead
# and beside their floors, all in one run and pinned to the same cores:
#   hot key to pasteable PNG: Vorquell (Ctrl+Alt+F, capture_clip_timer) beside scrot writing a
#     file that xclip loads; floor: the bare shared-memory read + pngData alone on the same frame
#     + the clipboard hand-over of that PNG (capture_floors png; it also prints the encode after
#     each press's pause, paused-encode, beside the floor and not in it);
#   hot key to overlay painted: Vorquell (Ctrl+Alt+S, capture_overlay_timer) beside `flameshot
#     gui` sent to its running daemon; floor: the bare read + a prepared window's first paint of
#     the dimmed frame (capture_floors overlay).
# Screens: a busy picture (ImageMagick's plasma fractal, fixed seed), a page (rendered text and
# interface shapes) and the solid desktop, at 1920x1080 and 3840x2160. scrot, xclip and flameshot
# are installed here, for the benchmark only. Ratios: peer / Vorquell (how many times faster) and
# Vorquell / floor.
#   capture-vs-peers.sh [BUILD_DIR]   RUNS=N presses per tool (20); CORES=list for taskset (0-3);
#   SIZES="1920x1080 3840x2160"; CONTENTS="busy page solid"; PEERS=0 leaves the peers out;
#   KEEP_LOGS=1 keeps the logs (with the program's own timing log) and prints where the PNG
#   presses spent their time (press-steps.sh); GAP_MS=N pauses N ms after each PNG is read (300:
#   the last capture's flash and toast still show and are taken off first; 3000: each press meets
#   a screen where they are gone, as a person's next capture mostly does).
# Before its overlay presses the program is left to finish the captures' work (no CPU used for
# half a second), so the overlay is timed from a program at rest, as a person meets it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-20}
cores=${CORES:-0-3}
sizes=${SIZES:-1920x1080 3840x2160}
contents=${CONTENTS:-busy page solid}
peers=${PEERS:-1}
export VQ_PRESS_GAP_MS=${GAP_MS:-300}
clip="$build/bench/capture/capture_clip_timer"
overlay="$build/bench/capture/capture_overlay_timer"
floors="$build/bench/capture/capture_floors"
show="$build/bench/foundation/png_show_screen"
program="$build/src/app/vorquell"
for tool in "$clip" "$overlay" "$floors" "$show" "$program"; do
  [ -x "$tool" ] || { echo "capture-vs-peers: $tool is not built" >&2; exit 1; }
done
missing=()
command -v convert >/dev/null || missing+=(imagemagick)
command -v dbus-run-session >/dev/null || missing+=(dbus)
command -v xclip >/dev/null || missing+=(xclip)
if [ "$peers" != 0 ]; then
  command -v scrot >/dev/null || missing+=(scrot)
  command -v flameshot >/dev/null || missing+=(flameshot)
fi
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi
out=$(mktemp -d /tmp/vq-capture-vs-peers.XXXXXX)
if [ -n "${KEEP_LOGS:-}" ]; then echo "logs kept in $out"; else trap 'rm -rf "$out"' EXIT; fi

cat >"$out/inside.sh" <<'INSIDE'
set -uo pipefail
# at_rest PID: waits (at most 30 s) until the process has used no CPU for half a second.
at_rest() {
  local last now still=0
  last=$(awk '{print $14 + $15}' "/proc/$1/stat")
  for _ in $(seq 1 300); do
    sleep 0.1
    now=$(awk '{print $14 + $15}' "/proc/$1/stat")
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$now
    [ "$still" -ge 5 ] && return 0
  done
}
clip=$1 overlay=$2 floors=$3 show=$4 program=$5 out=$6 name=$7 content=$8 runs=$9 peers=${10}
xsetroot -solid '#3b4252'
if [ "$content" != solid ]; then
  "$show" "$content" >"$out/show-$name.log" 2>&1 & shower=$!
  for _ in $(seq 1 2400); do grep -q shown "$out/show-$name.log" && break; sleep 0.05; done
  grep -q shown "$out/show-$name.log" || { echo "the picture was not shown" >&2; cat "$out/show-$name.log" >&2; exit 1; }
fi
"$floors" png "$runs" >"$out/floor-png-$name.log" 2>&1
"$floors" overlay "$runs" >"$out/floor-overlay-$name.log" 2>&1
xdotool mousemove 400 300
QT_MESSAGE_PATTERN='%{time boot} %{category} %{message}' QT_LOGGING_RULES="vorquell.*=true" \
  "$program" >"$out/program-$name.log" 2>&1 & vq=$!
for _ in $(seq 1 1200); do
  grep -q "full-screen capture ready" "$out/program-$name.log" && grep -q "overlay windows prepared" "$out/program-$name.log" \
    && grep -q "screen capture: ready" "$out/program-$name.log" && break
  sleep 0.05
done
"$clip" "$runs" hotkey >"$out/vq-png-$name.log" 2>&1
at_rest "$vq"
"$overlay" "$runs" 400 300 hotkey >"$out/vq-overlay-$name.log" 2>&1
kill $vq; wait $vq 2>/dev/null
if [ "$peers" != 0 ]; then
  "$clip" "$runs" sh -c "scrot -o $out/scrot.png && xclip -selection clipboard -t image/png -i $out/scrot.png" \
    >"$out/peer-png-$name.log" 2>&1
  flameshot >"$out/flameshot-daemon.log" 2>&1 & daemon=$!
  for _ in $(seq 1 200); do flameshot --version >/dev/null 2>&1 && break; sleep 0.05; done
  "$overlay" "$runs" 400 300 command flameshot gui >"$out/peer-overlay-$name.log" 2>&1
  kill $daemon 2>/dev/null; wait $daemon 2>/dev/null
fi
[ -n "${shower:-}" ] && kill $shower 2>/dev/null
wait 2>/dev/null
true
INSIDE

field() {  # field FILE KEY: the number after KEY on the file's summary line
  awk -v key="$2" '{ for (i = 1; i < NF; ++i) if ($i == key) { v = $(i + 1) } } END { print (v == "" ? "-" : v) }' "$1" 2>/dev/null || echo -
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.1f", a / b; else print "-" }'; }

echo "cores $cores, $runs presses per tool, ${VQ_PRESS_GAP_MS} ms after each PNG; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-22s %-8s %9s %9s %12s %9s %12s %9s %9s %9s\n' screen path "vq p50" "vq p95" peer "peer p50" floor "floor ms" "peer/vq" "vq/floor"
for size in $sizes; do
  for content in $contents; do
    name="$content-$size"
    taskset -c "$cores" "$root/tests/e2e/x-session" --wm --size "$size" -- dbus-run-session -- \
      bash "$out/inside.sh" "$clip" "$overlay" "$floors" "$show" "$program" "$out" "$name" "$content" "$runs" "$peers" \
      || echo "($name: the session failed)"
    vq50=$(field "$out/vq-png-$name.log" median) vq95=$(field "$out/vq-png-$name.log" p95)
    peer50=$(field "$out/peer-png-$name.log" median) floor=$(field "$out/floor-png-$name.log" floor)
    printf '%-22s %-8s %9s %9s %12s %9s %12s %9s %9s %9s\n' "$name" png "$vq50" "$vq95" scrot+xclip "$peer50" \
      "read+enc+hand" "$floor" "$(ratio "$peer50" "$vq50")" "$(ratio "$vq50" "$floor")"
    echo "    png floor: $(cat "$out/floor-png-$name.log" 2>/dev/null | tail -1)"
    if [ -n "${KEEP_LOGS:-}" ]; then
      echo "    png steps, median ms after the press: $(bash "$here/press-steps.sh" "$out/vq-png-$name.log" \
        "$out/program-$name.log" 2>/dev/null || echo -)"
    fi
    vq50=$(field "$out/vq-overlay-$name.log" median) vq95=$(field "$out/vq-overlay-$name.log" p95)
    peer50=$(field "$out/peer-overlay-$name.log" median) floor=$(field "$out/floor-overlay-$name.log" floor)
    printf '%-22s %-8s %9s %9s %12s %9s %12s %9s %9s %9s\n' "$name" overlay "$vq50" "$vq95" "flameshot gui" "$peer50" \
      "read+paint" "$floor" "$(ratio "$peer50" "$vq50")" "$(ratio "$vq50" "$floor")"
    echo "    overlay floor: $(cat "$out/floor-overlay-$name.log" 2>/dev/null | tail -1); lost presses: $(field "$out/vq-overlay-$name.log" lost)"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
