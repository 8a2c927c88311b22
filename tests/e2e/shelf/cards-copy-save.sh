# Three captures in a store prepared here; the revealed shelf shows three cards, a click on a
# card puts its poster on the clipboard byte for byte, and saving writes it into the folder.
set -euo pipefail
export LANGUAGE=zh_CN
probe=$1
work=$(mktemp -d)
shots_dir=${VORQUELL_BUILD_DIR:-$work}/tests/e2e/shelf/screenshots
mkdir -p "$shots_dir" "$work/saved"
mkfifo "$work/in"
pid=""
finish() {
  [ -n "$pid" ] && { echo quit >&3 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/out" "$work/err")

# wait_for TEXT [N] [FILE]: waits until N (default 1) lines of the probe's output hold TEXT.
wait_for() { wait_line "${3:-$work/out}" "$1" "${2:-1}"; }

"$probe" prepare "$work/store" 3 >"$work/posters"
[ "$(wc -l <"$work/posters")" -eq 3 ] || fail "the store was not prepared"
mapfile -t posters < <(cut -d' ' -f2- "$work/posters")

"$probe" run "$work/store" "$work/saved" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for "ready"
wait_for "thumbnails ready"
[ "$(grep -c '^card ' "$work/out")" -eq 3 ] || fail "expected three cards"
# The panel hangs 3 px below the top of the screen (no panels here), centred.
window=$(grep '^ready ' "$work/out" | cut -d' ' -f2)
top=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
left=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
width=$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')
[ "$top" -eq 3 ] || fail "the panel's top is at $top, not 3"
[ $((2 * left + width - 1920)) -le 1 ] && [ $((2 * left + width - 1920)) -ge -1 ] || fail "the panel is not centred ($left, $width)"
scrot -o "$shots_dir/shelf-revealed.png" || true
echo "screenshot $shots_dir/shelf-window.png" >&3
wait_for "screenshot "

# The card lines are in screen pixels as the probe's toolkit knows its window's place, which can
# lag behind the window manager's placing: ask again until card 0 lies inside the panel.
card0_inside() {
  local asked; asked=$(grep -c '^cards done' "$work/out" || true)
  echo cards >&3
  wait_for "cards done" $((asked + 1))
  read -r _ _ x y w h < <(grep '^card 0 ' "$work/out" | tail -1)
  [ "$x" -ge "$left" ] && [ $((x + w)) -le $((left + width)) ] && [ "$y" -ge "$top" ]
}
wait_until "the card lines to follow the panel's place" card0_inside
# Card 0 is the oldest capture, the first one prepared.
read -r _ _ x y w h < <(grep '^card 0 ' "$work/out" | tail -1)
xdotool mousemove $((x + w / 2)) $((y + h / 2))
# Press and release in one breath: "click" sleeps between them, and a loaded machine can stretch
# that sleep into a real long press.
xdotool mousedown 1 mouseup 1
wait_for "status 已复制 · Ctrl+V 粘贴"
clipboard_png() { timeout 5 xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null && [ -s "$work/clip.png" ]; }
wait_until "a picture on the clipboard" clipboard_png
cmp "$work/clip.png" "${posters[0]}" || fail "the clipboard does not hold the poster of card 0"

echo "save 1" >&3
wait_for "saved "
saved=$(grep '^saved ' "$work/out" | head -1 | cut -d' ' -f2-)
case "$saved" in "$work/saved/"*) ;; *) fail "saved outside the screenshot folder: $saved" ;; esac
cmp "$saved" "${posters[1]}" || fail "the saved file differs from the poster of card 1"
wait_for "status 已保存到「saved」"
echo "ok"
