# Escape pressed on a real X server while the pointer rests on the shelf folds it away, though
# the panel never has the keyboard.
set -euo pipefail
export LANGUAGE=zh_CN
probe=$1
work=$(mktemp -d)
mkfifo "$work/in"
pid=""
finish() {
  [ -n "$pid" ] && { echo quit >&3 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT

source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/out" "$work/err")

"$probe" prepare "$work/store" 2 >/dev/null
xdotool mousemove 960 700
"$probe" run "$work/store" "$work/saved" <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
exec 3>"$work/in"
wait_line "$work/out" "thumbnails ready"

# The cards' places once the panel is where the server put it.
window=$(grep '^ready ' "$work/out" | cut -d' ' -f2)
placed() {
  local asked X Y
  asked=$(grep -c "cards done" "$work/out" || true)
  echo cards >&3
  wait_line "$work/out" "cards done" $((asked + 1))
  read -r _ _ x y w h < <(grep '^card 0 ' "$work/out" | tail -1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$x" -ge "$X" ] && [ "$y" -ge "$Y" ]
}
wait_until "the shelf to be placed" placed
xdotool mousemove $((x + w / 2)) $((y + h / 3)) mousemove_relative -- 1 0
wait_line "$work/err" "Escape grabbed"
xdotool key Escape
wait_line "$work/out" "expanded 0"
wait_line "$work/err" "Escape released"
echo "ok"
