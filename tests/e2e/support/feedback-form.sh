#!/usr/bin/env bash
# About and the feedback form in the real program: the menu's About row opens the window (kept as
# a screenshot); its feedback button opens the form; a message is typed, a picture dragged onto the
# form from another program, and the report sent to a loopback HTTPS service named by the
# preference, which receives one POST whose JSON has the message and the picture as a JPEG.
#   feedback-form.sh <vorquell> <drag source> <folder for screenshots>
set -uo pipefail
bin="$1"; drag_source="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../app/tray-icon.sh"
source "$here/../lib/program-log.sh"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
fail_logs=("$work/server.out" "$work/source")
pid=""; server_pid=""; source_pid=""
finish() {
  for p in $source_pid $server_pid $pid; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# window_origin ID: sets X and Y to the window's inside top-left on the screen (xdotool's own
# geometry counts the window manager's frame in).
window_origin() {
  X=$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print $NF}')
  Y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/{print $NF}')
}
export QT_LOGGING_RULES="vorquell.*=true"
export LANGUAGE=zh_CN

# A throw-away authority and a certificate for 127.0.0.1; only this run's program trusts it.
(
  cd "$work" &&
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Vorquell e2e CA" &&
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj "/CN=127.0.0.1" &&
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >ext.cnf &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile ext.cnf
) >"$work/openssl.log" 2>&1 || fail "the test certificates could not be made: $(cat "$work/openssl.log")"

python3 "$here/feedback_server.py" "$work/server.pem" "$work/server.key" "$work/body.json" >"$work/server.out" 2>&1 &
server_pid=$!
wait_until "the feedback service to listen" grep -q '^port ' "$work/server.out"
port=$(awk '/^port /{print $2}' "$work/server.out")

# The endpoint through the preference, before the program starts.
python3 - "$XDG_CONFIG_HOME/vorquell/preferences.json" "https://127.0.0.1:$port/v1/feedback" <<'PY'
import json, os, sys
path, url = sys.argv[1], sys.argv[2]
os.makedirs(os.path.dirname(path), exist_ok=True)
data = json.load(open(path)) if os.path.exists(path) else {"format": "vorquell-preferences", "version": 1, "values": {}}
data.setdefault("values", {})["vorQuell.feedbackURL"] = {"string": url}
json.dump(data, open(path, "w"))
PY

# The picture to drag: 640 x 400, with a gradient so that it is no trivial JPEG.
python3 - "$work/shot.png" <<'PY'
import struct, sys, zlib
w, h = 640, 400
raw = b"".join(b"\0" + b"".join(bytes([x % 256, y % 256, 140]) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
PY

SSL_CERT_FILE="$work/ca.pem" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
close_status_menu 1
wait_tray_icon

# "关于 Vorquell" is the row above Quit.
xdotool mousemove $((ix + iw / 2)) $((iy + ih / 2)) click 1
wait_for "status menu shown" 2
wait_focus "$menu_title" "the menu to take the keyboard"
xdotool key Up Up Return
wait_for "about window shown"
wait_window "^关于 Vorquell$" "the About window"
about=$window
read -r bx by bw bh < <(grep -o 'feedback button at [0-9 ]*' "$log" | tail -1 | cut -d' ' -f4-)
wait_focus "^关于 Vorquell$" "the About window to take the keyboard"
scrot -o "$shots/about.png" || true

window_origin "$about"
xdotool mousemove $((X + bx + bw / 2)) $((Y + by + bh / 2)) click 1
wait_for "feedback form shown"
wait_window "问题反馈$" "the feedback form"
form=$window
wait_focus "问题反馈$" "the form to take the keyboard"
xdotool type --delay 5 "The shelf hides too early"

# Drag the picture from another program onto the form's middle, as a hand does.
"$drag_source" dragsource "$work/shot.png" >"$work/source" 2>&1 & source_pid=$!
wait_until "the drag source" grep -q '^source ' "$work/source"
read -r _ sx sy sw sh < <(grep '^source ' "$work/source")
xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
for _ in 1 2 3 4; do xdotool mousemove_relative -- 0 -2; done
wait_until "the drag to start" grep -q 'drag-start' "$work/source"
window_origin "$form"
WIDTH=$(xwininfo -id "$form" | awk '/Width:/{print $NF}')
HEIGHT=$(xwininfo -id "$form" | awk '/Height:/{print $NF}')
tx=$((X + WIDTH / 2)); ty=$((Y + HEIGHT / 2))
eval "$(xdotool getmouselocation --shell)"
for _ in $(seq 1 16); do xdotool mousemove_relative -- $(((tx - X) / 16)) $(((ty - Y) / 16)); done
over_form() {
  grep -q "an image is dragged over the form" "$log" && return 0
  xdotool mousemove_relative -- 1 0
  return 1
}
wait_until "the form to take the drag" over_form
xdotool mouseup 1
wait_for "a drop attached 1 images"
wait_until "the drag to end" grep -q 'drag-end' "$work/source"
scrot -o "$shots/feedback-form.png" || true

# The drag left the keyboard with its source: back to the form, and send with Ctrl+Return.
kill "$source_pid" 2>/dev/null; wait "$source_pid" 2>/dev/null; source_pid=""
xdotool windowactivate "$form" 2>/dev/null || true
wait_focus "问题反馈$" "the form to take the keyboard back"
xdotool key ctrl+Return
wait_for "feedback: accepted"
[ "$(grep -c '^post ' "$work/server.out")" = 1 ] || fail "the service did not receive exactly one report"
python3 - "$work/body.json" <<'PY' || fail "the report is not what was entered"
import base64, json, sys
report = json.load(open(sys.argv[1]))
assert report["message"] == "The shelf hides too early", report["message"]
images = report["attachments"]
assert len(images) == 1, len(images)
jpeg = base64.b64decode(images[0]["data"])
assert images[0]["mime"] == "image/jpeg" and jpeg[:3] == b"\xff\xd8\xff", images[0]["mime"]
assert (images[0]["width"], images[0]["height"]) == (640, 400), (images[0]["width"], images[0]["height"])
PY
echo "ok"
