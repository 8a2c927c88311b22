#!/usr/bin/env bash
# Text recognition: the program's recogniser against the tesseract command line tool on the same
# images, languages and settings (LSTM engine, automatic page segmentation, dictionaries off,
# 70 dpi), in one run:
#   speed    a 1920x1080 screenshot: both times, the program's resident memory, the line boxes,
#            the editor's text mode on it in a freshly opened editor (which holds no engines),
#            from entering the mode to the first selectable lines and to all lines, and the
#            editor's smart redaction of it to the first masks shown; each beside the command's
#            time as a ratio, the runs of each taken in turn so that the machine's load is shared
#   quality  the character error rate of both on the screenshot and on a fixed set of rendered
#            lines (English and Chinese, light and dark, 14, 20 and 28 px)
#   bash bench/editor/ocr-vs-tesseract.sh [build-dir]   (RUNS=5 by default; CORES=0-3 pins both)
# The program runs in its own configuration: whatever OMP_THREAD_LIMIT says is taken away from
# it. The command runs with OMP_THREAD_LIMIT=1 unless it is set: its OpenMP threads spin while
# they wait, which on a machine loaded by other work costs it minutes.
set -euo pipefail
build=${1:-build}
runs=${RUNS:-5}
helper="$build/bench/editor/editor_ocr_screenshot"
quality="$build/bench/editor/editor_ocr_quality"
for tool in "$helper" "$quality"; do
  [ -x "$tool" ] || { echo "build $tool first"; exit 1; }
done
if ! command -v tesseract >/dev/null; then
  # Only the benchmark uses the command line tool; the program links the library.
  echo "installing tesseract-ocr for the benchmark"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends tesseract-ocr >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
langs="chi_sim+chi_tra+eng"
# Both on the same cores: CORES (for example 0-3), all of the machine's by default.
cores=${CORES:-0-$(($(nproc) - 1))}
cli() { # image, output base
  OMP_THREAD_LIMIT=${OMP_THREAD_LIMIT:-1} taskset -c "$cores" tesseract "$1" "$2" -l "$langs" --oem 1 --psm 3 --dpi 70 \
    -c load_system_dawg=0 -c load_freq_dawg=0 tsv >/dev/null 2>&1
}
program() { env -u OMP_THREAD_LIMIT taskset -c "$cores" "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== speed (each run a fresh process of each, one after another, on the same cores: $cores)"
"$helper" make "$work/screen.png"
program "$helper" recognize "$work/screen.png" "$runs" "$work/ours.txt"
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
first=(); all=(); masks=(); times=()
for ((i = 0; i < runs; i++)); do
  out=$(program "$helper" textmode "$work/screen.png" 0)
  [ $i = 0 ] && grep '^editor open' <<<"$out"
  first+=($(sed -n 's/.*first selectable lines ([0-9]*) \([0-9]*\) ms.*/\1/p' <<<"$out"))
  all+=($(sed -n 's/.*to all [0-9]* lines \([0-9]*\) ms.*/\1/p' <<<"$out"))
  out=$(program "$helper" redact "$work/screen.png" 0)
  masks+=($(sed -n 's/.*first run (engines load with it) \([0-9]*\) ms.*/\1/p' <<<"$out"))
  start=$(date +%s%N); cli "$work/screen.png" "$work/cli"; end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
median=$(median "${times[@]}")
ratio() { awk -v a="$1" -v b="$median" 'BEGIN {printf "%.2f", a / b}'; }
echo "tesseract command line: median of $runs runs ${median} ms (whole process: start, data loading, recognition) (${times[*]})"
echo "editor text mode, fresh editor (engines load with the read): first selectable lines $(median "${first[@]}") ms ($(ratio "$(median "${first[@]}")") of the command), all lines $(median "${all[@]}") ms ($(ratio "$(median "${all[@]}")") of the command) (${all[*]})"
echo "editor smart redaction, fresh editor: first masks $(median "${masks[@]}") ms ($(ratio "$(median "${masks[@]}")") of the command) (${masks[*]})"
# Line boxes of the command line tool: TSV level 4.
awk -F'\t' 'NR > 1 && $1 == 4 {print $7, $8, $9, $10}' "$work/cli.tsv" | sort -n -k2 -k1 > "$work/cli-boxes.txt"
awk '{print $1, $2, $3, $4}' "$work/ours.txt" | sort -n -k2 -k1 > "$work/our-boxes.txt"
ours=$(wc -l < "$work/our-boxes.txt"); theirs=$(wc -l < "$work/cli-boxes.txt")
same=$(paste -d' ' "$work/our-boxes.txt" "$work/cli-boxes.txt" | awk 'NF == 8 {
  d = 0; for (i = 1; i <= 4; i++) { x = $i - $(i + 4); if (x < 0) x = -x; if (x > d) d = x }
  if (d <= 2) n++ } END {print n + 0}')
echo "line boxes: ours $ours, command line $theirs, equal within 2 px: $same"

echo "== quality (character errors against the drawn text, blanks left out; lines read differently:)"
mkdir "$work/quality"
"$quality" make "$work/quality"
for page in "$work"/quality/*.png; do
  cli "$page" "${page%.png}"
done
program "$quality" score "$work/quality"
