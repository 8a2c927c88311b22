# Waiting in the end-to-end scripts: every wait polls for what it needs (a line, a window, a
# file) until a deadline, never for a fixed time. What a failure shows: the file in $log when
# the script has one, and the files the script lists in fail_logs.

fail() {
  echo "FAIL: $*" >&2
  local file
  for file in ${log:+"$log"} ${fail_logs[@]+"${fail_logs[@]}"}; do
    [ -e "$file" ] && { echo "--- $file" >&2; cat "$file" >&2; }
  done
  exit 1
}

# wait_until WHAT COMMAND...: runs the command anew every 50 ms until it succeeds; after the
# deadline (WAIT_SECONDS, default 60) fails with "waited for WHAT".
wait_until() {
  local what="$1" i
  shift
  for ((i = 0; i < ${WAIT_SECONDS:-60} * 20; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  fail "waited for $what"
}

# The shelf's window, by its title in either language.
shelf_title='Vorquell · (Shelf|顶部展示架)'
# visible_window NAME_REGEX: prints the first shown window whose name matches, or nothing.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# wait_window NAME_REGEX [WHAT]: waits for a shown window whose name matches and sets $window.
wait_window() {
  window=""
  wait_until "${2:-a window named '$1'}" _window_shown "$1"
}
_window_shown() { window=$(visible_window "$1"); [ -n "$window" ]; }
# wait_window_shown ID: waits until the window with this id is viewable.
wait_window_shown() { wait_until "window $1 to show" _viewable "$1"; }
_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
