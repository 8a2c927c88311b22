#!/usr/bin/env bash
# A lazy copy offers image/png only and returns before any encoding; pastes (the clipboard
# manager's and two of xclip's) get the same PNG from one encoding; after the program quits,
# the clipboard manager still serves the PNG.
set -euo pipefail
probe="$1"
dir=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
trap 'echo "lazy-copy: line $LINENO failed (status $?)"; cat "$dir/probe.log" 2>/dev/null' ERR
source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$dir/probe.log")

"$probe" "$dir" 2>"$dir/probe.log" & pid=$!
wait_until "the probe to copy" test -e "$dir/ready"

targets=$(timeout 20 xclip -selection clipboard -t TARGETS -o)
grep -qx 'image/png' <<<"$targets" || { echo "image/png not offered: $targets"; exit 1; }
if grep -v -x -e 'image/png' -e 'TARGETS' -e 'MULTIPLE' -e 'TIMESTAMP' -e 'SAVE_TARGETS' <<<"$targets"; then
  echo "other types offered"; exit 1
fi
# The copy returned before anything was encoded (the clipboard manager may read at once).
first_line=$(grep -n -m1 -e 'copied in' -e 'encoded clipboard PNG' "$dir/probe.log" | cut -d: -f2-)
grep -q 'copied in' <<<"$first_line" || { echo "encoded during the copy"; cat "$dir/probe.log"; exit 1; }

timeout 30 xclip -selection clipboard -t image/png -o > "$dir/first.png"
timeout 30 xclip -selection clipboard -t image/png -o > "$dir/second.png"
cmp "$dir/expected.png" "$dir/first.png"
cmp "$dir/first.png" "$dir/second.png"
encodes=$(grep -c 'encoded clipboard PNG' "$dir/probe.log" || true)
[ "$encodes" = 1 ] || { echo "expected one encoding, saw $encodes"; cat "$dir/probe.log"; exit 1; }

# Quit the program; the clipboard manager takes the contents over before it exits.
touch "$dir/quit"
wait "$pid"; pid=""
grep -q 'clipboard handed to the clipboard manager' "$dir/probe.log" || { echo "not handed over"; cat "$dir/probe.log"; exit 1; }
encodes=$(grep -c 'encoded clipboard PNG' "$dir/probe.log" || true)
[ "$encodes" = 1 ] || { echo "encoded again at quit: $encodes"; exit 1; }
timeout 30 xclip -selection clipboard -t image/png -o > "$dir/after.png"
cmp "$dir/expected.png" "$dir/after.png"
echo "lazy copy: one encoding of $(stat -c %s "$dir/first.png") bytes, served after exit"
