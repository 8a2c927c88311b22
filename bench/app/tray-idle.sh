#!/usr/bin/env bash
# The running program beside the tray screenshot tool a Linux user would pick instead (flameshot),
# one after the other under the same private X server with a window manager and a tray, an empty
# shelf (the harness's private home):
#   - at 1920x1080: start to tray icon (from the start of the process until its icon is docked),
#     the launch work after it (until the program has used no CPU for a second: how long, and the
#     CPU it took), idle CPU (share of one core over the IDLE_SECONDS after that; target 0) and
#     resident memory at their end (target: at most 60 MB at 60 s);
#   - at 3840x2160: resident memory right after ten full-screen captures to the clipboard, and
#     IDLE_SECONDS later (target: under 90 MB within 60 s).
# Vorquell's resident memory is also broken down from /proc/PID/smaps: anonymous (heap, stacks),
# shared libraries (and how many), other mapped files (fonts, the program itself), shared memory.
#   tray-idle.sh [BUILD_DIR]        (IDLE_SECONDS=N changes the idle window, 60 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/src/app/vorquell"
timer="$build/bench/capture/capture_clip_timer"
for tool in "$program" "$timer"; do
  [ -x "$tool" ] || { echo "tray-idle: $tool is not built" >&2; exit 1; }
done
# The reference tool and a session bus (it needs one) are installed for the benchmark only.
if ! command -v flameshot >/dev/null || ! command -v dbus-launch >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    flameshot dbus-x11 >/dev/null
fi
idle=${IDLE_SECONDS:-60}
out=$(mktemp -d /tmp/vq-tray-idle.XXXXXX)
trap 'rm -rf "$out"' EXIT

cat >"$out/inside.sh" <<'INSIDE'
set -euo pipefail
source "$1"; program=$2; timer=$3; idle=$4; phase=$5; out=$6
# x-session turns the program's info and debug lines on for tests; measure what users run, with
# the one line that tells the full-screen capture is ready.
export QT_LOGGING_RULES="vorquell.capture.info=true"
# A session bus, as desktops have (the reference tool needs one).
eval "$(dbus-launch --sh-syntax)"
trap 'kill $DBUS_SESSION_BUS_PID 2>/dev/null || true' EXIT
xsetroot -solid '#3b4252'
ticks=$(getconf CLK_TCK)
mb() { awk '/^VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$1/status"; }
# Resident memory by kind, from smaps.
breakdown() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      path = (NF >= 6) ? $6 : ""
      if (path == "" || path ~ /^\[(heap|anon|stack)/) kind = "anonymous"
      else if (path ~ /^\/(memfd:|SYSV)/) kind = "shared memory"
      else if (path ~ /\.so(\.[0-9]+)*$/) { kind = "libraries"; libs[path] = 1 }
      else if (path ~ /^\[/) kind = "kernel"
      else kind = "other files"
      next
    }
    /^Rss:/ { rss[kind] += $2 }
    END {
      n = 0; for (l in libs) n++
      printf "anonymous %.1f, libraries %.1f (%d), other files %.1f, shared memory %.1f", rss["anonymous"] / 1024,
        rss["libraries"] / 1024, n, rss["other files"] / 1024, rss["shared memory"] / 1024
    }' "/proc/$1/smaps"
}
start() {
  local class=$1; shift
  started=$(date +%s%N)
  "$@" >"$out/$class.log" 2>&1 & pid=$!
  geometry=""
  for _ in $(seq 1 6000); do
    geometry=$(tray_icon_geometry "$class")
    [ -n "$geometry" ] && break
    sleep 0.01
  done
  docked=$(date +%s%N)
  [ -n "$geometry" ] || { echo "$class: no tray icon" >&2; kill $pid; return 1; }
}
stop() { kill $pid; wait $pid 2>/dev/null || true; }
ready() {
  for _ in $(seq 1 600); do grep -q "full-screen capture ready" "$out/vorquell.log" && return 0; sleep 0.05; done
  echo "vorquell did not get ready" >&2; return 1
}
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# settle: waits (at most 30 s) until the program has used no CPU for a whole second, and sets
# $settled to when that second began. What a program does once after its icon docks (Vorquell
# takes a picture of each display and warms its PNG encoder up, so the first capture is quick)
# is launch work, reported apart from the idle CPU that follows it.
settle() {
  local last now i
  last=$(cpu $pid); settled=$(date +%s%N)
  for ((i = 0; i < 300; i++)); do
    sleep 0.1
    now=$(cpu $pid)
    if [ "$now" != "$last" ]; then last=$now; settled=$(date +%s%N); fi
    [ $(( $(date +%s%N) - settled )) -ge 1000000000 ] && return 0
  done
}

if [ "$phase" = idle ]; then
  for name in vorquell flameshot; do
    if [ $name = vorquell ]; then start vorquell "$program"; else start flameshot flameshot; fi
    atDock=$(cpu $pid)
    settle
    before=$(cpu $pid)
    sleep "$idle"  # the measured window itself
    after=$(cpu $pid)
    awk -v n="$name" -v ms=$(( (docked - started) / 1000000 )) -v settle=$(( (settled - docked) / 1000000 )) \
      -v launch=$((before - atDock)) -v c=$((after - before)) -v t="$ticks" -v s="$idle" -v rss="$(mb $pid)" \
      'BEGIN { printf "| %s | %d ms | %d ms, %.2f s CPU | %.2f %% | %s |\n", n, ms, settle, launch / t, 100 * c / t / s, rss }' \
      >>"$out/idle.md"
    [ $name = vorquell ] && breakdown $pid >"$out/idle-breakdown"
    stop
  done
else
  for name in vorquell flameshot; do
    if [ $name = vorquell ]; then
      start vorquell "$program"; ready
      xdotool mousemove 200 200
      "$timer" 10 hotkey >"$out/timer.log"
    else
      start flameshot flameshot
      for _ in $(seq 1 10); do flameshot full -c >/dev/null 2>&1; done
    fi
    busy=$(mb $pid)
    sleep "$idle"  # the measured window itself
    echo "| $name | $busy | $(mb $pid) |" >>"$out/captures.md"
    [ $name = vorquell ] && breakdown $pid >"$out/captures-breakdown"
    stop
  done
fi
INSIDE

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$root/tests/e2e/x-session" --wm --tray -- \
  bash "$out/inside.sh" "$root/tests/e2e/app/tray-icon.sh" "$program" "$timer" "$idle" idle "$out"
"$root/tests/e2e/x-session" --wm --tray --size 3840x2160 -- \
  bash "$out/inside.sh" "$root/tests/e2e/app/tray-icon.sh" "$program" "$timer" "$idle" captures "$out"
echo
echo "1920x1080, empty shelf"
echo "| program | start to tray icon | icon to settled (launch work) | idle CPU over ${idle} s once settled | resident memory then |"
echo "|---|---|---|---|---|"
cat "$out/idle.md"
echo "vorquell, MB: $(cat "$out/idle-breakdown")"
echo
echo "3840x2160, ten full-screen captures to the clipboard"
echo "| program | resident memory after the captures | ${idle} s later |"
echo "|---|---|---|"
cat "$out/captures.md"
echo "vorquell ${idle} s later, MB: $(cat "$out/captures-breakdown")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
