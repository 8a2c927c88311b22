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
"$probe" serve >"$work/served" 2>"$work/served.err" &
server=$!
for _ in $(seq 1 200); do grep -q '^ready' "$work/served" && break; sleep 0.05; done
grep -q '^ready' "$work/served" || { cat "$work/served" "$work/served.err" >&2; exit 1; }

touch "$work/shot one.png"
[ "$("$probe" reveal "$work/shot one.png")" = "revealed" ] || exit 1
for _ in $(seq 1 200); do grep -q '^shown' "$work/served" && break; sleep 0.05; done
expected="shown file://$work/shot%20one.png"
[ "$(grep '^shown' "$work/served")" = "$expected" ] || { echo "got: $(cat "$work/served")" >&2; exit 1; }
[ "$("$probe" reveal "$work/missing.png")" = "refused" ] || exit 1
[ "$(grep -c '^shown' "$work/served")" -eq 1 ] || exit 1
echo ok
