# The shelf under a real pointer: the top edge reveals it and leaving collapses it; a click on a
# card copies its picture, a double click opens it, its right-click menu discards it and the
# handle's menu undoes that; a card dragged onto another program's window arrives as its file,
# the handle's drag delivers every film; a file dragged from another program reveals the shelf.
set -euo pipefail
export LANGUAGE=zh_CN
probe=$1
work=$(mktemp -d)
mkfifo "$work/in"
pid=""
target_pid=""
source_pid=""
finish() {
  [ -n "$pid" ] && { echo quit >&3 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  [ -n "$target_pid" ] && { kill "$target_pid" 2>/dev/null || true; wait "$target_pid" 2>/dev/null || true; }
  [ -n "$source_pid" ] && { kill "$source_pid" 2>/dev/null || true; wait "$source_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/out" "$work/err" "$work/target")

# wait_for TEXT [N] [FILE]: waits until N (default 1) lines of the probe's output hold TEXT.
wait_for() { wait_line "${3:-$work/out}" "$1" "${2:-1}"; }
count() { grep -cF -- "$1" "$work/out" || true; }
# to_top: the pointer to the top edge's middle as a hand moves it. A warp (xdotool mousemove)
# makes no device motion, and device motion is what wakes a resting shelf.
to_top() { xdotool mousemove 959 0 mousemove_relative -- 1 0; }

"$probe" prepare "$work/store" 3 >"$work/posters"
mapfile -t posters < <(cut -d' ' -f2- "$work/posters")

xdotool mousemove 960 600
"$probe" run "$work/store" "$work/saved" hidden <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_for "ready"
[ "$(count "expanded 1")" -eq 0 ] || fail "the shelf showed without the pointer"

# The top edge, in the middle: the shelf drops down, also after it has been resting a while.
tick_asleep() {
  local asked
  asked=$(count "tick ")
  echo tick >&3
  wait_for "tick " $((asked + 1))
  grep '^tick ' "$work/out" | tail -1 | grep -q asleep
}
wait_until "the pointer tick to go to sleep" tick_asleep
to_top
wait_for "expanded 1"
wait_for "thumbnails ready"

# Away from it: it goes up again after the grace time.
xdotool mousemove 960 700
wait_for "expanded 0"

# reveal: once the shelf is up, to the top edge until it is down, then where its cards are.
reveals=1
reveal() {
  wait_for "expanded 0" "$reveals"
  to_top
  reveals=$((reveals + 1))
  wait_for "expanded 1" "$reveals"
  local asked
  asked=$(count "cards done")
  echo cards >&3
  wait_for "cards done" $((asked + 1))
}
# choose TITLE: asks for the open menu's rows until TITLE is among them, then clicks it.
choose() {
  local rx ry rw rh
  wait_until "the menu to show '$1'" menu_shows "$1"
  read -r _ rx ry rw rh _ < <(grep " $1\$" "$work/out" | tail -1)
  xdotool mousemove $((rx + rw / 2)) $((ry + rh / 2)) click 1
}
menu_shows() {
  local asked
  asked=$(count "rows done")
  echo rows >&3
  wait_for "rows done" $((asked + 1))
  grep -q " $1\$" "$work/out"
}

# pointer_at: px and py become where the pointer is.
pointer_at() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  px=$X py=$Y
}
# drag_to X Y: with the button held, moves to X Y in small steps until the drop target has seen
# one more drag enter (the target's own count, not a timing).
drag_to() {
  local enters step
  enters=$(grep -c 'drag-enter' "$work/target" || true)
  pointer_at
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((px + ($1 - px) * step / 8)) $((py + ($2 - py) * step / 8))
  done
  wait_until "the drag to reach the drop target" entered_since "$enters"
}
# entered_since N: the drop target has seen more than N drag enters; if not, a small step more.
entered_since() {
  [ "$(grep -c 'drag-enter' "$work/target" || true)" -gt "$1" ] && return 0
  xdotool mousemove_relative 1 1
  return 1
}

# Back, and onto card 0 (the oldest): a click copies its picture.
reveal
read -r _ _ x y w h < <(grep '^card 0 ' "$work/out" | tail -1)
cx=$((x + w / 2)); cy=$((y + h / 3))
xdotool mousemove "$cx" "$cy"
xdotool mousedown 1 mouseup 1  # no sleep between them that load could stretch into a hold
wait_for "status 已复制"
clipboard_png() { timeout 5 xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null && [ -s "$work/clip.png" ]; }
wait_until "a picture on the clipboard" clipboard_png
cmp "$work/clip.png" "${posters[0]}" || fail "the clipboard does not hold the poster of card 0"

# Dragged onto another program's window, it arrives as a file with the poster's bytes.
"$probe" droptarget >"$work/target" 2>&1 &
target_pid=$!
wait_until "the drop target" grep -q '^target ' "$work/target"
read -r _ tx ty tw th < <(grep '^target ' "$work/target")
# The first step past the drag threshold goes with the press, before any hold can fire.
xdotool mousemove "$cx" "$cy" mousedown 1 mousemove_relative -- 8 0
drag_to $((tx + tw / 2)) $((ty + th / 2))
xdotool mouseup 1
wait_until "the card's drop" grep -q '^dropped ' "$work/target"
uri=$(grep '^dropped ' "$work/target" | cut -d' ' -f2)
case "$uri" in file://*) ;; *) fail "the drop target got '$uri', not a file URI" ;; esac
dropped=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "$uri")
cmp "$dropped" "${posters[0]}" || fail "the dropped file is not the poster of card 0"

