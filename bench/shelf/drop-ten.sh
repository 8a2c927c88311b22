#!/usr/bin/env bash
# Ten 4000 x 3000 JPEGs dropped onto the shelf until ten cards are painted, beside the desktop's
# thumbnailer making posters of the same ten files (one after the other, and four at once), all
# pinned to the same cores; the same for ten such photos carrying a 512 x 384 Exif thumbnail. The
# floor for photos without one: libjpeg's own eighth-scale decode of the ten (djpeg), in turn and
# four at once, the entropy decoding no card read can skip. The thumbnailer and djpeg are
# installed here, for this benchmark only.
# Usage: drop-ten.sh [build]   (CORES=list for taskset, 0-3 by default; RUNS=N, 5 by default)
set -euo pipefail
build=${1:-build}
ours="$build/bench/shelf/bench_shelf_drop"
fixtures="$(cd "$build" && pwd)/bench/shelf/drop-fixtures"
[ -x "$ours" ] || { echo "build bench_shelf_drop first"; exit 1; }
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v gdk-pixbuf-thumbnailer >/dev/null || need+=(libgdk-pixbuf2.0-bin)
command -v djpeg >/dev/null || need+=(libjpeg-turbo-progs)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cores=${CORES:-0-3}
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), pinned to cores $cores"
echo "| what | median | fastest | slowest |"
echo "|---|---|---|---|"
QT_QPA_PLATFORM=offscreen taskset -c "$cores" "$ours" "$fixtures" "${RUNS:-5}"
taskset -c "$cores" hyperfine -N --warmup 1 --runs "${RUNS:-5}" --export-json "$out/t.json" \
  -n "gdk-pixbuf-thumbnailer, ten in turn" \
  "bash -c 'for f in $fixtures/photo-*.jpg; do gdk-pixbuf-thumbnailer -s 256 \$f $out/t.png; done'" \
  -n "gdk-pixbuf-thumbnailer, four at once" \
  "bash -c 'ls $fixtures/photo-*.jpg | xargs -P 4 -I{} sh -c \"gdk-pixbuf-thumbnailer -s 256 {} $out/\\\$(basename {}).png\"'" \
  -n "gdk-pixbuf-thumbnailer, four at once, the photos with an Exif thumbnail" \
  "bash -c 'ls $fixtures/camera-*.jpg | xargs -P 4 -I{} sh -c \"gdk-pixbuf-thumbnailer -s 256 {} $out/\\\$(basename {}).png\"'" \
  -n "floor: djpeg -scale 1/8, ten in turn" \
  "bash -c 'for f in $fixtures/photo-*.jpg; do djpeg -scale 1/8 -outfile /dev/null \$f; done'" \
  -n "floor: djpeg -scale 1/8, four at once" \
  "bash -c 'ls $fixtures/photo-*.jpg | xargs -P 4 -I{} djpeg -scale 1/8 -outfile /dev/null {}'" \
  >/dev/null
python3 - "$out/t.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    t = sorted(r["times"])
    print(f"| {r['command']} | {t[len(t)//2]*1000:.0f} ms | {t[0]*1000:.0f} ms | {t[-1]*1000:.0f} ms |")
    print(f"|   cores kept busy (mean processor time / mean wall time) | {(r['user'] + r['system']) / r['mean']:.2f} | | |")
PY
