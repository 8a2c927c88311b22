# Shared by the capture scripts: they set $log (the program's output) and $pid (the program).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../lib" && pwd)/program-log.sh"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../lib" && pwd)/clipboard.sh"
has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
overlay_title='Vorquell · Area Capture'
# open_overlay N: Ctrl+Alt+S opens the selection overlay for the N-th time; returns once it has
# the keyboard and the pointer (keys and clicks sent earlier could reach another window) and
# its entry fade is over (until then the shade is still on its way in).
open_overlay() {
  xdotool key ctrl+alt+s
  wait_for "selection overlay shown" "$1"
  wait_for "overlay has the keyboard and the pointer" "$1"
  wait_for "overlay entry fade done" "$1"
}
# Remembers a timed capture of the region (300, 200, 400, 240), of SECONDS (default 3), in the
# program's preferences, before it starts.
remember_timed_region() {
  local prefs="$XDG_CONFIG_HOME/vorquell/preferences.json"
  mkdir -p "$(dirname "$prefs")"
  cat >"$prefs" <<JSON
{"format": "vorquell-preferences", "version": 1, "values": {
  "timedCaptureSeconds": {"integer": ${1:-3}},
  "timedCaptureMode": {"string": "region"},
  "timedCaptureSelectionRect": {"array": [{"double": 300}, {"double": 200}, {"double": 400}, {"double": 240}]}
}}
JSON
}