# The handle carries every film out at once: one URI each, oldest first.
reveal
read -r _ hx hy hw hh < <(grep '^handle ' "$work/out" | tail -1)
xdotool mousemove $((hx + hw / 2)) $((hy + hh / 2)) mousedown 1 mousemove_relative -- 8 0
drag_to $((tx + tw / 2)) $((ty + th / 2))
xdotool mouseup 1
dropped_twice() { [ "$(grep -c '^dropped ' "$work/target")" -ge 2 ]; }
wait_until "the handle's drop" dropped_twice
read -r -a uris < <(grep '^dropped ' "$work/target" | tail -1 | cut -d' ' -f2-)
[ "${#uris[@]}" -eq 3 ] || fail "the handle's drag delivered ${#uris[@]} URIs, not 3"
for i in 0 1 2; do
  dropped=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(urllib.parse.urlparse(sys.argv[1]).path))' "${uris[$i]}")
  cmp "$dropped" "${posters[$i]}" || fail "URI $i of the stack is not the poster of card $i"
done
wait_for "status 已抓取所有"

# A double click opens it (and the shelf steps aside).
reveal
read -r _ _ x y w h < <(grep '^card 0 ' "$work/out" | tail -1)
xdotool mousemove $((x + w / 2)) $((y + h / 3))
xdotool click --repeat 2 --delay 80 1
wait_for "open "

# Right-click on card 1 and discard it from its menu.
cp "${posters[1]}" "$work/poster1"
reveal
read -r _ _ x y w h < <(grep '^card 1 ' "$work/out" | tail -1)
xdotool mousemove $((x + w / 2)) $((y + h / 3))
xdotool click 3
choose "丢弃这张胶片"
wait_for "status 已移除 1 项"
echo records >&3
wait_for "records 2"
[ ! -e "${posters[1]}" ] || fail "the discarded poster is still in the store"

# The handle's menu brings it back, once the discard's status pill (which lies over the handle and
# offers its own undo) has gone. With the pill gone the shelf may fold away, as the pointer was
# left below it: the pointer goes to the handle (with a step of device motion, as a hand makes),
# and the right click is made once the shelf is down again and its handle's place is read.
# Cleared after the discard's status: an earlier status that clears late must not count.
status_cleared() { sed -n '/^status 已移除/,$p' "$work/out" | grep -qx "status "; }
wait_until "the discard's status to go" status_cleared
read -r _ hx hy hw hh < <(grep '^handle ' "$work/out" | tail -1)
xdotool mousemove $((hx + hw / 2)) $((hy + hh / 2)) mousemove_relative -- 1 0
expanded_now() { [ "$(grep '^expanded ' "$work/out" | tail -1)" = "expanded 1" ]; }
wait_until "the shelf to come down over its handle" expanded_now
asked=$(count "cards done")
echo cards >&3
wait_for "cards done" $((asked + 1))
read -r _ hx hy hw hh < <(grep '^handle ' "$work/out" | tail -1)
xdotool mousemove $((hx + hw / 2)) $((hy + hh / 2))
xdotool click 3
choose "撤销上次丢弃（30秒内）"
wait_for "status 已恢复 1 项"
echo records >&3
wait_for "records 3"
cmp "${posters[1]}" "$work/poster1" || fail "the restored poster differs"

# A file dragged from another program towards the top reveals the resting shelf. The steps are
# relative moves: device motion, as a hand makes, is what wakes a resting shelf.
xdotool mousemove 960 700
wait_for "expanded 0" "$reveals"
"$probe" dragsource "$work/poster1" >"$work/source" 2>&1 &
source_pid=$!
wait_until "the drag source" grep -q '^source ' "$work/source"
read -r _ sx sy sw sh < <(grep '^source ' "$work/source")
xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) mousedown 1
for _ in $(seq 1 4); do xdotool mousemove_relative -- 0 -2; done
wait_until "the drag source to start its drag" grep -q 'drag-start' "$work/source"
pointer_at
for step in $(seq 1 16); do
  xdotool mousemove_relative -- $(((960 - px) / 16)) $(((60 - py) / 16))
done
revealed_by_drag() {
  [ "$(count "expanded 1")" -gt "$reveals" ] && return 0
  xdotool mousemove_relative -- 1 0
  return 1
}
wait_until "a drag reaching the top to reveal the shelf" revealed_by_drag
xdotool mouseup 1
# Lets the outside drag end before the programs quit; its end is not what is checked here.
poll grep -q 'drag-end' "$work/source" || true
echo "ok"
