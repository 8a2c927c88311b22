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

# start_probe NAME ARGS...: runs a probe writing to $work/NAME.
start_probe() {
  local name=$1; shift
  "$probe_bin" "$@" >"$work/$name" 2>"$work/$name.err" &
  probe_pids+=($!)
}

# wait_for NAME TEXT [N]: waits up to 15 s until N (default 1) lines of the probe's output
# hold TEXT.
wait_for() {
  local want=${3:-1}
  for _ in $(seq 1 300); do
    [ "$(grep -cF -- "$2" "$work/$1" || true)" -ge "$want" ] && return 0
    sleep 0.05
  done
  echo "timed out waiting for $want x '$2' from $1; it said:" >&2
  cat "$work/$1" "$work/$1.err" >&2
  exit 1
}


# click_field NAME WINDOW INDEX: clicks a field until the editor reports that it records. WINDOW
# "screen" takes the field's position as a screen position (the menu probe prints those).
# A click can come before the window manager has finished placing the window; it is repeated.
click_field() {
  local before x y
  local -a relative=(--window "$2")
  [ "$2" = screen ] && relative=()
  before=$(grep -cF "status 按组合" "$work/$1" || true)
  read -r _ _ x y < <(grep "^field $3 " "$work/$1")
  for _ in $(seq 1 10); do
    xdotool mousemove "${relative[@]}" "$x" "$y" click 1
    for _ in $(seq 1 40); do
      [ "$(grep -cF "status 按组合" "$work/$1" || true)" -gt "$before" ] && return 0
      sleep 0.05
    done
  done
  echo "field $3 never started recording" >&2
  cat "$work/$1" >&2
  exit 1
}

# actions NAME: the action lines of a probe, space-separated.
actions() {
  grep '^action ' "$work/$1" | cut -d' ' -f2 | paste -sd' ' || true
}

expect_eq() {
  if [ "$1" != "$2" ]; then
    echo "expected '$2', got '$1' ($3)" >&2
    exit 1
  fi
}

# Menu probes (--menu): keys and clicks once the menu has the keyboard.

# wait_focus NAME WHERE: waits until the last focus line of the probe reads "focus WHERE".
wait_focus() {
  for _ in $(seq 1 300); do
    [ "$(grep '^focus ' "$work/$1" | tail -n1)" = "focus $2" ] && return 0
    sleep 0.05
  done
  echo "the keyboard never reached the $2 of $1; it said:" >&2
  cat "$work/$1" "$work/$1.err" >&2
  exit 1
}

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
  if grep -qF -- "$2" "$work/$1"; then
    echo "unexpected '$2' from $1 ($3); it said:" >&2
    cat "$work/$1" >&2
    exit 1
  fi
}
