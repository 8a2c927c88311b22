#!/usr/bin/env bash
# Times scrot writing the screen beside png_grab_screen (grab the screen, encode with pngData,
# write the file) on the benchmark pictures, each shown full-screen under a private X server at
# 1920x1080 and 3840x2160. Both are whole program runs, start-up included.
#   png-vs-scrot.sh [BUILD_DIR]     (RUNS=N sets the timed runs per command, 10 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-10}
show="$build/bench/foundation/png_show_screen"
grab="$build/bench/foundation/png_grab_screen"
for tool in "$show" "$grab"; do
  [ -x "$tool" ] || { echo "png-vs-scrot: $tool is not built" >&2; exit 1; }
done
command -v scrot >/dev/null || { echo "png-vs-scrot: scrot is missing (scripts/setup.sh)" >&2; exit 1; }

out=$(mktemp -d /tmp/vq-png-vs-scrot.XXXXXX)
trap 'rm -rf "$out"' EXIT

# Runs inside the X session: shows one picture, then times both commands on it.
cat >"$out/inside.sh" <<'INSIDE'
set -euo pipefail
show=$1 grab=$2 out=$3 kind=$4 size=$5 runs=$6
"$show" "$kind" >"$out/show.log" 2>&1 &
shower=$!
trap 'kill $shower 2>/dev/null; wait $shower 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do grep -q shown "$out/show.log" && break; sleep 0.05; done
grep -q shown "$out/show.log" || { echo "the picture was not shown" >&2; cat "$out/show.log" >&2; exit 1; }

scrot_file="$out/scrot-$kind-$size.png" vq_file="$out/vq-$kind-$size.png"
if command -v hyperfine >/dev/null; then
  hyperfine -N --style basic --warmup 2 --runs "$runs" --export-csv "$out/$kind-$size.csv" \
    -n scrot "scrot -o $scrot_file" -n pngData "$grab $vq_file" >"$out/hyperfine-$kind-$size.log"
  # command,mean,stddev,... in seconds
  awk -F, 'NR > 1 { printf "%s %.1f %.1f\n", $1, $2 * 1000, $3 * 1000 }' "$out/$kind-$size.csv" \
    >"$out/times-$kind-$size"
else
  for pair in "scrot:scrot -o $scrot_file" "pngData:$grab $vq_file"; do
    name=${pair%%:*} cmd=${pair#*:}
    $cmd; $cmd  # warm-up
    start=$(date +%s%N)
    for _ in $(seq 1 "$runs"); do $cmd; done
    end=$(date +%s%N)
    awk -v name="$name" -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%s %.1f -\n", name, ns / n / 1e6 }' \
      >>"$out/times-$kind-$size"
  done
fi
"$grab" "$vq_file" --timings 2>"$out/split-$kind-$size"
INSIDE

printf '%-22s %-8s %12s %10s %12s\n' picture command "mean ms" "± ms" "file bytes"
for size in 1920x1080 3840x2160; do
  for kind in interface photo busy; do
    "$root/tests/e2e/x-session" --size "$size" -- bash "$out/inside.sh" "$show" "$grab" "$out" "$kind" "$size" "$runs"
    while read -r name mean sd; do
      file="$out/$([ "$name" = scrot ] && echo scrot || echo vq)-$kind-$size.png"
      printf '%-22s %-8s %12s %10s %12s\n' "${kind}_$size" "$name" "$mean" "$sd" "$(stat -c %s "$file")"
    done <"$out/times-$kind-$size"
    echo "    (pngData side, one run: $(cat "$out/split-$kind-$size"))"
  done
done
