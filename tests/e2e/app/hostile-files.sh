#!/usr/bin/env bash
# Outside files that once stopped the real program: a pipe where preferences.json should be (the
# start blocked for good, SIGTERM unheard), a newer version's preferences (set aside against
# their owner), a video whose width is no multiple of 16 (its poster overran the heap), and
# names that are not UTF-8 (they could not be hung), of files and of the data folder.
# Each start ends with SIGTERM and exit status 0; the user is told about the preferences.
#   hostile-files.sh <vorquell>
set -uo pipefail
bin="$1"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"
work=$(mktemp -d)
log="$work/vorquell.log"
trap 'kill $(jobs -pr) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
prefs_dir="$XDG_CONFIG_HOME/vorquell"
prefs="$prefs_dir/preferences.json"
index="$XDG_DATA_HOME/Vorquell/FilmShelf/index.json"
mkdir -p "$prefs_dir"

stop() {
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
alert_shown() { [ -n "$(visible_window '^Vorquell$')" ]; }
# Each later start empties the log first: its own redirection empties it only once the background
# shell runs, and a wait meanwhile reads the last start's "launched" and goes on too early.

# A pipe in place of the preferences: the start goes on, the pipe is moved aside, the user told.
mkfifo "$prefs"
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_until "the alert about the preferences" alert_shown
ls "$prefs_dir"/preferences.json.unreadable-* >/dev/null 2>&1 || fail "the pipe was not set aside"
[ -p "$prefs" ] && fail "the pipe is still where the preferences go"
stop
rm -rf "$prefs_dir" && mkdir -p "$prefs_dir"

# A newer version's file is left as it is, and the user is told.
newer='{"format":"vorquell-preferences","version":9,"values":{"vorQuell.soundEnabled":false}}'
printf '%s' "$newer" >"$prefs"
: >"$log"
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
wait_until "the alert about the newer preferences" alert_shown
stop
[ "$(cat "$prefs")" = "$newer" ] || fail "a newer version's preferences were changed"
[ -z "$(ls "$prefs_dir" | grep -v '^preferences.json$')" ] || fail "something was set aside beside a newer file: $(ls "$prefs_dir")"
rm -f "$prefs"

# Videos of widths that are no multiple of 16 hang with their posters.
for size in 360x240 200x200 500x300; do
  ffmpeg -loglevel error -f lavfi -i "testsrc=size=$size:rate=25" -t 1 -pix_fmt yuv420p "$work/clip-$size.mp4" \
    || fail "no $size fixture"
done
: >"$log"
"$bin" "$work/clip-360x240.mp4" "$work/clip-200x200.mp4" "$work/clip-500x300.mp4" >"$log" 2>&1 & pid=$!
wait_for "launched"
videos() { [ "$(grep -o '"mediaKind": *"video"' "$index" 2>/dev/null | wc -l)" -ge 3 ]; }
wait_until "three videos on the shelf" videos

# Names that are not UTF-8, handed to the running program by a second start: both hang, the
# second start's status says so once they are, and nothing staged for them is left.
odd="$work/$(printf 'shot-\xff\xfe')"
convert -size 30x20 xc:'#3a7' "png:$odd.png" || fail "no odd-named fixture"
printf 'notes\n' >"$odd.txt"
images() { [ "$(grep -o '"id" *:' "$index" 2>/dev/null | wc -l)" -ge 5 ]; }
"$bin" "$odd.png" "$odd.txt" >"$work/second.log" 2>&1 || fail "the second start failed: $(cat "$work/second.log")"
wait_until "both odd-named files on the shelf" images
[ -z "$(ls -A "$XDG_DATA_HOME/Vorquell/Handed" 2>/dev/null)" ] || fail "staged files were left: $(ls "$XDG_DATA_HOME/Vorquell/Handed")"
stop

# A data folder whose name is not UTF-8: the shelf lives in that very folder, and an odd-named
# file handed over by a second start hangs there once the second start has its answer.
odd_data="$work/$(printf 'data-\xff')"
: >"$log"
XDG_DATA_HOME="$odd_data" "$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
XDG_DATA_HOME="$odd_data" "$bin" "$odd.png" >"$work/third.log" 2>&1 || fail "the start in the odd data folder failed: $(cat "$work/third.log")"
[ "$(grep -o '"id" *:' "$odd_data/Vorquell/FilmShelf/index.json" 2>/dev/null | wc -l)" -eq 1 ] \
  || fail "the file is not on the shelf in the odd data folder: $(ls -R "$work")"
[ -z "$(ls -A "$XDG_RUNTIME_DIR/vorquell/Handed" 2>/dev/null)" ] || fail "staged files were left: $(ls "$XDG_RUNTIME_DIR/vorquell/Handed")"
stop
echo "PASS"
