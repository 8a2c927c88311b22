#!/usr/bin/env bash
# How the real program's island (vorquell --show-island toast) looks on the screen, over a grey
# window, with and without a compositor:
# - with one, the body is translucent (a little of the grey shows through) and casts a shadow;
# - without one, the body is opaque, the window is shaped to it (the grey shows around the
#   rounded corners, never black) and there is no shadow;
# - "without" also starts a compositor while the island shows, then stops it again: the island
#   follows each change.
# Screenshots of the screen around the island are kept in the given folder.
#   check-island-look.sh <vorquell> <grey window> <folder for screenshots> with|without
set -uo pipefail
bin="$1"; target="$2"; shots=$("$(dirname "$0")/../lib/stage-shots" "$3"); mode="$4"
mkdir -p "$shots"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
here=$(dirname "$0")

source "$here/island-steps.sh"
logged_times() { [ "$(grep -cE -- "$1" "$log")" -ge "$2" ]; }
no_compositor() { ! python3 "$here/../selection-owner.py" _NET_WM_CM_S0 >/dev/null 2>&1; }
has_compositor() { python3 "$here/../selection-owner.py" _NET_WM_CM_S0 >/dev/null 2>&1; }

# The grey window the island hangs over (a band across the top of the screen).
grey="122 138 153"
"$target" >"$work/below.log" 2>&1 & below=$!
wait_until "the grey window" grep -q '^ready' "$work/below.log"

# Channels of the screen's pixel at X Y (root coordinates), as "R G B".
pixel() {
  import -window root -crop "1x1+$1+$2" txt:- 2>/dev/null \
    | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n1
}
# Whether two "R G B" differ by at most TOLERANCE in every channel.
near() {
  local -a a=($1) b=($2)
  local i d
  for i in 0 1 2; do
    d=$((a[i] - b[i])); d=${d#-}
    [ "$d" -le "$3" ] || return 1
  done
}
# How many dark pixels a part of the screen holds (W H X Y): the body, its rim and the grey are
# all light, so a dark one is black shown by a clear pixel of the window.
dark_pixels() {
  import -window root -crop "$1x$2+$3+$4" txt:- 2>/dev/null \
    | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' \
    | awk '$1 < 100 && $2 < 100 && $3 < 100' | wc -l
}
not_black() { local -a c=($1); [ "${c[0]}" -gt 60 ] || [ "${c[1]}" -gt 60 ] || [ "${c[2]}" -gt 60 ]; }
darker_than_grey() { local -a c=($1); [ "${c[0]}" -lt 118 ] && [ "${c[1]}" -lt 134 ] && [ "${c[2]}" -lt 149 ]; }

# Where the body is inside the island's window (an anchorless screen): 18 points in from the
# sides, 6 below the top, 10 above the bottom; 1 point is 1 pixel here.
probe_points() {
  body_left=$((X + 18)); body_bottom=$((Y + HEIGHT - 10)); mid_y=$((Y + 6 + (HEIGHT - 16) / 2))
  corner_l="$((X + 19)) $((Y + HEIGHT - 11))"    # just inside the window, outside the rounded corner
  corner_r="$((X + WIDTH - 20)) $((Y + HEIGHT - 11))"
  fill="$((body_left + 4)) $mid_y"                 # the body's plain fill, before its content
  below_body="$((X + WIDTH / 2)) $((body_bottom + 2))"
}

# The body's fill shows LOOK: the program has drawn it so (and a compositor has shown it).
drawn_as() {
  if [ "$1" = opaque ]; then
    near "$(pixel $fill)" "247 251 255" 1
  else
    near "$(pixel $fill)" "243 248 252" 2 && darker_than_grey "$(pixel $below_body)"
  fi
}

# Checks the island as drawn now: LOOK is translucent or opaque; keeps a screenshot as NAME.
check_look() {
  local look="$1" name="$2"
  settled_frame
  probe_points
  poll drawn_as "$look"  # the checks below say what is wrong if it never is
  import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 30))+$((X - 20))+$((Y))" "$shots/$name.png" \
    || fail "no screenshot"
  local c
  for c in "$corner_l" "$corner_r"; do
    local p; p=$(pixel $c)
    not_black "$p" || fail "$look: black corner at $c ($p)"
  done
  # The body's edges, where a soft edge inside a hard window shape would show a black fringe:
  # along the bottom, and down both rounded ends.
  local edges=$(( $(dark_pixels "$WIDTH" 4 "$X" "$((body_bottom - 2))") \
                + $(dark_pixels 6 "$((HEIGHT - 16))" "$((X + 16))" "$((Y + 6))") \
                + $(dark_pixels 6 "$((HEIGHT - 16))" "$((X + WIDTH - 22))" "$((Y + 6))") ))
  [ "$edges" -eq 0 ] || fail "$look: $edges dark pixels along the body's edges"
  local f s; f=$(pixel $fill); s=$(pixel $below_body)
  echo "$look: fill $f, below the body $s, corners $(pixel $corner_l) / $(pixel $corner_r)"
  if [ "$look" = opaque ]; then
    # The light body's fill at full opacity; nothing of the island outside the body.
    near "$f" "247 251 255" 1 || fail "opaque: the body is $f, not the opaque light fill"
    near "$s" "$grey" 1 || fail "opaque: something is drawn below the body ($s)"
    near "$(pixel $corner_l)" "$grey" 1 || fail "opaque: the left corner is not the window below"
  else
    # 0.97 of the fill over the grey, and the shadow darkens the grey below the body.
    near "$f" "243 248 252" 2 || fail "translucent: the body is $f, not the light fill over the grey"
    darker_than_grey "$s" || fail "translucent: no shadow below the body ($s)"
  fi
}

"$bin" --show-island toast >"$log" 2>&1 & pid=$!
wait_until "'island showing toast'" logged "island showing \"?toast"
wait_until "the island's window" has_island

if [ "$mode" = with ]; then
  wait_until "the compositor to be seen" logged "compositor running"
  check_look translucent island-with-compositor
else
  wait_until "the compositor's absence to be seen" logged "compositor not running"
  check_look opaque island-without-compositor

  # A compositor starts while the island shows: the island turns translucent.
  xcompmgr >"$work/compositor.log" 2>&1 & compositor=$!
  wait_until "the compositor's selection" has_compositor
  wait_until "the island to turn translucent" logged "island drawn translucent"
  check_look translucent island-compositor-started

  # It stops again: back to the opaque, shaped body.
  kill "$compositor"; wait "$compositor" 2>/dev/null; compositor=""
  wait_until "the compositor to go" no_compositor
  wait_until "the island to turn opaque again" logged_times "island drawn opaque" 2
  check_look opaque island-compositor-stopped
fi

kill "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "island look ($mode compositor): ok"
