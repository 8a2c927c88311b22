#!/usr/bin/env bash
# Text recognition of a 1920x1080 screenshot: the program's recogniser against the tesseract
# command line tool on the same image, languages and settings (LSTM engine, automatic page
# segmentation, dictionaries off, 70 dpi). Prints both times and compares the line boxes.
#   bash bench/editor/ocr-vs-tesseract.sh [build-dir]   (RUNS=5 by default)
# Both sides run with OMP_THREAD_LIMIT=1 unless it is set: libtesseract's OpenMP threads spin
# while they wait, which on a machine loaded by other work costs minutes; the program's own
# parallelism is its slices and bands.
set -euo pipefail
export OMP_THREAD_LIMIT=${OMP_THREAD_LIMIT:-1}
build=${1:-build}
runs=${RUNS:-5}
helper="$build/bench/editor/editor_ocr_screenshot"
[ -x "$helper" ] || { echo "build $helper first"; exit 1; }
if ! command -v tesseract >/dev/null; then
  # Only the benchmark uses the command line tool; the program links the library.
  echo "installing tesseract-ocr for the benchmark"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends tesseract-ocr >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$helper" make "$work/screen.png"
langs="chi_sim+chi_tra+eng"
cli() {
  tesseract "$work/screen.png" "$work/cli" -l "$langs" --oem 1 --psm 3 --dpi 70 \
    -c load_system_dawg=0 -c load_freq_dawg=0 tsv >/dev/null 2>&1
}
"$helper" recognize "$work/screen.png" "$runs" "$work/ours.txt"
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N); cli; end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "tesseract command line: median of $runs runs ${median} ms (whole process: start, data loading, recognition)"
# Line boxes of the command line tool: TSV level 4.
awk -F'\t' 'NR > 1 && $1 == 4 {print $7, $8, $9, $10}' "$work/cli.tsv" | sort -n -k2 -k1 > "$work/cli-boxes.txt"
awk '{print $1, $2, $3, $4}' "$work/ours.txt" | sort -n -k2 -k1 > "$work/our-boxes.txt"
echo "their lines:"; awk -F'\t' 'NR > 1 && $1 == 4 {print "  " $7, $8, $9, $10}' "$work/cli.tsv"
echo "our lines:"; sed 's/^/  /' "$work/ours.txt"
ours=$(wc -l < "$work/our-boxes.txt"); theirs=$(wc -l < "$work/cli-boxes.txt")
same=$(paste -d' ' "$work/our-boxes.txt" "$work/cli-boxes.txt" | awk 'NF == 8 {
  d = 0; for (i = 1; i <= 4; i++) { x = $i - $(i + 4); if (x < 0) x = -x; if (x > d) d = x }
  if (d <= 2) n++ } END {print n + 0}')
echo "line boxes: ours $ours, command line $theirs, equal within 2 px: $same"
