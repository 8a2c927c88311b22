# Dropping onto the shelf from another program over real XDND: two files dragged from a window
# show the drop glass and hang two cards; a picture dragged as image/png hangs one more. The
# screenshot of the glass is kept for a look. A camera's photo dragged as a file hangs, and the
# store then holds the file itself and its full-size picture, no temporary file beside them.
set -euo pipefail
export LANGUAGE=zh_CN
probe=$1
work=$(mktemp -d)
shots_dir=${VORQUELL_BUILD_DIR:-$work}/tests/e2e/shelf/screenshots
mkdir -p "$shots_dir"
mkfifo "$work/in"
pid=""
source_pid=""
finish() {
  [ -n "$source_pid" ] && { kill "$source_pid" 2>/dev/null || true; wait "$source_pid" 2>/dev/null || true; }
  [ -n "$pid" ] && { echo quit >&3 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/out" "$work/err" "$work/source")

wait_for() { wait_line "${3:-$work/out}" "$1" "${2:-1}"; }
count() { grep -cF -- "$1" "$work/out" || true; }
records_are() {
  local asked
  asked=$(count "records ")
  echo records >&3
  wait_for "records " $((asked + 1))
  [ "$(grep '^records ' "$work/out" | tail -1)" = "records $1" ]
}

# The files to drag: the posters of a second store's captures.
"$probe" prepare "$work/store" 1 >/dev/null
"$probe" prepare "$work/other" 2 >"$work/posters"
mapfile -t files < <(cut -d' ' -f2- "$work/posters")

xdotool mousemove 960 700
"$probe" run "$work/store" "$work/saved" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for "ready"
wait_for "thumbnails ready"
window=$(grep '^ready ' "$work/out" | cut -d' ' -f2)

# drag_to_shelf ARGS...: starts the drag source with ARGS, presses on it and moves, as a hand
# does, until the drag is under way; the shelf then makes room for it and says where its drop
# slot is, and the pointer goes there. The button stays down.
targeted_count() { grep -c '^drop-targeted 1' "$work/out" || true; }
drop_slot() { grep '^drop-mode 1 ' "$work/out" | tail -1 | cut -d' ' -f3-; }
drag_to_shelf() {
  local before modes
  before=$(targeted_count)
  modes=$(grep -c '^drop-mode 1 ' "$work/out" || true)
  : >"$work/source"
  "$probe" dragsource "$@" >"$work/source" 2>&1 &
  source_pid=$!
  wait_until "the drag source" grep -q '^source ' "$work/source"
  read -r _ sx sy sw sh < <(grep '^source ' "$work/source")
  xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
  for _ in $(seq 1 4); do xdotool mousemove_relative -- 0 -2; done
  wait_until "the drag source to start its drag" grep -q 'drag-start' "$work/source"
  # A move after the drag began: the shelf notices drags as the pointer goes.
  xdotool mousemove_relative -- 0 -4
  wait_for "drop-mode 1 " $((modes + 1))
  local X Y SCREEN WINDOW x y w h
  eval "$(xdotool getmouselocation --shell)"
  read -r x y w h < <(drop_slot)
  for i in $(seq 1 16); do
    xdotool mousemove $((X + (x + w / 2 - X) * i / 16)) $((Y + (y + h / 2 - Y) * i / 16))
  done
  # Over the slot the drag source tells the shelf at its next move; the slot may still move as
  # the panel settles, so each try goes to where it is now, one pixel aside and back.
  over_shelf() {
    [ "$(targeted_count)" -gt "$before" ] && return 0
    read -r x y w h < <(drop_slot)
    xdotool mousemove $((x + w / 2 + 1)) $((y + h / 2)) mousemove $((x + w / 2)) $((y + h / 2))
    return 1
  }
  wait_until "the shelf to take the drag" over_shelf
}
# end_drag TEXT [N]: lets go over the shelf; once the shelf has said TEXT N times (it has read the
# dropped data from the source by then), the source goes.
end_drag() {
  xdotool mouseup 1
  wait_until "the drag to end" grep -q 'drag-end' "$work/source"
  wait_for "status $1" "${2:-1}"
  kill "$source_pid" 2>/dev/null || true
  wait "$source_pid" 2>/dev/null || true
  source_pid=""
}

drag_to_shelf "${files[@]}"
scrot -o "$shots_dir/drop-glass.png" || true
echo "screenshot $shots_dir/drop-glass-window.png" >&3
wait_for "screenshot "
end_drag "已挂入 2 项内容"
wait_until "three records" records_are 3

# A picture as a browser drags it: image/png bytes, no file.
drag_to_shelf png "${files[0]}"
end_drag "图片已挂到顶部 · 双击预览"
wait_until "four records" records_are 4

"$probe" photo "$work/photo.jpg"
hung=$(count "status 图片已挂到顶部 · 双击预览")
drag_to_shelf "$work/photo.jpg"
end_drag "图片已挂到顶部 · 双击预览" $((hung + 1))
wait_until "five records" records_are 5
payload=$(find "$work/store" -maxdepth 1 -name '*.jpg')
[ "$(echo "$payload" | wc -l)" = 1 ] && cmp -s "$work/photo.jpg" "$payload" \
  || { echo "the store does not hold the dropped photo itself: $payload"; exit 1; }
poster="${payload%.jpg}.png"
[ "$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$poster")" = "3000 2000" ] \
  || { echo "the photo's picture in the store is not full size: $poster"; exit 1; }
if ls -A "$work/store" | grep -q '^\.partial-'; then
  echo "temporary files left in the store: $(ls -A "$work/store" | grep '^\.partial-')"; exit 1
fi
scrot -o "$shots_dir/dropped.png" || true
echo "ok"
