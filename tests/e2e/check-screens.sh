#!/usr/bin/env bash
# Under two monitors, VQ-0 1920x1080 at the top-left and VQ-1 1280x720 to its right, top-aligned:
# the screens service reports both, primary first, with y-up frames (VQ-1 sits 360 pt above the
# bottom edge of the primary display), distinct display identifiers and no notch.
set -euo pipefail
out=$("$1" 100,100 1919.5,0 1920,360 3199,1079 3200,1080 2500,100)
echo "$out"
fail() { echo "check-screens: $*" >&2; exit 1; }
grep -qx "screens 2" <<<"$out" || fail "expected two screens"
grep -Eq "^screen 0 name=VQ-0 id=[1-9][0-9]* frame=0,0,1920x1080 visible=0,0,1920x1080 scale=1 notch=none$" <<<"$out" \
  || fail "VQ-0 is not the primary screen at 0,0,1920x1080"
grep -Eq "^screen 1 name=VQ-1 id=[1-9][0-9]* frame=1920,360,1280x720 visible=1920,360,1280x720 scale=1 notch=none$" <<<"$out" \
  || fail "VQ-1 is not at 1920,360,1280x720"
ids=$(grep -o ' id=[0-9]*' <<<"$out" | sort -u | wc -l)
[ "$ids" = 2 ] || fail "the display identifiers are not distinct"
grep -qx "primaryHeight 1080" <<<"$out" || fail "wrong primary height"
grep -qx "at 100,100 VQ-0" <<<"$out" || fail "100,100 not on VQ-0"
grep -qx "at 1919.5,0 VQ-0" <<<"$out" || fail "1919.5,0 not on VQ-0"
grep -qx "at 1920,360 VQ-1" <<<"$out" || fail "1920,360 not on VQ-1 (minimum edges belong to the frame)"
grep -qx "at 3199,1079 VQ-1" <<<"$out" || fail "3199,1079 not on VQ-1"
grep -qx "at 3200,1080 VQ-1" <<<"$out" || fail "the top-right corner is not found by the 1-point margin"
grep -qx "at 2500,100 VQ-0" <<<"$out" || fail "a point below VQ-1, off every screen, does not fall back to the main screen"
echo "check-screens: ok"
