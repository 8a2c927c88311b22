# Steps the island's end-to-end checks share; sourced after they set $log (the program's log)
# and, where there is one, $events (what the window below the island saw).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/wait.sh"
fail_logs=(${events:+"$events"})
island_window() { visible_window 'Vorquell · (Island|灵动岛)'; }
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
