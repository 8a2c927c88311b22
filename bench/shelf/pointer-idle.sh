#!/bin/bash
# CPU of the shelf while nothing happens and while the pointer runs along the top edge.
#   bash bench/shelf/pointer-idle.sh BUILD-DIR [SECONDS]
# Runs the shelf probe (the real controller, its pointer tick and the X pointer service) under
# its own X server with a window manager, and reads the probe's CPU time (utime + stime from
# /proc) and its context switches (wake-ups) over each phase:
#   rest   the pointer at rest in the middle of the screen, after the tick has gone to sleep
#   edge   the pointer moving back and forth along the top edge (the shelf revealed)
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
probe=$build/tests/e2e/shelf/vq-shelf-probe
[ -x "$probe" ] || { echo "build vq-shelf-probe first" >&2; exit 1; }

inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -euo pipefail
probe=$1; seconds=$2
work=$(mktemp -d)
mkfifo "$work/in"
"$probe" prepare "$work/store" 5 >/dev/null
xdotool mousemove 960 600
"$probe" run "$work/store" "$work/saved" hidden <"$work/in" >"$work/out" 2>/dev/null &
pid=$!
exec 3>"$work/in"
for _ in $(seq 1 600); do grep -q '^ready' "$work/out" && break; sleep 0.05; done
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$pid/status"; }
hz=$(getconf CLK_TCK)
# Let the tick fall asleep (1.5 s at rest), then measure.
sleep 3
t0=$(ticks); s0=$(switches)
sleep "$seconds"
t1=$(ticks); s1=$(switches)
rest_cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }')
rest_wakeups=$(awk -v a="$s0" -v b="$s1" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) / s }')
# Along the top edge: the shelf reveals and follows the pointer.
xdotool mousemove 959 0 mousemove_relative -- 1 0
for _ in $(seq 1 600); do grep -q 'expanded 1' "$work/out" && break; sleep 0.05; done
t0=$(ticks); s0=$(switches)
end=$((SECONDS + seconds))
x=700
while [ $SECONDS -lt $end ]; do
  x=$(( x >= 1220 ? 700 : x + 20 ))
  xdotool mousemove "$x" 0 mousemove_relative -- 1 0
  sleep 0.02
done
t1=$(ticks); s1=$(switches)
edge_cpu=$(awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (b - a) / hz / s }')
edge_wakeups=$(awk -v a="$s0" -v b="$s1" -v s="$seconds" 'BEGIN { printf "%.1f", (b - a) / s }')
echo quit >&3
wait "$pid" || true
rm -rf "$work"
printf '| phase | CPU (%% of one core) | wake-ups per second |\n|---|---|---|\n'
printf '| pointer at rest, tick asleep | %s | %s |\n' "$rest_cpu" "$rest_wakeups"
printf '| pointer moving along the top edge | %s | %s |\n' "$edge_cpu" "$edge_wakeups"
INNER
"$root/tests/e2e/x-session" --wm -- bash "$inner" "$probe" "$seconds"
