#!/usr/bin/env bash
# The PNG the program puts on the clipboard reaches another program byte for byte, as image/png.
set -euo pipefail
probe="$1"
dir=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
source "$(dirname "$0")/../e2e/lib/wait.sh"

"$probe" serve "$dir" & pid=$!
wait_until "the probe to copy" test -e "$dir/ready"

targets=$(timeout 10 xclip -selection clipboard -t TARGETS -o)
grep -qx 'image/png' <<<"$targets" || { echo "image/png not offered: $targets"; exit 1; }
timeout 10 xclip -selection clipboard -t image/png -o > "$dir/read.png"
cmp "$dir/offered.png" "$dir/read.png"
[ "$(head -c 8 "$dir/read.png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || { echo "not a PNG"; exit 1; }
echo "clipboard PNG matches ($(stat -c %s "$dir/read.png") bytes)"
