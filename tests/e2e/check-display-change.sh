#!/usr/bin/env bash
# A display change under X: VQ-1 (1280x720 right of the primary, top-aligned) is removed and comes
# back as 1280x1024 lower down. A screen kept from before the change is found again by its
# display identifier, as the new object with the new frame, and the snapshots tell the change.
set -euo pipefail
out=$("$1" --follow VQ-1 --change "xrandr --delmonitor VQ-1 && xrandr --setmonitor VQ-1 1280/338x1024/270+1920+56 none")
echo "$out"
grep -Eq "^screen 1 name=VQ-1 id=[0-9]+ frame=1920,360,1280x720 " <<<"$out" || { echo "check-display-change: wrong start" >&2; exit 1; }
grep -qx "resolved name=VQ-1 frame=1920,0,1280x1024 sameObject=0 snapshotsChanged=1" <<<"$out" \
  || { echo "check-display-change: the kept screen was not found again after the change" >&2; exit 1; }
echo "check-display-change: ok"
