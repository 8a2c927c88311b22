#!/usr/bin/env bash
# Picture and sound in step: while the real capture stream records the screen with the system
# sound and the microphone (both the null sink's monitor here), the root window flashes and a beep
# sounds at the same moment, six times. In the saved file every flash and the beep of
# each sound track lie within one video frame of each other, once the beep is placed where the
# sound server played it (a starved helper's beep may sound late); a beep the helper could not time
# or whose flash the file places only loosely is set aside, and at least three of the six must
# be left (a helper starved of the processor can spoil two or three of them).
#   check-sync.sh PROBE FLASH_BEEP [QUALITY]
set -euo pipefail
source "$(dirname "$0")/../lib/wait.sh"
probe="$1"
flash_beep="$2"
quality="${3:-1080p30}"
flashes=6
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
log="$work/out.txt"
_ended() { ! kill -0 "$1" 2>/dev/null; }

"$probe" 60 --single --quality="$quality" --stop-file="$work/stop" >"$log" 2>&1 &
pid=$!
wait_line "$log" "phase 2"
# Bounded, and its output shown on failure: a helper stuck on its sound server or X server would
# otherwise hold the test silently until ctest's time-out.
fail_logs=("$work/flashes.txt" "$work/flash-errors.txt")
timeout 60 "$flash_beep" "$flashes" "$work/paints.txt" >"$work/flashes.txt" 2>"$work/flash-errors.txt" \
  || fail "the flashes and beeps did not run to their end (status $?)"
cat "$work/flashes.txt"
touch "$work/stop"
wait_line "$log" "saved "
wait_until "the probe to end after saving" _ended "$pid"
wait "$pid" || fail "the probe failed"
pid=""
file=$(sed -n 's/^saved //p' "$log")
echo "holes and overlaps the recording mended: $(grep -c 'ms of silence filled' "$log" || true)"

python3 - "$file" "$work/paints.txt" "$work/flashes.txt" "$flashes" <<'PY' || fail "picture and sound are not in step"
import array, re, subprocess, sys
path = sys.argv[1]
count = int(sys.argv[4])
# Each paint of the ramps: the level, when it was sent and when the X server had done it, in
# seconds from its flash's start.
paints = {}
for line in open(sys.argv[2]):
    n, level, sent, done = line.split()
    paints.setdefault(int(n), []).append((int(level), float(sent) / 1000, float(done) / 1000))
# When each beep was heard from its flash's start, as the sound server told the helper once the
# beep was playing: a helper starved of the processor lets its playback buffer run dry, and the
# server then waits for it to fill again and plays the beep later than foretold. A beep the helper
# could not time is set aside, with its reason.
helper = open(sys.argv[3]).read()
delay = {int(n): float(ms) / 1000 for n, ms in re.findall(r"^beep (\d+) heard ([-+\d.]+) ms", helper, re.M)}
untimed = {int(n): why for n, why in re.findall(r"^beep (\d+) untimed: (.*)$", helper, re.M)}
streams = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=r_frame_rate",
                          "-of", "csv=p=0", path], capture_output=True, text=True, check=True).stdout.strip()
num, den = streams.split("/")
frame = float(den) / float(num)
rows = subprocess.run(["ffprobe", "-v", "error", "-f", "lavfi", "-i", f"movie={path},signalstats",
                       "-show_entries", "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"],
                      capture_output=True, text=True, check=True).stdout.split()
levels = [tuple(float(v) for v in row.split(",")[:2]) for row in rows]
black = min(level for _, level in levels)
white = max(level for _, level in levels)
# Each flash is a 100 ms ramp from black to white, each level painted as soon as the last one was
# done: a frame of the ramp shows a level, and the paint log tells when that level went up and by
# when the next one replaced it. That places the flash's start within the time the level stood: a
# fraction of a millisecond while the helper keeps painting, tens of them when it is starved of the
# processor. Of each ramp's frames the one whose level stood the shortest time places the flash.
ramps, lit = [], False
for time, level in levels:
    above = level > black + 0.02 * (white - black)
    if above and not lit:
        ramps.append([])
    if above and level < white - 0.02 * (white - black):
        ramps[-1].append((time, 255 * (level - black) / (white - black)))
    lit = above


