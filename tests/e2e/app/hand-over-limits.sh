#!/usr/bin/env bash
# The real program at the edges of what it is handed: its private folder made first by another
# user (it starts anyway, in a folder of the user's own), a refused update feed address with a
# password in it (logged without it), more files from a later start than one request takes (what
# the shelf can take hangs and the later start succeeds), and a kernel table handed as a file
# (refused, nothing of it stored).
#   hand-over-limits.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
shelf="$XDG_DATA_HOME/Vorquell/FilmShelf"
index="$shelf/index.json"
records() { grep -o '"id" *:' "$index" 2>/dev/null | wc -l; }

# Someone else's folder where the private one goes.
squatted="$XDG_RUNTIME_DIR/vorquell"
mkdir -p "$squatted" && chmod 0755 "$squatted"
if [ "$(id -u)" -eq 0 ]; then chown 65534 "$squatted" || fail "cannot hand the folder to another user"; fi

mkdir -p "$XDG_CONFIG_HOME/vorquell"
printf '%s' '{"format":"vorquell-preferences","version":1,"values":{"vorQuell.updateFeedURL":{"string":"https://me:hunter2@mirror.invalid/feed.json?token=t0ken"}}}' \
  >"$XDG_CONFIG_HOME/vorquell/preferences.json"

"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
own="$XDG_CACHE_HOME/vorquell-runtime"
[ "$(stat -c '%a %u' "$own" 2>/dev/null)" = "700 $(id -u)" ] || fail "no private folder of the user's own: $(ls -la "$XDG_CACHE_HOME")"
ls "$own"/instance-* >/dev/null 2>&1 || fail "the single-instance channel is not in $own"
wait_for "update feed address in the preferences refused"
grep -q 'hunter2\|t0ken' "$log" && fail "the log holds the feed address's secrets"

# 300 files from a later start: it succeeds, the shelf holds the ten it can take.
mkdir "$work/shots"
convert -size 24x16 xc:'#4a8' "png:$work/shots/shot-000.png" || fail "no fixture"
for i in $(seq 1 299); do cp "$work/shots/shot-000.png" "$work/shots/shot-$(printf %03d "$i").png"; done
"$bin" "$work"/shots/*.png >"$work/second.log" 2>&1 || fail "the later start with 300 files failed: $(cat "$work/second.log")"
[ "$(records)" -eq 10 ] || fail "the shelf holds $(records) records, not 10"

# The program's own environment, handed as a file: refused with its reason, nothing stored.
if "$bin" /proc/self/environ >"$work/third.log" 2>&1; then fail "a kernel table was hung"; fi
grep -q "special file" "$work/third.log" || fail "the refusal does not say why: $(cat "$work/third.log")"
[ "$(records)" -eq 10 ] || fail "the shelf changed: $(records) records"
grep -rlq 'XDG_RUNTIME_DIR=' "$shelf" && fail "the program's environment was stored on the shelf"

kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
