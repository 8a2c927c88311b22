# A card dragged out of the shelf while the cards are rebuilt under it: a capture that lands
# mid-drag, or the dragged film discarded from elsewhere. The drag still delivers its file, and
# the shelf forgets the gesture once it ends.
set -euo pipefail
export LANGUAGE=zh_CN
probe=$1
work=$(mktemp -d)
mkfifo "$work/in"
pid=""
target_pid=""
finish() {
  [ -n "$pid" ] && { echo quit >&3 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -n "$target_pid" ] && { kill "$target_pid" 2>/dev/null || true; wait "$target_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/out" "$work/err" "$work/target")

wait_for() { wait_line "${3:-$work/out}" "$1" "${2:-1}"; }
count() { grep -cF -- "$1" "$work/out" || true; }

"$probe" prepare "$work/store" 2 >"$work/posters"
mapfile -t posters < <(cut -d' ' -f2- "$work/posters")

xdotool mousemove 960 700
"$probe" run "$work/store" "$work/saved" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for "thumbnails ready"

"$probe" droptarget >"$work/target" 2>&1 &
target_pid=$!
wait_until "the drop target" grep -q '^target ' "$work/target"
read -r _ tx ty tw th < <(grep '^target ' "$work/target")

pointer_at() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  px=$X py=$Y
}
entered_since() {
  [ "$(grep -c 'drag-enter' "$work/target" || true)" -gt "$1" ] && return 0
  xdotool mousemove_relative 1 1
  return 1
}
# index_of POSTER: the card that shows POSTER's film now (cards move as films land).
index_of() {
  local asked
  asked=$(count "index ")
  echo "index $1" >&3
  wait_for "index " $((asked + 1))
  index=$(grep '^index ' "$work/out" | tail -1 | cut -d' ' -f2)
  [ "$index" -ge 0 ] || fail "no card shows $1"
}
# drag_card POSTER: presses the card of POSTER's film, starts its drag and carries it onto the
# drop target, button held.
drag_card() {
  local x y w h enters step
  index_of "$1"
  asked=$(count "cards done")
  echo cards >&3
  wait_for "cards done" $((asked + 1))
  read -r _ _ x y w h < <(grep "^card $index " "$work/out" | tail -1)
  enters=$(grep -c 'drag-enter' "$work/target" || true)
  xdotool mousemove $((x + w / 2)) $((y + h / 3)) mousedown 1 mousemove_relative -- 8 0
  pointer_at
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((px + (tx + tw / 2 - px) * step / 8)) $((py + (ty + th / 2 - py) * step / 8))
  done
  wait_until "the drag to reach the drop target" entered_since "$enters"
}
# drop_and_check N POSTER: releases; the Nth drop is POSTER's file and no gesture is left over.
drop_and_check() {
  xdotool mouseup 1
  dropped_n() { [ "$(grep -c '^dropped ' "$work/target" || true)" -ge "$1" ]; }
  wait_until "drop $1" dropped_n "$1"
  uri=$(grep '^dropped ' "$work/target" | sed -n "$1p" | cut -d' ' -f2)
  dropped=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$uri")
  cmp "$dropped" "$2" || fail "drop $1 is not the dragged card's file"
  wait_for "card drag ended" "$1" "$work/err"
  asked=$(count "interactions ")
  echo interactions >&3
  wait_for "interactions " $((asked + 1))
  [ "$(grep '^interactions ' "$work/out" | tail -1)" = "interactions 0" ] || fail "a finished drag is still counted as a gesture"
}

# A capture lands while the newest film is on its way out.
drag_card "${posters[1]}"
echo append >&3
wait_for "appended 3"
drop_and_check 1 "${posters[1]}"

# The dragged film is discarded from elsewhere while it is on its way out.
cp "${posters[0]}" "$work/poster0"
drag_card "${posters[0]}"
index_of "${posters[0]}"
echo "discard $index" >&3
wait_for "discarded 2"
drop_and_check 2 "$work/poster0"
echo "ok"
