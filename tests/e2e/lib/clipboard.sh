# The real clipboard: putting text on it, and reading a picture off it.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# clip_png FILE: writes the clipboard's image/png to FILE; true only when it is a PNG. Whoever
# owns the clipboard answers: xclip, holding text a script put there, answers any target with
# that text, so until the program has taken the clipboard the answer is not a picture.
clip_png() {
  timeout 5 xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null || return 1
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
}

# clipboard_holds TEXT: puts TEXT on the clipboard through xclip and returns once xclip holds it.
# xclip sends its claim from the child it leaves behind, only once that child first runs: on a
# loaded machine the claim can otherwise reach the X server after one the program makes next, and
# take the clipboard back from it.
clipboard_holds() {
  printf '%s' "$1" | xclip -selection clipboard -i
  wait_until "xclip to hold '$1' on the clipboard" _clipboard_is "$1"
}
_clipboard_is() {
  local text
  text=$(timeout 5 xclip -selection clipboard -o 2>/dev/null) && [ "$text" = "$1" ]
}