def placed(time, shown, log):
    """The flash's latest and earliest start in the file: for the levels within one of the one
    shown (the encoded brightness keeps it within about half a level), from when the first went
    up to when the next level was done."""
    near = [i for i, (level, _, _) in enumerate(log) if abs(level - shown) <= 1]
    if not near:
        return None
    replaced = log[near[-1] + 1][2] if near[-1] + 1 < len(log) else float("inf")
    return time - log[near[0]][1], time - replaced


flashes = []
for n, ramp in enumerate(ramps, 1):
    spans = [span for span in (placed(t, shown, paints.get(n, [])) for t, shown in ramp) if span]
    flashes.append(min(spans, key=lambda span: span[0] - span[1]) if spans else None)
print("flashes at", ", ".join(f"{f[0]:.3f} (level stood {1000 * (f[0] - f[1]):.1f} ms)" if f else "?" for f in flashes),
      f"(frame {frame * 1000:.1f} ms)")
assert len(flashes) == count, f"{len(flashes)} flashes seen"
assert all(flashes), "a flash shows no level its helper painted"
for n in sorted(untimed):
    print(f"flash {n} set aside: {untimed[n]}")
# A level that stood longer than a frame (the X server or the helper held off the processor) places
# its flash too loosely to show anything.
for n, f in enumerate(flashes, 1):
    if f[0] - f[1] > frame:
        print(f"flash {n} set aside: its level stood {1000 * (f[0] - f[1]):.1f} ms, longer than a frame")
timed = [n for n in range(1, count + 1) if n in delay and flashes[n - 1][0] - flashes[n - 1][1] <= frame]
assert len(timed) >= 3, f"only flashes {timed} are placed closely and have a beep the helper could time"
print("beeps heard from their flashes:", ", ".join(f"{n}: {1000 * delay[n]:+.1f} ms" for n in timed))
for track in (0, 1):
    # Placed as a player places them: sample 0 is time 0, whatever the encoder's priming.
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-copyts", "-i", path, "-map", f"0:a:{track}",
                          "-af", "aresample=async=1:first_pts=0", "-ac", "1", "-ar", "48000", "-f", "f32le", "-"],
                         capture_output=True, check=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    # A beep begins where the sound rises after at least 300 ms of silence (they are a second
    # apart). A helper starved of the processor lets its short playback buffer run dry, and the
    # sound server then plays silence inside a beep until the buffer is full again: such a torn
    # beep is still one beep, never long. Sound recorded twice shows
    # in how much of a beep is heard, and so does sound the recording lost in large part.
    beeps, heard, quiet = [], [], 0
    for i, x in enumerate(samples):
        if abs(x) < 0.05:
            quiet += 1
            continue
        if quiet >= 14400:
            beeps.append(i / 48000)
            heard.append(0)
        if heard:
            heard[-1] += 1 + min(quiet, 48)  # a sine's own crossings (under 1 ms) count as sound
        quiet = 0
    # Sound minus picture, from the flash's latest start to its earliest, less how long after its
    # flash the beep was heard.
    def offset(n):
        f, h = flashes[n - 1], delay[n]
        beep = min(beeps, key=lambda b: abs(b - h - f[0]))
        return beep - h - f[0], beep - h - f[1]

    offsets = [offset(n) for n in timed] if beeps else []
    print(f"track {track}: beeps at", ", ".join(f"{b:.3f} ({n / 48:.0f} ms)" for b, n in zip(beeps, heard)),
          "; sound minus picture:", ", ".join(f"{n}: {o * 1000:+.1f} ms" for n, (o, _) in zip(timed, offsets)))
    assert len(beeps) == count, f"track {track}: {len(beeps)} beeps heard"
    for b, n in zip(beeps, heard):
        assert 50 <= n / 48 <= 110, f"track {track}: the beep at {b:.3f} s sounds for {n / 48:.0f} ms, not 100"
    for low, high in offsets:
        assert low <= frame and high >= -frame, \
            f"track {track}: sound {low * 1000:+.1f} ms from the picture (up to {high * 1000:+.1f} ms)"
PY
echo "check-sync: ok"
