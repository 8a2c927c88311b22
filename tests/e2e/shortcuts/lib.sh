# Helpers of the shortcut scripts: start probes with their own output files, wait for lines.
set -euo pipefail
# The scripts read the program's texts in their source language.
export LANGUAGE=zh_CN
probe_bin=$1
work=$(mktemp -d)
probe_pids=()
finish() {
  for pid in "${probe_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${probe_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../lib/wait.sh"

# start_probe NAME ARGS...: runs a probe writing to $work/NAME.
start_probe() {
  local name=$1; shift
  "$probe_bin" "$@" >"$work/$name" 2>"$work/$name.err" &
  probe_pids+=($!)
}

# wait_for NAME TEXT [N]: waits until N (default 1) lines of the probe's output hold TEXT.
wait_for() {
  fail_logs=("$work/$1" "$work/$1.err")
  wait_until "${3:-1} x '$2' from $1" lines_in "$work/$1" "$2" "${3:-1}"
}
# hold_until_repeated NAME KEYS: holds the combination down until the keyboard has repeated it
# three times (the probe's hot keys log each repeat they skip), then lets it go.
hold_until_repeated() {
  local before
  before=$(grep -cF "key repeat skipped" "$work/$1.err" || true)
  xdotool keydown "$2"
  fail_logs=("$work/$1" "$work/$1.err")
  wait_until "the keyboard to repeat $2" lines_in "$work/$1.err" "key repeat skipped" $((before + 3))
  xdotool keyup "$2"
}


# click_field NAME WINDOW INDEX: clicks a field until the editor reports that it records. WINDOW
# "screen" takes the field's position as a screen position (the menu probe prints those).
# Each click is awaited until the probe has handled it: a click that missed (the window manager
# had not finished placing the window) is repeated, but never one still on its way, which would
# reach the recording field and stop it again.
click_field() {
  local before clicks x y
  local -a relative=(--window "$2")
  [ "$2" = screen ] && relative=()
  before=$(grep -cF "status 按组合" "$work/$1" || true)
  read -r _ _ x y < <(grep "^field $3 " "$work/$1")
  fail_logs=("$work/$1" "$work/$1.err")
  for _ in $(seq 1 10); do
    clicks=$(grep -cF "click handled" "$work/$1" || true)
    xdotool mousemove "${relative[@]}" "$x" "$y" click 1
    wait_until "the click on field $3 to reach $1" lines_in "$work/$1" "click handled" $((clicks + 1))
    lines_in "$work/$1" "status 按组合" $((before + 1)) && return 0
  done
  fail "field $3 never started recording"
}

# actions NAME: the action lines of a probe, space-separated.
actions() {
  grep '^action ' "$work/$1" | cut -d' ' -f2 | paste -sd' ' || true
}

expect_eq() {
  [ "$1" = "$2" ] || fail "expected '$2', got '$1' ($3)"
}

# Menu probes (--menu): keys and clicks once the menu has the keyboard.

# wait_probe_focus NAME WHERE: waits until the last focus line of the probe reads "focus WHERE".
wait_probe_focus() {
  fail_logs=("$work/$1" "$work/$1.err")
  wait_until "the keyboard to reach the $2 of $1" _probe_focus "$1" "$2"
}
_probe_focus() { [ "$(grep '^focus ' "$work/$1" | tail -n1)" = "focus $2" ]; }

# menu_keys NAME KEY...: presses each key once the previous one reached the probe.
menu_keys() {
  local name=$1; shift
  for k in "$@"; do
    local before
    before=$(grep -c '^key ' "$work/$name" || true)
    xdotool key "$k"
    wait_for "$name" "key " $((before + 1))
  done
}

# expect_absent NAME TEXT WHY: the probe never printed TEXT.
expect_absent() {
  fail_logs=("$work/$1")
  ! grep -qF -- "$2" "$work/$1" || fail "unexpected '$2' from $1 ($3)"
}
