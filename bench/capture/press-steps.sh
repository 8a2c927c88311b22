#!/usr/bin/env bash
# press-steps.sh TIMER_LOG PROGRAM_LOG: where the presses of a capture_clip_timer hotkey run spent
# their time, from the program's own timing log (QT_MESSAGE_PATTERN='%{time boot} ...', with the
# vorquell.* debug lines on): the median milliseconds from the press to each step, and to the
# PNG read by the timer. The log's times are whole milliseconds, so a step reads up to 1 ms early.
set -euo pipefail
awk '
  function median(step,   n, i, j, v, t) {
    n = count[step]
    if (n == 0) return "-"
    for (i = 1; i <= n; ++i) v[i] = at[step, i]
    for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
    return sprintf("%.1f", v[int(n / 2) + 1])
  }
  function note(step, p, ms) {  # the first line of a step after press p
    if (seen[p, step]++) return
    at[step, ++count[step]] = ms
  }
  FNR == 1 { file++ }
  file == 1 && $1 == "run" && $5 == "press" { press[++presses] = $6; total[presses] = $4; next }
  file == 2 {
    t = $1 + 0
    # the latest press at or before the line (the log truncates to the millisecond)
    while (current < presses && press[current + 1] <= t + 0.001) current++
    if (current == 0 || t - press[current] > 1) next
    ms = (t - press[current]) * 1000
    if ($0 ~ /hot key [0-9]+ read/) note("key read", current, ms)
    else if ($0 ~ /own windows off the screen/) note("own windows off", current, ms)
    else if ($0 ~ /full-screen picture read/) note("picture read", current, ms)
    else if ($0 ~ /full-screen PNG made/) note("PNG made", current, ms)
    else if ($0 ~ /full-screen PNG handed/) note("handed over", current, ms)
  }
  END {
    for (i = 1; i <= presses; ++i) at["pasted", i] = total[i]
    count["pasted"] = presses
    printf "key read %s, own windows off %s, picture read %s, PNG made %s, handed over %s, pasted %s (%d presses)\n",
      median("key read"), median("own windows off"), median("picture read"), median("PNG made"),
      median("handed over"), median("pasted"), presses
  }
' "$1" "$2"
