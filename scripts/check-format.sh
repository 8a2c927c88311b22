#!/usr/bin/env bash
# Checks the C++ sources against .clang-format.
#   check-format.sh           every tracked .cpp and .h file (CI runs this)
#   check-format.sh --change  only the lines HEAD adds since its merge base with FORMAT_BASE
#                             (default main), for a branch written before the tree was formatted
# Prints what it would change and fails when there is anything; `clang-format -i FILE` applies it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing (deps/base.txt)"; exit 1; }
if [ "${1:-}" = "--change" ]; then
  base=${FORMAT_BASE:-main}
  if ! git rev-parse --verify -q "$base" >/dev/null; then
    echo "check-format: no branch $base to compare with; nothing checked"
    exit 0
  fi
  from=$(git merge-base HEAD "$base")
  wanted=$(git diff -U0 --no-color "$from" -- '*.cpp' '*.h' | clang-format-diff-14 -p1)
  if [ -n "$wanted" ]; then
    echo "check-format: lines changed since $base are not formatted as .clang-format says:"
    echo "$wanted"
    exit 1
  fi
  echo "check-format: the lines changed since $base are formatted"
  exit 0
fi
log=$(mktemp)
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run -Werror 2>"$log"; then
  grep -E "^[^ ].*: error:" "$log" | cut -d: -f1 | sort -u | sed 's/^/check-format: not formatted: /'
  rm -f "$log"
  exit 1
fi
rm -f "$log"
echo "check-format: every source is formatted as .clang-format says"
