#!/usr/bin/env bash
# Opening a stored capture: a double click on its shelf card to the editor's first painted frame
# with the image, in the real program under its own X server with a window manager, beside the
# image viewer feh opening the same PNG file (to its window on the screen: feh maps its window
# once the image is loaded and draws it on the first expose). A 1920x1080, a 3840x2160 and a
# 5120x2880 capture.
#   bash bench/editor/open-vs-feh.sh [build-dir]   (RUNS=7 by default)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$build/src/app/vorquell
helper=$build/bench/editor/editor_ocr_screenshot
for tool in "$bin" "$helper"; do
  [ -x "$tool" ] || { echo "build $tool first"; exit 1; }
done
if ! command -v feh >/dev/null; then
  # Only the benchmark uses the viewer.
  echo "installing feh for the benchmark"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends feh >/dev/null
fi
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -uo pipefail
bin=$1; helper=$2; runs=$3; lib=$4
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill ${pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
export QT_MESSAGE_PATTERN='%{time yyyy-MM-ddThh:mm:ss.zzz} %{message}'
source "$lib/program-log.sh"
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
"$helper" make "$work/1920x1080.png"
for size in 3840x2160 5120x2880; do /usr/bin/convert "$work/1920x1080.png" -resize "$size!" "$work/$size.png"; done
now() { date +%s%3N; }
logged_at() { date -d "$(grep -- "$1" "$log" | sed -n "${2}p" | cut -d' ' -f1)" +%s%3N; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
editor_gone() { [ -z "$(visible_window '^Vorquell$')" ]; }
feh_shown() { xdotool search --onlyvisible --class feh >/dev/null 2>&1; }

for size in 1920x1080 3840x2160 5120x2880; do
  rm -rf "$XDG_DATA_HOME/Vorquell"
  : >"$log"
  "$bin" "$work/$size.png" >"$log" 2>&1 & pid=$!
  wait_for "launched"
  wait_for "stored "
  ours=()
  for ((i = 1; i <= runs; i++)); do
    xdotool mousemove $((screen_w / 2)) 0 mousemove_relative -- 1 0
    wait_shelf_down; shelf=$window
    eval "$(xdotool getwindowgeometry --shell "$shelf")"
    wait_shelf_takes_pointer $((WIDTH / 2)) $((HEIGHT / 2))
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    start=$(now)
    double_click_card
    wait_for "editor first frame" "$i"
    # From the second click, as a person's double click opens on it.
    ours+=($(( $(logged_at "editor first frame" "$i") - start - double_click_gap_ms )))
    xdotool key Escape
    wait_for "editor closed" "$i"
    wait_until "the editor window to go" editor_gone
  done
  kill -TERM "$pid"; wait "$pid"; pid=""
  theirs=()
  for ((i = 1; i <= runs; i++)); do
    start=$(now)
    feh --geometry 1280x720 --scale-down "$work/$size.png" & viewer=$!
    while ! feh_shown; do :; done
    theirs+=($(( $(now) - start )))
    kill "$viewer"; wait "$viewer" 2>/dev/null
  done
  echo "$size: double click to the editor's first frame, median ${runs} runs $(median "${ours[@]}") ms (${ours[*]}); feh to its window $(median "${theirs[@]}") ms (${theirs[*]})"
done
INNER
"$root/tests/e2e/x-session" --wm -- bash "$inner" "$bin" "$helper" "${RUNS:-7}" "$root/tests/e2e/lib"
