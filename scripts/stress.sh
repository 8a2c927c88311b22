#!/usr/bin/env bash
# The suite's steadiness check: the whole suite 5 times in a row with `ctest -j $(nproc)`, then
# the end-to-end tests 3 times pinned to one core (`taskset -c 0`). Stops at the first red run
# and names the tests that failed; each run's time and the load it ran under are printed.
#   stress.sh <build folder>   (STRESS_RUNS and STRESS_PINNED_RUNS change the counts)
set -uo pipefail
build=${1:-build}
runs=${STRESS_RUNS:-5}
pinned=${STRESS_PINNED_RUNS:-3}
jobs=$(nproc)
logs="$build/Testing/stress"
mkdir -p "$logs"
load() { cut -d' ' -f1-3 /proc/loadavg; }
summary=()

# The table of the runs so far: printed at the end, green or red.
print_summary() {
  echo "stress: summary ($(nproc) cores)"
  printf '  %s\n' "${summary[@]}"
}

# run NAME COMMAND...: one ctest run in the build folder, its output in $logs/NAME.log.
run() {
  local name=$1 start=$SECONDS status
  shift
  echo "stress: $name: $* (load before: $(load))"
  (cd "$build" && "$@") >"$logs/$name.log" 2>&1
  status=$?
  local line
  line="$name: $(grep -E '^[0-9]+% tests passed' "$logs/$name.log" || echo 'no summary') in $((SECONDS - start)) s"
  summary+=("$line")
  echo "stress: $line (load after: $(load))"
  if [ "$status" -ne 0 ]; then
    echo "stress: $name is red; the failed tests:"
    sed -n '/The following tests FAILED:/,$p' "$logs/$name.log"
    echo "stress: the whole output is in $logs/$name.log"
    print_summary
    exit 1
  fi
}

for ((i = 1; i <= runs; i++)); do
  run "suite-$i-of-$runs" ctest -j "$jobs" --output-on-failure
done
for ((i = 1; i <= pinned; i++)); do
  run "e2e-one-core-$i-of-$pinned" taskset -c 0 ctest -L e2e --output-on-failure
done
print_summary
echo "stress: all $((runs + pinned)) runs green"
