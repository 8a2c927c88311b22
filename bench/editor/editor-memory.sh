#!/usr/bin/env bash
# The editor's memory in the real program under its own X server with a window manager, on the
# bench's 1920x1080 text screenshot opened as a stored capture: the resident memory idle (after the
# launch's own memory relief), with the editor open on its first frame, after its text mode has
# read the image, and 60 s after the editor closed, with each figure's distance from the idle one.
#   bash bench/editor/editor-memory.sh [build-dir]   (TEXT=0 leaves the text mode out)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$build/src/app/vorquell
helper=$build/bench/editor/editor_ocr_screenshot
for tool in "$bin" "$helper"; do
  [ -x "$tool" ] || { echo "build $tool first"; exit 1; }
done
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
inner=$(mktemp)
trap 'rm -f "$inner"' EXIT
cat >"$inner" <<'INNER'
set -uo pipefail
bin=$1; helper=$2; lib=$3; text=$4
work=$(mktemp -d)
log=$work/vorquell.log
trap 'kill ${pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
source "$lib/program-log.sh"
source "$lib/editor-window.sh"
editor_title='^Vorquell$'
read -r screen_w screen_h < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
# Resident kB by mapping (the heap, each library, anonymous memory) of a copy of smaps.
by_mapping() { awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6 } /^Rss:/ { r[name] += $2 } END { for (n in r) print n, r[n] }' "$1" | sort; }
rss() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$pid/status"; }
editor_gone() { [ -z "$(visible_window "$editor_title")" ]; }
"$helper" make "$work/screen.png"
rm -rf "$XDG_DATA_HOME/Vorquell"
"$bin" "$work/screen.png" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_for "stored "
# The launch gives back its start-up memory after a few seconds; idle is taken as late as the
# figure after the editor, a minute on.
sleep 60
idle=$(rss); cp "/proc/$pid/smaps" "$work/idle.smaps"
open_from_card 1
open=$(rss)
read=$open
if [ "$text" = 1 ]; then
  press_button text
  wait_for "editor recognised"
  read=$(rss)
fi
xdotool key Escape
xdotool key Escape
wait_for "editor closed"
wait_until "the editor window to go" editor_gone
sleep 60
after=$(rss); cp "/proc/$pid/smaps" "$work/after.smaps"
echo "resident memory: idle ${idle} MiB; editor open ${open} MiB (+$((open - idle))); text read ${read} MiB (+$((read - idle))); 60 s after the editor closed ${after} MiB (+$((after - idle)))"
echo "what stayed since idle (over 300 kB):"
join -a1 -a2 -e0 -o 0,1.2,2.2 <(by_mapping "$work/idle.smaps") <(by_mapping "$work/after.smaps") |
  awk '$3 - $2 > 300 { printf "  %6d kB %s\n", $3 - $2, $1 }' | sort -rn
echo "recognition engines made: $(grep -c "text recognition engine ready" "$log"), $(grep -o "editor recognised [0-9]* text lines" "$log" | tail -1)"
INNER
"$root/tests/e2e/x-session" --wm -- bash "$inner" "$bin" "$helper" "$root/tests/e2e/lib" "${TEXT:-1}"
