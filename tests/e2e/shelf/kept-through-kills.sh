#!/usr/bin/env bash
# The real program on a slow disk (every flush of the store to disk waits 150 ms), killed with
# SIGKILL at random moments while it takes full-screen captures and hangs files handed to it by
# later starts: after each restart the shelf holds every item the program logged as stored
# (which it does before the toast or the card reports it), the newest ten of them.
#   kept-through-kills.sh <vorquell>
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'kill -9 ${pid:-} 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export QT_LOGGING_RULES="vorquell.*=true"
export VORQUELL_TEST_SLOW_FSYNC_MS=150
store="$XDG_DATA_HOME/Vorquell/FilmShelf"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/program-log.sh"

reported=$work/reported
: >"$reported"
RANDOM=2026
imports=0
act() {
    if ((RANDOM % 3)); then
        xdotool key ctrl+alt+f
    else
        # A new file each time: the shelf refuses one it already holds.
        imports=$((imports + 1))
        convert -size 64x48 "xc:rgb($((RANDOM % 256)),$((RANDOM % 256)),$((imports % 256)))" "$work/import-$imports.png"
        "$bin" "$work/import-$imports.png" >>"$work/second-$round.log" 2>&1 &
        seconds+=($!)
    fi
}
collect() { grep -o 'stored [0-9A-F-]\{36\}' "$1" | cut -d' ' -f2 >>"$reported"; }

for round in $(seq 1 8); do
    log=$work/round-$round.log
    seconds=()
    "$bin" >"$log" 2>&1 & pid=$!
    wait_for "launched"
    python3 "$here/check_kept.py" "$store/index.json" "$reported" || fail "round $round: the restart lost what was reported"
    actions=$((1 + RANDOM % 3))
    for n in $(seq 1 $actions); do
        act
        wait_for "stored " "$n"
    done
    # One more, and the kill at a random moment of it or of the index writes still on their way.
    act
    sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
    kill -9 "$pid"
    wait "$pid" 2>/dev/null
    # A later start handed a file may find the program gone and become the program itself: it
    # goes with the kill too, and what it stored counts.
    # Only those still running: the pid of one that has ended and been reaped may already belong
    # to another process (a test beside this one).
    running=" $(jobs -pr | tr '\n' ' ') "
    for second in "${seconds[@]}"; do
        [[ $running == *" $second "* ]] && kill -9 "$second" 2>/dev/null
        wait "$second" 2>/dev/null
    done
    collect "$log"
    [ -f "$work/second-$round.log" ] && collect "$work/second-$round.log"
done

log=$work/last.log
"$bin" >"$log" 2>&1 & pid=$!
wait_for "launched"
python3 "$here/check_kept.py" "$store/index.json" "$reported" || fail "the last restart lost what was reported"
[ "$(wc -l <"$reported")" -ge 8 ] || fail "too few items were stored to tell anything"
echo "kept all of $(wc -l <"$reported") reported items through 8 kills"
