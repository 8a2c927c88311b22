#!/usr/bin/env bash
# Installs the built program into a scratch prefix: the program lands in bin, and its PDF helper
# at the path the program looks for from its own folder, and the helper runs from there.
#   install-layout.sh BUILD_DIR HELPER_PATH_FROM_BIN
set -euo pipefail
build=$1 relative=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; find "$prefix" >&2; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/vorquell" ] || fail "no program in bin"
helper=$(realpath -m "$prefix/bin/$relative")
[ -x "$helper" ] || fail "no PDF helper at bin/$relative"
case "$helper" in "$prefix"/*) ;; *) fail "the helper's path leaves the prefix: $helper" ;; esac
[ ! -e "$prefix/bin/vorquell-pdf-render" ] || fail "the helper is installed as a command"
# Without arguments it prints its usage and refuses: it starts, with the libraries it needs.
set +e; usage=$("$helper" 2>&1); code=$?; set -e
[ "$code" -ne 0 ] && [ "$code" -lt 126 ] || fail "the installed helper did not start (exit $code): $usage"
echo "installed: bin/vorquell and ${helper#"$prefix"/}"
