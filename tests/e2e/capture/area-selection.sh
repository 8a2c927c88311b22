#!/usr/bin/env bash
# Area capture in the real program: Ctrl+Alt+S opens the overlay; Esc and a right click store
# nothing; a drag puts exactly that part of the screen on the clipboard as PNG (twice as many
# pixels at QT_SCALE_FACTOR=2); Space and a click on a window capture that window's frame. A
# screenshot of the overlay mid-drag is kept.
#   area-selection.sh <vorquell> <probe> <folder for screenshots> <scale factor>
set -uo pipefail
bin="$1"; probe="$2"; shots="$3"; scale="$4"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill ${pid:-} ${ppid_:-} ${wpid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"

fail() { echo "FAIL: $*" >&2; echo "--- program log" >&2; cat "$log" >&2; exit 1; }
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
wait_for() {  # the line logged n times in total (deadline 60 s)
  local text="$1" n="${2:-1}"
  for _ in $(seq 1 1200); do
    [ "$(count "$text")" -ge "$n" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$text'"
    sleep 0.05
  done
  fail "waited for '$text' (x$n)"
}
wait_line() {  # a line in a probe's output
  for _ in $(seq 1 1200); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  echo "FAIL: no '$2' in $1" >&2; cat "$1" >&2; exit 1
}
overlay_visible() { xdotool search --onlyvisible --name 'Vorquell · Area Capture' >/dev/null 2>&1; }
wait_overlay() {
  for _ in $(seq 1 1200); do overlay_visible && return 0; sleep 0.05; done
  fail "no overlay window"
}
wait_overlay_gone() {
  for _ in $(seq 1 1200); do overlay_visible || return 0; sleep 0.05; done
  fail "the overlay stayed"
}
has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
open_overlay() {  # n: how many overlays were shown before
  xdotool key ctrl+alt+s
  wait_for "selection overlay shown" "$1"
  wait_overlay
}

# A pattern the size of the screen's middle, without a frame, and the program.
env -u QT_SCALE_FACTOR "$probe" pattern 100 100 1200 800 >"$work/pattern.log" 2>&1 & ppid_=$!
wait_line "$work/pattern.log" ready
QT_SCALE_FACTOR="$scale" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"

# Esc and a right click store nothing.
xdotool mousemove 400 400
open_overlay 1
xdotool key Escape
wait_for "selection cancelled" 1
wait_overlay_gone
open_overlay 2
xdotool click 3
wait_for "selection cancelled" 2
wait_overlay_gone
has_png && fail "a cancelled capture left an image on the clipboard"

# A drag of 200 x 100 points from (300, 250) device pixels; a screenshot while it is held.
w=$((200 * scale)); h=$((100 * scale))
open_overlay 3
xdotool mousemove 300 250 mousedown 1
xdotool mousemove 350 280
xdotool mousemove $((300 + w)) $((250 + h))
wait_for "overlay painted ${w}x$h px"
scrot -o "$shots/area-overlay-mid-drag-x$scale.png"
# The overlay shows the whole frozen screen at its size: far from the selection, the pattern's
# pixel (1190, 790) is where it was, dimmed by the shade (black at 0.34).
read -r r g b < <(convert "$shots/area-overlay-mid-drag-x$scale.png" -format '%[fx:int(255*p{1290,890}.r)] %[fx:int(255*p{1290,890}.g)] %[fx:int(255*p{1290,890}.b)]' info:)
python3 -c "import sys; got=(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])); want=[round(v*0.66) for v in (1190*7%256, 790*5%256, (1190+790)%256)]; sys.exit(0 if all(abs(a-b)<=3 for a,b in zip(got,want)) else 1)" "$r" "$g" "$b" \
  || fail "the overlay does not show the screen's pattern dimmed at (1290, 890): got $r $g $b"
xdotool mouseup 1
wait_for "capture toast:" 1
wait_overlay_gone
xdotool key Return  # the overlay is gone: nothing more happens
has_png || fail "no image/png on the clipboard"
xclip -selection clipboard -t image/png -o >"$work/area.png"
# The pattern starts at (100, 100); the area starts 200 and 150 pixels into it.
python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); w,h=struct.unpack('>II',d[16:24]); sys.exit(0 if (w,h)==($w,$h) else 1)" "$work/area.png" \
  || fail "the clipboard image is not ${w}x$h"
python3 - "$work/area.png" <<'PY' || fail "the clipboard image is not the pattern at (300, 250)"
import struct, sys, zlib
# Reads the PNG (8-bit RGB/RGBA, no interlace) and checks pixels against the probe's pattern.
data = open(sys.argv[1], 'rb').read()
pos, chunks = 8, {}
idat = b''
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        width, height, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
bpp = {2: 3, 6: 4}[ctype]
raw = zlib.decompress(idat)
stride = width * bpp
rows, prev = [], bytearray(stride)
for y in range(height):
    f = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line); prev = line
wrong = 0
for y in range(height):
    for x in range(width):
        px = rows[y][x * bpp:x * bpp + 3]
        sx, sy = x + 200, y + 150  # screen (300, 250) is pattern (200, 150), one pixel per pixel
        if tuple(px) != ((sx * 7) % 256, (sy * 5) % 256, (sx + sy) % 256):
            wrong += 1
print("pattern mismatches", wrong)
sys.exit(1 if wrong else 0)
PY

[ "$scale" = 1 ] || { echo ok; exit 0; }

# Space, then a click on a managed window: its whole frame, decorations included.
"$probe" pattern 1400 200 300 200 managed >"$work/window.log" 2>&1 & wpid=$!
wait_line "$work/window.log" ready
win=$(xdotool search --sync --onlyvisible --name '^vq window$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$win")"
extents=""
for _ in $(seq 1 1200); do  # the window manager sets it once it has framed the window
  extents=$(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g')
  [ -n "$extents" ] && break
  sleep 0.05
done
[ -n "$extents" ] || fail "the test window got no frame extents"
read -r left right top bottom <<<"$extents"
fw=$((WIDTH + left + right)); fh=$((HEIGHT + top + bottom))
xclip -selection clipboard -i </dev/null  # a text instead of the last image
open_overlay 4
xdotool key space
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool click 1
wait_for "capture toast:" 2
xclip -selection clipboard -t image/png -o >"$work/window.png"
"$probe" check "$work/window.png" "$left" "$top" "$WIDTH" "$HEIGHT" "$fw" "$fh" >"$work/check2.log" 2>&1 \
  || { cat "$work/check2.log"; fail "the window capture is not the window's frame (${fw}x$fh)"; }
echo ok
