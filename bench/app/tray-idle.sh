#!/usr/bin/env bash
# The running program beside the tray screenshot tool a Linux user would pick instead (flameshot),
# one after the other under the same private X server with a window manager and a tray:
#   - start to tray icon: from the start of the process until its icon is docked in the tray;
#   - idle CPU: share of one core used over the 60 s after the icon appeared (target < 0.5 %);
#   - resident memory at the end of those 60 s (target < 60 MB).
#   tray-idle.sh [BUILD_DIR]        (IDLE_SECONDS=N shortens the idle window)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
program="$build/src/app/vorquell"
[ -x "$program" ] || { echo "tray-idle: $program is not built" >&2; exit 1; }
# The reference tool and a session bus (it needs one) are installed for the benchmark only.
if ! command -v flameshot >/dev/null || ! command -v dbus-launch >/dev/null; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    flameshot dbus-x11 >/dev/null
fi
idle=${IDLE_SECONDS:-60}

cat >"${TMPDIR:-/tmp}/vq-tray-idle-inside.sh" <<'INSIDE'
set -euo pipefail
source "$1"; program=$2; idle=$3
# x-session turns the program's info and debug lines on for tests; measure what users run.
unset QT_LOGGING_RULES
# A session bus, as desktops have (the reference tool needs one).
eval "$(dbus-launch --sh-syntax)"
trap 'kill $DBUS_SESSION_BUS_PID 2>/dev/null || true' EXIT
ticks=$(getconf CLK_TCK)
measure() {
  local name=$1 class=$2; shift 2
  local start end pid geometry
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 & pid=$!
  geometry=""
  for _ in $(seq 1 6000); do
    geometry=$(tray_icon_geometry "$class")
    [ -n "$geometry" ] && break
    sleep 0.01
  done
  end=$(date +%s%N)
  [ -n "$geometry" ] || { echo "$name: no tray icon" >&2; kill $pid; return 1; }
  local before after rss
  before=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
  sleep "$idle"
  after=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
  rss=$(awk '/^VmRSS/ { print $2 }' /proc/$pid/status)
  kill $pid; wait $pid 2>/dev/null || true
  awk -v n="$name" -v ms=$(( (end - start) / 1000000 )) -v cpu=$((after - before)) -v t="$ticks" -v s="$idle" -v rss="$rss" \
    'BEGIN { printf "| %s | %d ms | %.2f %% | %.1f MB |\n", n, ms, 100 * cpu / t / s, rss / 1024 }'
}
echo "| program | start to tray icon | idle CPU over ${idle} s | resident memory |"
echo "|---|---|---|---|"
measure vorquell vorquell "$program"
measure flameshot flameshot flameshot
INSIDE
"$root/tests/e2e/x-session" --wm --tray -- \
  bash "${TMPDIR:-/tmp}/vq-tray-idle-inside.sh" "$root/tests/e2e/app/tray-icon.sh" "$program" "$idle"
