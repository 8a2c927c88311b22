#!/usr/bin/env bash
# Runs every benchmark binary of the build (bench_* executables, then bench/*.sh scripts).
set -euo pipefail
build=${1:-build}
status=0
for b in $(find "$build/bench" -maxdepth 3 -type f -name 'bench_*' -perm -u+x | sort); do
  echo "== $(basename "$b")"
  "$b" || status=1
done
for s in $(find bench -maxdepth 2 -type f -name '*.sh' | sort); do
  echo "== $s"
  bash "$s" "$build" || status=1
done
exit $status
