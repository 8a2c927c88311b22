#!/usr/bin/env bash
# Saving an edited 5120x2880 capture: the editor's Ctrl+S to the file on disk, beside
# ImageMagick's convert writing the same pixels to PNG (from raw RGBA, so it decodes nothing).
#   bash bench/editor/save-vs-convert.sh [build-dir]   (RUNS=7 by default)
set -euo pipefail
build=${1:-build}
runs=${RUNS:-7}
helper="$build/bench/editor/editor_save_bench"
[ -x "$helper" ] || { echo "build $helper first"; exit 1; }
# The ImageMagick binary itself, never a wrapper earlier on the PATH.
convert=/usr/bin/convert
if [ ! -x "$convert" ]; then
  echo "installing imagemagick for the benchmark"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends imagemagick >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
"$helper" "$work/edited.rgba" "$runs"
times=()
for ((i = 0; i < runs; i++)); do
  start=$(date +%s%N)
  "$convert" -size 5120x2880 -depth 8 "rgba:$work/edited.rgba" "$work/convert.png"
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000000 )))
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "convert, the same pixels to PNG: median of $runs runs ${median} ms ($(stat -c %s "$work/convert.png") bytes)"
