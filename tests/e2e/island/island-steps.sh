# Steps the island's end-to-end checks share; sourced after they set $log (the program's log)
# and, where there is one, $events (what the window below the island saw).

source "$(dirname "${BASH_SOURCE[0]}")/../lib/wait.sh"
fail_logs=(${events:+"$events"})
island_window() { visible_window 'Vorquell · (Island|灵动岛)'; }
has_island() { [ -n "$(island_window)" ]; }
logged() { grep -qE -- "$1" "$log"; }

# Waits until the island's last move has ended (the program logs where it settled) and its
# window is there, and sets X Y WIDTH HEIGHT to that frame.
settled_frame() { wait_until "the island to settle" _settled; }
_settled() {
  local last island geometry
  last=$(grep -E "island (moving|settled at)" "$log" | tail -n1)
  [[ $last == *"island settled at "* ]] || return 1
  island=$(island_window)
  [ -n "$island" ] && geometry=$(xdotool getwindowgeometry --shell "$island" 2>/dev/null) || return 1
  eval "$geometry"
  [ "$X $Y $WIDTH $HEIGHT" = "${last##*settled at }" ]
}
