#!/usr/bin/env bash
# Helpers for the tray tests: find a program's icon docked in the tray by its window class.
#   tray_icon_geometry CLASS  -> prints "X Y W H" of the docked icon, or nothing.
tray_icon_geometry() {
  local class="$1" panel
  panel=$(xdotool search --name '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] || return 0
  xwininfo -tree -id "$panel" 2>/dev/null | grep -i "(\"$class\"" | grep -v ' 1x1+' | head -n1 |
    awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); w = s[1]; h = s[2] }
           abs = $NF; sub(/^\+/, "", abs); split(abs, a, /\+/); if (w > 1) print a[1], a[2], w, h }' || true
}
#   wait_tray_icon  -> waits (wait.sh's wait_until) for Vorquell's icon and sets ix iy iw ih.
wait_tray_icon() {
  _tray_icon_docked() { geometry=$(tray_icon_geometry vorquell); [ -n "$geometry" ]; }
  wait_until "the tray icon" _tray_icon_docked
  read -r ix iy iw ih <<<"$geometry"
}
