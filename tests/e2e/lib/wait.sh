# Waiting in the end-to-end scripts: every wait polls for what it needs (a line, a window, a
# file) until a deadline, never for a fixed time. What a failure shows: the file in $log when
# the script has one, and the files the script lists in fail_logs.

fail() {
  echo "FAIL: $*" >&2
  local file
  for file in ${log:+"$log"} ${fail_logs[@]+"${fail_logs[@]}"}; do
    [ -e "$file" ] && { echo "--- $file" >&2; cat "$file" >&2; }
  done
  _print_windows >&2
  exit 1
}

# The named windows on show and the one with the keyboard, for failures that depend on them.
_print_windows() {
  [ -n "${DISPLAY:-}" ] && command -v xdotool >/dev/null || return 0
  echo "--- windows shown; the keyboard is on '$(xdotool getwindowfocus getwindowname 2>/dev/null)'"
  local w name
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    name=$(xdotool getwindowname "$w" 2>/dev/null) && [ -n "$name" ] && echo "$w $name"
  done
  return 0
}

# wait_until WHAT COMMAND...: runs the command anew every 50 ms until it succeeds; once
# WAIT_SECONDS (default 120) have passed on the wall clock, fails with "waited N s for WHAT". The
# deadline is time, not a count of tries: on a loaded machine each try itself takes long, and a
# count would stretch the wait far past what ctest's timeout allows, hiding what was awaited.
wait_until() {
  local what="$1"
  shift
  [ $# -gt 0 ] || fail "wait_until '$what' has no command"
  _poll_until "$what" "$@" && return 0
  fail "waited ${_waited} s for $what"
}

# poll COMMAND...: like wait_until, but returns the command's last status at the deadline instead
# of failing, for checks that explain their own failure.
poll() { _poll_until "" "$@"; }

# _poll_until WHAT COMMAND...: the loop of both; sets _waited to the seconds it took. When
# WAIT_LOG names a file, each wait's duration goes there (how the long waits were found).
_poll_until() {
  local what="$1" start=${EPOCHREALTIME/./} now status=1
  shift
  local deadline=$((start + ${WAIT_SECONDS:-120} * 1000000))
  while :; do
    "$@" && status=0 && break
    now=${EPOCHREALTIME/./}
    [ "$now" -lt "$deadline" ] || break
    sleep 0.05
  done
  now=${EPOCHREALTIME/./}
  _waited=$(((now - start) / 1000000))
  if [ -n "${WAIT_LOG:-}" ]; then
    printf '%d.%03d %s %s: %s\n' $(((now - start) / 1000000)) $(((now - start) / 1000 % 1000)) "$status" \
      "$(basename "$0")" "${what:-poll $*}" >>"$WAIT_LOG"
  fi
  return "$status"
}

# wait_screen_still FILE [WHAT]: waits until two reads of the whole screen in a row agree (what
# is drawn has stopped changing) and leaves the last read in FILE; fails naming WHAT.
wait_screen_still() {
  import -window root "$1" || fail "no screenshot of the screen"
  wait_until "${2:-the screen to stop changing}" _screen_unchanged "$1"
}
_screen_unchanged() {
  local again="${1%.png}-again.png"
  import -window root "$again" || return 1
  if [ "$(compare -metric AE "$1" "$again" null: 2>&1)" = 0 ]; then
    rm -f "$again"
    return 0
  fi
  mv "$again" "$1"
  return 1
}

# lines_in FILE TEXT [N]: FILE holds at least N (default 1) lines with TEXT (a fixed string).
lines_in() { local n; n=$(grep -cF -- "$2" "$1" 2>/dev/null); [ "${n:-0}" -ge "${3:-1}" ]; }
# wait_line FILE TEXT [N]: waits until FILE (a program's output) holds N lines with TEXT; fails
# at once if the program in $pid, when the script has set one, ends first.
wait_line() { wait_until "${3:-1} x '$2' in $(basename "$1")" _has_line "$1" "$2" "${3:-1}"; }
_has_line() {
  lines_in "$@" && return 0
  [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$2'"
  return 1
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
# wait_shelf_down [WHAT]: waits until the shelf's window shows at full opacity and sets $window:
# it fades in as it comes down, and fades out as it goes up, taking no clicks meanwhile.
wait_shelf_down() { window=""; wait_until "${1:-the shelf to come down}" _shelf_down; }
_shelf_down() {
  _window_shown "$shelf_title" || return 1
  xprop -id "$window" _NET_WM_WINDOW_OPACITY 2>/dev/null | grep -Eq 'not found|= 4294967295$'
}
# wait_window_gone NAME_REGEX [WHAT]: waits until no shown window's name matches.
wait_window_gone() { wait_until "${2:-no window named '$1'}" _no_window "$1"; }
_no_window() { [ -z "$(visible_window "$1")" ]; }
# wait_window_shown ID: waits until the window with this id is viewable.
wait_window_shown() { wait_until "window $1 to show" _viewable "$1"; }
_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# wait_focus NAME_REGEX [WHAT]: waits until the window with the keyboard focus has a matching name.
wait_focus() { wait_until "${2:-the keyboard focus on '$1'}" _focused "$1"; }
_focused() { xdotool getwindowfocus getwindowname 2>/dev/null | grep -Eq -- "$1"; }
# focus_window NAME_REGEX: gives the keyboard to the window with a matching name, as a click on it
# would, and waits until it has it. xdotool's search stops at an X error when any window goes while
# it reads the names (the program's toasts come and go), so the search is tried again.
focus_window() { wait_until "the keyboard given to '$1'" _focus_given "$1"; }
_focus_given() {
  _focused "$1" && return 0
  xdotool search --name "$1" windowfocus >/dev/null 2>&1 || true
  _focused "$1"
}
