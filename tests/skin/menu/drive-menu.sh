#!/usr/bin/env bash
# Drives the demo menu with real X events: keyboard navigation with wrapping and a skipped
# disabled row, a submenu by keyboard and by hovering, Esc, a switch that keeps the menu open,
# and an outside click that closes the menu and still reaches the window under it.
set -uo pipefail
demo="$1"
work=$(mktemp -d)
trap 'kill ${menu_pid:-} ${target_pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
log="$work/menu.log"; tlog="$work/target.log"

source "$(dirname "$0")/../../e2e/lib/wait.sh"
fail_logs=("$tlog")
count() { grep -c -x -- "$1" "$2" 2>/dev/null || true; }
printed() { [ "$(count "$1" "$2")" -ge "$3" ]; }
# Waits until the line has been printed n times in total.
wait_for() { wait_until "'$1' (x${2:-1})" printed "$1" "${3:-$log}" "${2:-1}"; }
# Waits until the demo's window named (e.g. "menu 3", "submenu") has the keyboard.
wait_focus() { wait_until "the keyboard to reach the $1" demo_focus "$1"; }
demo_focus() { [ "$(grep '^FOCUS ' "$log" | tail -n1)" = "FOCUS $1" ]; }
# Presses each key once its predecessor has reached the demo's window.
keys() {
  local k before
  for k in "$@"; do
    before=$(grep -c '^KEY ' "$log" || true)
    xdotool key "$k"
    wait_until "the key $k to arrive" keys_seen $((before + 1))
  done
}
keys_seen() { [ "$(grep -c '^KEY ' "$log" || true)" -ge "$1" ]; }

"$demo" --target 60,600 >"$tlog" 2>&1 & target_pid=$!
wait_for "READY target" 1 "$tlog"
"$demo" --look modern --anchor 500,80 --reopen >"$log" 2>&1 & menu_pid=$!
wait_for "READY menu" 1
wait_focus "menu 1"

# Down from nothing takes the first row, the second Down the next; Return runs it and closes.
keys Down Down Return
wait_for "ACTION fullscreen"; wait_for "DISMISSED" 1; wait_for "READY menu" 2; wait_focus "menu 2"

# Up from nothing takes the last row; Down wraps to the first.
keys Up Down Return
wait_for "ACTION area"; wait_for "DISMISSED" 2; wait_for "READY menu" 3; wait_focus "menu 3"

# The disabled row is skipped: the third Down lands on the submenu row; Right opens it with the
# keyboard in it; Down and Return choose its second row.
keys Down Down Down Right
wait_for "SUBMENU open" 1; wait_focus submenu
keys Down Return
wait_for "ACTION jpeg"; wait_for "DISMISSED" 3; wait_for "READY menu" 4; wait_focus "menu 4"

# Esc in the submenu closes only the submenu; Left goes back too; Esc in the root closes the menu.
keys Down Down Down Right
wait_for "SUBMENU open" 2; wait_focus submenu
keys Escape
wait_for "SUBMENU closed" 2; wait_focus "menu 4"
[ "$(count DISMISSED "$log")" -eq 3 ] || fail "Esc in the submenu closed the whole menu"
keys Right
wait_for "SUBMENU open" 3; wait_focus submenu
keys Left
wait_for "SUBMENU closed" 3; wait_focus "menu 4"
# The switch row keeps the menu open: the Esc that follows still reaches it and closes it.
keys Down Return
wait_for "ACTION sound-off"
keys Escape
wait_for "DISMISSED" 4
# The fourth close comes after the switch's action and after a key that followed it.
awk '/^ACTION sound-off$/ { action = NR } /^KEY / && action { key = NR }
     /^DISMISSED$/ && ++closes == 4 { exit !(action && key > action) }' "$log" || fail "a switch closed the menu"
wait_for "READY menu" 5; wait_focus "menu 5"

# Resting the pointer on the submenu row opens the submenu after the hover delay.
geometry=$(xdotool search --sync --onlyvisible --name "Vorquell" getwindowgeometry --shell | head -5)
eval "$geometry"
xdotool mousemove $((X + 100)) $((Y + 200))
wait_for "SUBMENU open" 4

# A click on another program's window closes the menu, and the window still gets the click.
xdotool mousemove 150 650 click 1
wait_for "DISMISSED" 5
wait_for "TARGET-CLICK" 1 "$tlog"
n=$(grep -c '^ACTION' "$log")
[ "$n" -eq 4 ] || fail "expected 4 actions, saw $n"
echo "menu driven: $(grep '^ACTION' "$log" | tr '\n' ' ')"
