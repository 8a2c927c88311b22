#!/usr/bin/env bash
# From the area hot key (pressed with XTest) to the overlay on screen (a root-window pixel read
# back until it is dimmed), under a private X server at 1920x1080, 3840x2160 and two 1920x1080
# monitors: Vorquell (the real program, Ctrl+Alt+S) beside flameshot's `gui` command sent to its
# running daemon. flameshot is installed here, for the benchmark only. Also runs the in-process
# benchmark of a pointer move to the repainted overlay with box detection.
#   overlay-latency.sh [BUILD_DIR]     (RUNS=N presses per tool, 30 by default; VQ_PRESS_GAP_MS=N pauses between presses)
# VQ_TIMELINE=1 also shows where each of Vorquell's presses spent its time (from its debug log).
# For a quick look while working: LAYOUTS="1920x1080 ..." picks screens, PEER=0 leaves flameshot
# out, MOVES=0 leaves the pointer-move benchmark out, KEEP_LOGS=1 keeps the logs. CONTENTS=busy|page
# covers the screen with that benchmark picture instead of the small pattern; CORES=list pins
# the X server and everything in it (taskset).
# "lost" counts the presses that showed no overlay within 10 s; the times leave them out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-30}
timer="$build/bench/capture/capture_overlay_timer"
program="$build/src/app/vorquell"
probe="$build/tests/e2e/capture/vq-capture-probe"
show="$build/bench/foundation/png_show_screen"
contents=${CONTENTS:-pattern}
pin=(); [ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")
for tool in "$timer" "$program" "$probe" "$show" "$build/bench/capture/bench_selection_overlay"; do
  [ -x "$tool" ] || { echo "overlay-latency: $tool is not built" >&2; exit 1; }
done
if ! command -v flameshot >/dev/null || ! command -v dbus-run-session >/dev/null; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends flameshot dbus >/dev/null
fi
out=$(mktemp -d /tmp/vq-overlay-latency.XXXXXX)
if [ -n "${KEEP_LOGS:-}" ]; then echo "logs kept in $out"; else trap 'rm -rf "$out"' EXIT; fi

cat >"$out/inside.sh" <<'INSIDE'
set -uo pipefail
timer=$1 program=$2 probe=$3 out=$4 name=$5 runs=$6 show=$7 contents=$8
export HOME=$out/home-$name XDG_CONFIG_HOME=$out/home-$name/.config XDG_DATA_HOME=$out/home-$name/.local/share
mkdir -p "$XDG_CONFIG_HOME"
# A desktop's background, painted as every desktop paints it: Xvfb leaves the memory of a screen
# that nothing has drawn on unwritten, and the first overlay would pay for its pages.
xsetroot -solid '#3b4252'
# A pattern under the sampled pixel, so that dimming changes it (or a whole busy screen).
if [ "$contents" = pattern ]; then
  "$probe" pattern 0 0 800 600 >"$out/pattern.log" 2>&1 & pattern=$!
  for _ in $(seq 1 400); do grep -q ready "$out/pattern.log" && break; sleep 0.05; done
else
  "$show" "$contents" >"$out/pattern.log" 2>&1 & pattern=$!
  for _ in $(seq 1 2400); do grep -q shown "$out/pattern.log" && break; sleep 0.05; done
fi
xdotool mousemove 400 300
# Each log line starts with the monotonic clock in seconds, the clock the timer's press times use.
QT_MESSAGE_PATTERN='%{time boot} %{category} %{message}' QT_LOGGING_RULES="vorquell.*=true" \
  "$program" >"$out/vorquell-$name.out" 2>&1 & vq=$!
# Ready once launched, with its overlay windows made and the memory of the first picture in place,
# and at rest: no CPU used for half a second (the shelf shown at launch has gone), as a person's
# press meets it.
for _ in $(seq 1 600); do
  grep -q "overlay windows prepared" "$out/vorquell-$name.out" && grep -q "screen capture: ready" "$out/vorquell-$name.out" && break
  sleep 0.05
done
last=$(awk '{print $14 + $15}' "/proc/$vq/stat") still=0
for _ in $(seq 1 300); do
  sleep 0.1
  now=$(awk '{print $14 + $15}' "/proc/$vq/stat")
  if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; fi
  last=$now
  [ "$still" -ge 5 ] && break
done
"$timer" "$runs" 300 200 hotkey >"$out/vorquell-$name.log"
kill $vq; wait $vq 2>/dev/null
if [ "${PEER:-1}" = 0 ]; then kill $pattern 2>/dev/null; wait 2>/dev/null; exit 0; fi
flameshot >"$out/flameshot-daemon.log" 2>&1 & daemon=$!
for _ in $(seq 1 200); do flameshot --version >/dev/null 2>&1 && break; sleep 0.05; done
"$timer" "$runs" 300 200 command flameshot gui >"$out/flameshot-$name.log" 2>"$out/flameshot-$name.err" || true
kill $daemon $pattern 2>/dev/null; wait 2>/dev/null
INSIDE

presses=()
echo "cores ${CORES:-all}, $runs presses, screen ${contents}; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-16s %-10s %10s %10s %6s\n' screen tool "median ms" "p95 ms" lost
for layout in "1920x1080:--size:1920x1080" "3840x2160:--size:3840x2160" \
              "2x1920x1080:--monitor-layout:1920x1080+0+0 1920x1080+1920+0"; do
  name=${layout%%:*}; rest=${layout#*:}; option=${rest%%:*}; geometry=${rest#*:}
  case " ${LAYOUTS:-$name} " in *" $name "*) ;; *) continue ;; esac
  "${pin[@]}" "$root/tests/e2e/x-session" --wm "$option" "$geometry" -- dbus-run-session -- \
    bash "$out/inside.sh" "$timer" "$program" "$probe" "$out" "$name" "$runs" "$show" "$contents"
  for tool in vorquell flameshot; do
    log="$out/$tool-$name.log"
    [ -f "$log" ] || continue
    read -r _ median _ p95 _ lost < <(grep '^median' "$log" 2>/dev/null || echo "median - p95 - lost -")
    printf '%-16s %-10s %10s %10s %6s\n' "$name" "$tool" "$median" "$p95" "$lost"
    # Each press in order, so a slow first press (or any other outlier) shows where it sits.
    presses+=("$(printf '%-16s %-10s' "$name" "$tool") $(awk '/^run/ {printf "%s ", ($3 == "timed" ? "-" : $3)}' "$log" 2>/dev/null)")
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "each press, in order (ms):"
printf '%s\n' "${presses[@]}"
# Where each press's time went, from the program's log lined up with the timer's press times:
# milliseconds after the press at which the hot key was read, the snapshot began and ended, the
# overlay was presented and shown, and its first frame painted; then the time its pixels showed.
timeline() {
  awk '
    FNR == NR { if ($1 == "run" && $3 != "timed") { n = $2; start[n] = $6; total[n] = $3; runs[++count] = n } next }
    {
      stamp = $1 * 1000
      event = ""
      if ($0 ~ /hot key [0-9]+ read/) event = "key"
      else if ($0 ~ /snapshot started/) event = "snap"
      else if ($0 ~ /snapshot taken/) event = "taken"
      else if ($0 ~ /overlay presenting/) event = "present"
      else if ($0 ~ /selection overlay shown/) event = "shown"
      else if ($0 ~ /overlay first frame painted/) { event = "painted"; paint = $(NF - 1) }
      if (event == "") next
      for (i = count; i >= 1; --i) {
        n = runs[i]
        if (start[n] <= stamp + 1) {
          if (!((n, event) in at)) { at[n, event] = stamp - start[n]; if (event == "painted") paintMs[n] = paint }
          break
        }
      }
    }
    END {
      printf "%4s %8s %8s %8s %8s %8s %8s %8s %8s\n", "run", "key", "snap", "taken", "present", "shown", "painted", "(paint)", "seen"
      for (i = 1; i <= count; ++i) {
        n = runs[i]
        printf "%4s", n
        split("key snap taken present shown painted", names, " ")
        for (j = 1; j <= 6; ++j) printf " %8s", ((n, names[j]) in at) ? sprintf("%.0f", at[n, names[j]]) : "-"
        printf " %8s %8s\n", (n in paintMs) ? sprintf("%.1f", paintMs[n]) : "-", total[n]
      }
    }' "$1" "$2"
}
if [ -n "${VQ_TIMELINE:-}" ]; then
  for layout in 1920x1080 3840x2160 2x1920x1080; do
    [ -f "$out/vorquell-$layout.log" ] || continue
    echo
    echo "$layout vorquell, each press (ms after the press):"
    timeline "$out/vorquell-$layout.log" "$out/vorquell-$layout.out"
  done
fi

[ "${MOVES:-1}" = 0 ] && exit 0
echo
echo "pointer move to repainted overlay, with box detection (offscreen; Repaint: what changed, FullPaint: the whole display):"
"$build/bench/capture/bench_selection_overlay" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
