#!/usr/bin/env bash
# x-session --monitors 2: one 3840x1080 screen split into two 1920x1080 monitors.
set -euo pipefail
out=$("$1")
echo "$out"
grep -qx "screens 2" <<<"$out"
grep -Eq "^screen 0 name=VQ-0 id=[0-9]+ frame=0,0,1920x1080 " <<<"$out"
grep -Eq "^screen 1 name=VQ-1 id=[0-9]+ frame=1920,0,1920x1080 " <<<"$out"
echo "check-screens-split: ok"
