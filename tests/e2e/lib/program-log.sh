# Waiting on what the real program logs. The sourcing script sets $log (the program's output)
# and $pid (the program).
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
# How often the line was logged (0 while the log is not there yet).
count() {
  local n
  n=$(grep -c -- "$1" "$log" 2>/dev/null) || true
  echo "${n:-0}"
}
# wait_for TEXT [N]: waits until the line was logged N times in total; fails at once if the
# program ends first.
wait_for() { wait_until "'$1' (x${2:-1})" _logged "$1" "${2:-1}"; }
_logged() {
  # The program's shell redirection makes the log a moment after the script goes on.
  [ "$(count "$1")" -ge "$2" ] && return 0
  kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$1'"
  return 1
}

# The status menu's window (the root menu and its submenus share the name).
menu_title='Vorquell · (Menu|菜单)'
# close_status_menu N: once the status menu shown for the N-th time has the keyboard, Esc
# closes it.
close_status_menu() {
  wait_for "status menu shown" "$1"
  wait_focus "$menu_title" "the status menu to take the keyboard"
  xdotool key Escape
  wait_for "status menu dismissed" "$1"
}

# wait_shelf_takes_pointer X Y: waits until the input region the shelf's panel last set (its
# "shelf takes the pointer over" line, rectangles in the panel's own points) holds the point, so
# that a click there reaches the panel instead of falling through it.
wait_shelf_takes_pointer() { wait_until "the shelf to take the pointer at $1,$2" _shelf_region_holds "$1" "$2"; }
_shelf_region_holds() {
  local rect x y w h
  for rect in $(grep "shelf takes the pointer over" "$log" | tail -1 | grep -o 'QRect([0-9-]*,[0-9-]* [0-9]*x[0-9]*)' | tr -d 'QRect()' | tr ' ' ':'); do
    IFS=',:x' read -r x y w h <<<"$rect"
    [ "$1" -ge "$x" ] && [ "$1" -lt $((x + w)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + h)) ] && return 0
  done
  kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for the shelf"
  return 1
}

# double_click_card [X Y]: a double click on the shelf card under the pointer (moved to X,Y
# first when given) in a person's rhythm: the second click double_click_gap_ms after the first.
# Four events sent in one go land behind the window manager's click-to-focus hold of the first
# press; when the hold ends after the second press but before the second release, the X server
# drops that press and the program never hears it (about one double click in a thousand beside
# load). Waiting for the program to hear the first click instead is no person's rhythm either: a
# busy program hears it late, and the second click comes too late for a double click. Two single
# clicks fail at once, saying so.
double_click_gap_ms=80
double_click_card() {
  [ $# -lt 2 ] || xdotool mousemove "$1" "$2"
  local presses releases
  presses=$(count "card press"); releases=$(count "card release")
  xdotool click --repeat 2 --delay "$double_click_gap_ms" 1
  wait_for "card release" $((releases + 2))
  if [ "$(count "card press")" -gt $((presses + 1)) ]; then
    local first second
    first=$(grep "card press" "$log" | sed -n "$((presses + 1))p" | sed -E 's/.*card press ([0-9]+).*/\1/')
    second=$(grep "card press" "$log" | sed -n "$((presses + 2))p" | sed -E 's/.*card press ([0-9]+).*/\1/')
    fail "the second click came $((second - first)) ms after the first: two clicks, not a double click"
  fi
}
