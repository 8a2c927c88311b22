#!/usr/bin/env bash
# When the X server refuses the program's clipboard write, the program says so and the user's
# previous clipboard contents (here text held by xclip) are still there.
set -euo pipefail
probe="$1"
dir=$(mktemp -d)
probe_pid=""; holder_pid=""
cleanup() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  wait 2>/dev/null; rm -rf "$dir"
}
trap cleanup EXIT
source "$(dirname "$0")/../e2e/lib/wait.sh"

"$probe" refused "$dir" & probe_pid=$!
wait_until "the probe to start" test -e "$dir/waiting"

# The user copies some text in another program while the probe is busy.
printf 'previous text' | xclip -selection clipboard -i -quiet >/dev/null 2>&1 & holder_pid=$!
# Until xclip owns the selection, a read asks the probe, which is not answering: bound each read.
holds_previous() { [ "$(timeout 1 xclip -selection clipboard -o 2>/dev/null || true)" = "previous text" ]; }
wait_until "xclip to take the clipboard" holds_previous
touch "$dir/go"

status=0; wait "$probe_pid" || status=$?; probe_pid=""
[ "$status" -eq 0 ] || { echo "probe exit status $status (2: the refused write was reported as done)"; exit 1; }
expected="Couldn't write to the clipboard. Please try copying again."
[ "$(cat "$dir/error.txt")" = "$expected" ] || { echo "message: $(cat "$dir/error.txt")"; exit 1; }
[ "$(timeout 5 xclip -selection clipboard -o)" = "previous text" ] || { echo "previous contents lost"; exit 1; }
echo "refused write reported; previous clipboard kept"
