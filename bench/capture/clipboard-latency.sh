#!/usr/bin/env bash
# From the full-screen key press to a PNG readable from the clipboard, under a private X server at
# 1920x1080 and 3840x2160: Vorquell itself (the program, its hot key pressed with XTest, a fresh
# data folder), scrot writing a file that xclip then loads, and flameshot copying the full screen
# from its command line. scrot and flameshot are installed here, for the benchmark only.
# Vorquell's time runs from the moment the timer sends the F of Ctrl+Alt+F (Ctrl and Alt already
# down); the other tools' from the start of their command, which is their user's action.
#   clipboard-latency.sh [BUILD_DIR]     (RUNS=N presses per tool, 30 by default; CONTENT=pattern
#   puts a 1200x800 window of busy pixels on the screen, so the encoders have more to do;
#   XDOTOOL=1 also times Vorquell from the start of `xdotool key ctrl+alt+f`, as a command)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-30}
content=${CONTENT:-}
xdotool=${XDOTOOL:-}
timer="$build/bench/capture/capture_clip_timer"
program="$build/src/app/vorquell"
pattern="$build/tests/e2e/capture/vq-pattern-window"
for tool in "$timer" "$program" ${content:+"$pattern"}; do
  [ -x "$tool" ] || { echo "clipboard-latency: $tool is not built" >&2; exit 1; }
done
missing=()
command -v scrot >/dev/null || missing+=(scrot)
command -v flameshot >/dev/null || missing+=(flameshot)
command -v dbus-run-session >/dev/null || missing+=(dbus)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
fi

out=$(mktemp -d /tmp/vq-clip-latency.XXXXXX)
trap 'rm -rf "$out"' EXIT

cat >"$out/inside.sh" <<'INSIDE'
set -euo pipefail
timer=$1 program=$2 out=$3 size=$4 runs=$5 xdotool=$6 pattern=${7:-}
# A desktop's background, painted as every desktop paints it: Xvfb leaves the memory of a screen
# that nothing has drawn on unwritten, and the first grabs and window changes would pay for its pages.
xsetroot -solid '#3b4252'
if [ -n "$pattern" ]; then
  "$pattern" 100 100 1200 800 >"$out/pattern.log" 2>&1 &
  for _ in $(seq 1 400); do grep -q shown "$out/pattern.log" && break; sleep 0.05; done
fi
QT_LOGGING_RULES="vorquell.*=true" "$program" >"$out/program.log" 2>&1 &
programpid=$!
trap 'kill $programpid 2>/dev/null || true' EXIT
# Ready: launched, and the full-screen path warmed up (as a person would find it).
for _ in $(seq 1 400); do grep -q "full-screen capture ready" "$out/program.log" && break; sleep 0.05; done
grep -q "full-screen capture ready" "$out/program.log" || { echo "the program did not get ready" >&2; cat "$out/program.log" >&2; exit 1; }
xdotool mousemove 200 200
"$timer" "$runs" hotkey >"$out/vorquell-$size.log"
if [ -n "$xdotool" ]; then
  "$timer" "$runs" xdotool key ctrl+alt+f >"$out/vorquell-xdotool-$size.log"
fi
kill $programpid; wait $programpid 2>/dev/null || true
"$timer" "$runs" sh -c "scrot -o $out/scrot.png && xclip -selection clipboard -t image/png -i $out/scrot.png" >"$out/scrot-$size.log"
if flameshot --version >/dev/null 2>&1; then
  "$timer" "$runs" flameshot full -c >"$out/flameshot-$size.log" 2>"$out/flameshot-$size.err" || echo "failed" >"$out/flameshot-$size.log"
fi
INSIDE

echo "screen: ${content:-empty}; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %-17s %10s %10s %12s %10s\n' size tool "median ms" "p95 ms" "PNG bytes" "owner ms"
for size in 1920x1080 3840x2160; do
  "$root/tests/e2e/x-session" --wm --size "$size" -- dbus-run-session -- bash "$out/inside.sh" "$timer" "$program" "$out" "$size" "$runs" "$xdotool" ${content:+"$pattern"}
  for tool in vorquell ${xdotool:+vorquell-xdotool} scrot flameshot; do
    log="$out/$tool-$size.log"
    [ -f "$log" ] || { printf '%-10s %-17s %10s\n' "$size" "$tool" "not run"; continue; }
    read -r _ median _ p95 _ bytes _ owner < <(grep '^median' "$log" || echo "median - p95 - bytes - owner -")
    printf '%-10s %-17s %10s %10s %12s %10s\n' "$size" "$tool" "$median" "$p95" "$bytes" "$owner"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "per press (ms to the owner change / to the PNG read):"
for log in "$out"/*-*.log; do
  case $log in *program.log|*pattern.log) continue ;; esac
  [ -f "$log" ] || continue
  printf '%s:' "$(basename "$log" .log)"
  awk '$1 == "run" { printf " %s/%s", $3, $4 }' "$log"
  echo
done
