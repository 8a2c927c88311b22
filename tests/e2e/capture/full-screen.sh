# Ctrl+Alt+F takes the monitor under the pointer: its PNG is on the clipboard, pixel for pixel, and
# in the store; the eleventh capture reports the full shelf and the store keeps ten.
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
store=$work/store
log=$work/probe.log

wait_for() {  # pattern: waits up to 20 s for a line of the probe's output
    for _ in $(seq 200); do
        grep -q -- "$1" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "timed out waiting for '$1'; output:" >&2
    cat "$log" >&2
    exit 1
}
records() { grep -o '"id" *:' "$store/index.json" | wc -l; }

# The pattern window sits on the second monitor (1280x720 at x 1920), 80 px from its left edge.
"$probe" run "$store" 2000 100 400 300 >"$log" 2>"$work/probe.err" &
pid=$!
wait_for "ready hotkey=1"

xdotool mousemove 2200 400
xdotool key ctrl+alt+f
wait_for "toast 1 "
xclip -selection clipboard -t TARGETS -o | grep -qx image/png || { echo "no image/png on the clipboard"; exit 1; }
xclip -selection clipboard -t image/png -o >"$work/clip.png"
"$probe" check "$work/clip.png" 80 100 400 300 1280 720
[ "$(records)" = 1 ] || { echo "expected one record"; exit 1; }
[ "$(ls "$store"/*.png | wc -l)" = 1 ] || { echo "expected one image file in the store"; exit 1; }
cmp -s "$work/clip.png" "$(ls "$store"/*.png | head -1)" || { echo "stored file differs from the clipboard"; exit 1; }
grep -q "^reveal 3$" "$log" || { echo "no 3 s reveal"; exit 1; }

# The first monitor under the pointer: its size, the pattern not in it.
xdotool mousemove 500 500
xdotool key ctrl+alt+f
wait_for "toast 2 "
xclip -selection clipboard -t image/png -o >"$work/clip2.png"
if "$probe" check "$work/clip2.png" 0 0 1 1 1920 1080 | grep -q "size"; then echo "second capture has the wrong size"; exit 1; fi

for n in $(seq 3 11); do
    xdotool key ctrl+alt+f
    wait_for "toast $n "
done
grep "toast 10 " "$log" | grep -q "1.5" || { echo "tenth toast"; cat "$log"; exit 1; }
grep "toast 11 " "$log" | grep -q "2.6 .*shelf full" || { echo "eleventh toast lacks the capacity text"; cat "$log"; exit 1; }
grep -q "^status 3.6 .*Shelf full (10 items)" "$log" || { echo "no capacity status"; cat "$log"; exit 1; }
[ "$(records)" = 10 ] || { echo "expected ten records, got $(records)"; exit 1; }
echo "ok"
