#!/usr/bin/env bash
# The menu's "打开图片…" in the real program: the file dialog takes a path, and the picture lands
# on the clipboard and the shelf like a capture; a file over 32,000,000 bytes gives the alert.
#   open-image.sh <vorquell> <folder for screenshots>
set -uo pipefail
bin="$1"; shots=$("$(dirname "$0")/../lib/stage-shots" "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tray-icon.sh"
source "$here/../capture/lib.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
export LANGUAGE=zh_CN

# A 123 x 45 picture to open, and a file too large to be read.
python3 - "$work/picture.png" "$work/huge.png" <<'PY'
import struct, sys, zlib
w, h = 123, 45
raw = b"".join(b"\0" + bytes([200, 40, 90]) * w for _ in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
with open(sys.argv[2], "wb") as f:
    f.write(png)
    f.truncate(32_000_001)
PY

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
close_status_menu 1
wait_tray_icon

# open_image N PATH: opens the menu (shown for the N-th time), picks "打开图片…" (one row above
# Settings, which is six above Quit) and types PATH into the file dialog.
open_image() {
  xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
  wait_for "status menu shown" "$1"
  wait_focus "$menu_title" "the menu to take the keyboard"
  xdotool key Up Up Up Up Up Up Up Return
  wait_for "status menu dismissed" "$1"
  # The dialog's window may take the keyboard before its file name field does.
  wait_for "file dialog takes typing: 打开图片" "$(( $1 - 1 ))"
  # Into the file name field by its shortcut, as a user may have clicked elsewhere in the dialog.
  xdotool key alt+n
  xdotool type --delay 5 "$2"
  xdotool key Return
  wait_for "opening image $2"
}

open_image 2 "$work/picture.png"
clipboard_png() { timeout 5 xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null && [ -s "$work/clip.png" ]; }
wait_until "the opened picture on the clipboard" clipboard_png
size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$work/clip.png")
[ "$size" = "123 45" ] || fail "the clipboard holds a $size picture, not the opened 123 x 45 one"
scrot -o "$shots/opened-image.png" || true

open_image 3 "$work/huge.png"
wait_for "cannot open $work/huge.png as an image"
wait_window "^Vorquell$" "the alert"
scrot -o "$shots/open-image-refused.png" || true
xdotool key Return
wait_window_gone "^Vorquell$" "the alert to close"
echo "ok"
