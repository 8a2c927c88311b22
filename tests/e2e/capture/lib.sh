# Shared by the capture scripts: they set $log (the program's output) and $pid (the program).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../lib" && pwd)/program-log.sh"
has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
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
