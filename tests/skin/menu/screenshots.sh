#!/usr/bin/env bash
# Writes a compact, a modern and a classic menu, each with a submenu open, in both palettes, as
# PNGs for a person to look at: <out>/menu-<style>-<palette>.png.
set -euo pipefail
demo="$1"; out="$2"
mkdir -p "$out"
xsetroot -solid '#7d8796'
for style in modern compact classic; do
  for palette in light dark; do
    file="$out/menu-$style-$palette.png"
    rm -f "$file"
    flags=(--look "$style" --anchor 500,120 --screenshot "$file")
    [ "$palette" = dark ] && flags+=(--dark)
    timeout 30 "$demo" "${flags[@]}" >/dev/null
    [ -s "$file" ] || { echo "no screenshot for $style $palette" >&2; exit 1; }
    echo "wrote $file"
  done
done
