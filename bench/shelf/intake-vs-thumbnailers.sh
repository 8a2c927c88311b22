#!/usr/bin/env bash
# Whole processes side by side: our import of a dropped file (decode or probe or first page,
# store, card) against the desktop's own thumbnailers making a poster of the same file.
# The thumbnailers are installed here, for this benchmark only. Usage: intake-vs-thumbnailers.sh [build]
set -euo pipefail
build=${1:-build}
ours="$build/bench/shelf/bench_intake_import"
fixtures="$build/bench/shelf/intake-fixtures"
[ -x "$ours" ] || { echo "build bench_intake_import first"; exit 1; }
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v ffmpegthumbnailer >/dev/null || need+=(ffmpegthumbnailer)
command -v pdftoppm >/dev/null || need+=(poppler-utils)
command -v gdk-pixbuf-thumbnailer >/dev/null || need+=(libgdk-pixbuf2.0-bin)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
if [ ! -f "$fixtures/movie.mp4" ]; then  # the whole benchmark makes the fixtures once
  QT_QPA_PLATFORM=offscreen VQ_BENCH_FIXTURES="$fixtures" "$ours" >/dev/null
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen VQ_BENCH_RUNS=1
hyperfine -N --warmup 1 --runs "${RUNS:-5}" --export-markdown "$out/table.md" \
  -n "ours: JPEG 30 MB" "$ours jpeg-30MB $fixtures" \
  -n "gdk-pixbuf-thumbnailer: JPEG 30 MB" "gdk-pixbuf-thumbnailer -s 512 $fixtures/photo.jpg $out/p.png" \
  -n "ours: PNG 4K" "$ours png-4K $fixtures" \
  -n "gdk-pixbuf-thumbnailer: PNG 4K" "gdk-pixbuf-thumbnailer -s 512 $fixtures/screen.png $out/s.png" \
  -n "ours: PDF 200 pages" "$ours pdf-200-pages $fixtures" \
  -n "pdftoppm: PDF first page" "pdftoppm -f 1 -l 1 -scale-to 640 -png $fixtures/book.pdf $out/b" \
  -n "ours: video 1 min 1080p" "$ours video-1min-1080p $fixtures" \
  -n "ffmpegthumbnailer: video" "ffmpegthumbnailer -s 512 -i $fixtures/movie.mp4 -o $out/m.png" >/dev/null
cat "$out/table.md"
