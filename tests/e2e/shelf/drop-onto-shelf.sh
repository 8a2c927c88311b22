# Dropping onto the shelf from another program over real XDND: two files dragged from a window
# show the drop glass and hang two cards; a picture dragged as image/png hangs one more. The
# screenshot of the glass is kept for a look.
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
read -r _ _ cx cy cw ch < <(grep '^card 0 ' "$work/out" | head -1)

# drag_to_shelf ARGS...: starts the drag source with ARGS, presses on it and moves, as a hand
# does, to the card on the shelf; the button stays down.
over_count() { grep -c "a drag is over the shelf" "$work/err" || true; }
drag_to_shelf() {
  local before
  before=$(over_count)
  : >"$work/source"
  "$probe" dragsource "$@" >"$work/source" 2>&1 &
  source_pid=$!
  wait_until "the drag source" grep -q '^source ' "$work/source"
  read -r _ sx sy sw sh < <(grep '^source ' "$work/source")
  xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
  for _ in $(seq 1 4); do xdotool mousemove_relative -- 0 -2; done
  wait_until "the drag source to start its drag" grep -q 'drag-start' "$work/source"
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  for _ in $(seq 1 16); do
    xdotool mousemove_relative -- $(((cx + cw / 2 - X) / 16)) $(((cy + ch / 2 - Y) / 16))
  done
  over_shelf() {
    [ "$(over_count)" -gt "$before" ] && return 0
    xdotool mousemove_relative -- 1 0
    return 1
  }
  wait_until "the shelf to take the drag" over_shelf
}
end_drag() {
  xdotool mouseup 1
  wait_until "the drag to end" grep -q 'drag-end' "$work/source"
  wait "$source_pid" 2>/dev/null || true
  source_pid=""
}

drag_to_shelf "${files[@]}"
scrot -o "$shots_dir/drop-glass.png" || true
echo "screenshot $shots_dir/drop-glass-window.png" >&3
wait_for "screenshot "
end_drag
wait_for "status 已挂入 2 项内容"
wait_until "three records" records_are 3

# A picture as a browser drags it: image/png bytes, no file.
drag_to_shelf png "${files[0]}"
end_drag
wait_for "status 图片已挂到顶部 · 双击预览"
wait_until "four records" records_are 4
scrot -o "$shots_dir/dropped.png" || true
echo "ok"
