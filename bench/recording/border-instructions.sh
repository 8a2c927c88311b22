#!/usr/bin/env bash
# Instructions per turn step of the border around a 1280x720 recorded area in a translucent window
# under a private X server, all the program's threads counted (Qt's helper threads too), under
# callgrind: a count the machine's load does not change. Two runs of different lengths, so what
# the start and the end cost drops out of the difference.
#   border-instructions.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
bench="$build/bench/recording/bench_recording_frame"
[ -x "$bench" ] || { echo "border-instructions: $bench is not built" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "border-instructions: valgrind is not installed" >&2; exit 1; }
out=$(mktemp -d /tmp/vq-border-instructions.XXXXXX)
trap 'rm -rf "$out"' EXIT
count() {  # steps: prints "instructions paints pixels"
  local line
  line=$("$root/tests/e2e/x-session" --size 1920x1080 -- valgrind --tool=callgrind --callgrind-out-file="$out/cg.%p" "$bench" --steps="$1" \
    2>"$out/valgrind.log")
  echo "$(awk '/Collected :/ { print $NF }' "$out/valgrind.log" | sort -n | tail -1) $(echo "$line" | awk '{ print $5, $7 }')"
}
read -r i0 p0 x0 < <(count 10)
read -r i1 p1 x1 < <(count 110)
awk -v i0="$i0" -v i1="$i1" -v p0="$p0" -v p1="$p1" -v x0="$x0" -v x1="$x1" 'BEGIN {
  printf "area border turn step: %.0f instructions, %.2f paints, %.0f pixels painted\n", (i1 - i0) / 100, (p1 - p0) / 100, (x1 - x0) / 100 }'
