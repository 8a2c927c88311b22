# Waiting on what the real program logs. The sourcing script sets $log (the program's output)
# and $pid (the program).
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"
count() { grep -c -- "$1" "$log" 2>/dev/null || true; }
# Waits until the line was logged n times in total (a deadline, not a timing: 60 s).
wait_for() {
  local text="$1" n="${2:-1}"
  for _ in $(seq 1 1200); do
    [ "$(count "$text")" -ge "$n" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for '$text'"
    sleep 0.05
  done
  fail "waited for '$text' (x$n)"
}
# Waits for a line in another program's output.
wait_line() {
  for _ in $(seq 1 1200); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.05; done
  echo "FAIL: no '$2' in $1" >&2; cat "$1" >&2; exit 1
}
