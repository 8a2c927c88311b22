# Steps the island's end-to-end checks share; sourced after they set $log (the program's log)
# and, where there is one, $events (what the window below the island saw).

fail() {
  echo "FAIL: $*" >&2
  echo "--- program log" >&2; cat "$log" >&2
  if [ -n "${events:-}" ]; then echo "--- window below" >&2; cat "$events" >&2; fi
  exit 1
}
# Waits (deadline 60 s, not a timing) until the check holds; the check runs anew on every poll.
wait_until() {
  local what="$1"; shift
  for _ in $(seq 1 1200); do
    "$@" && return 0
    sleep 0.05
  done
  fail "waited for $what"
}
island_window() { xdotool search --onlyvisible --name 'Vorquell · (Island|灵动岛)' 2>/dev/null | head -n1; }
has_island() { [ -n "$(island_window)" ]; }
logged() { grep -qE -- "$1" "$log"; }

# Waits until the island's frame holds still (it grows when it appears or its text changes) and
# sets X Y WIDTH HEIGHT to it.
settled_frame() {
  local last="" now
  for _ in $(seq 1 200); do
    now=$(xdotool getwindowgeometry --shell "$(island_window)")
    [ "$now" = "$last" ] && break
    last="$now"; sleep 0.1
  done
  eval "$now"
}
