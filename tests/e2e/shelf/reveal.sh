# Reveal goes to the file manager's ShowItems with the item's file URI; a missing item is refused.
set -euo pipefail
probe=$1
work=$(mktemp -d)
server=""
finish() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT
source "$(dirname "$0")/../lib/wait.sh"
fail_logs=("$work/served" "$work/served.err")
"$probe" serve >"$work/served" 2>"$work/served.err" &
server=$!
wait_until "the file manager stand-in" grep -q '^ready' "$work/served"

touch "$work/shot one.png"
[ "$("$probe" reveal "$work/shot one.png")" = "revealed" ] || fail "the item was not revealed"
wait_until "the file manager to be asked" grep -q '^shown' "$work/served"
expected="shown file://$work/shot%20one.png"
[ "$(grep '^shown' "$work/served")" = "$expected" ] || fail "the file manager was asked for another item"
[ "$("$probe" reveal "$work/missing.png")" = "refused" ] || fail "a missing item was not refused"
[ "$(grep -c '^shown' "$work/served")" -eq 1 ] || fail "a missing item reached the file manager"
echo ok
