# Reading a picture off the real clipboard.
# clip_png FILE: writes the clipboard's image/png to FILE; true only when it is a PNG. Whoever
# owns the clipboard answers: xclip, holding text a script put there, answers any target with
# that text, so until the program has taken the clipboard the answer is not a picture.
clip_png() {
  timeout 5 xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null || return 1
  [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ]
}
