#!/usr/bin/env bash
# Checks the C++ lines a change touches against .clang-format: only those lines (clang-format-diff),
# so code the change did not touch never fails it. The change is what HEAD adds to the merge base
# with FORMAT_BASE (default main); without that branch there is nothing to compare and the check
# passes, saying so. Prints the reformatting it wants and fails when there is any. Run by hand:
# the code keeps two forms of some things (.clang-format says which), so CI does not run it.
#   check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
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
