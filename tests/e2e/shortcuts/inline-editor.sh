# A combination typed into the inline editor is grabbed anew and the old one let go.
source "$(dirname "$0")/lib.sh"

start_probe main --editor
wait_for main "ready unavailable=-"
wait_for main "field 0 "
window=$(grep '^window ' "$work/main" | cut -d' ' -f2)
# Under load the window manager can miss the window's first map request: ask again until the
# window is managed and active.
activated() {
  timeout 2 xdotool windowactivate --sync "$window" 2>/dev/null && return 0
  xdotool windowmap "$window"
  return 1
}
wait_until "the editor window to be active" activated
click_field main "$window" 0
xdotool key ctrl+alt+k
wait_for main "status 已保存：Ctrl+Alt+K"
wait_for main "guard off"

# The old combination no longer reaches the program; the new one does.
xdotool key ctrl+alt+s
xdotool key ctrl+alt+k
xdotool key ctrl+alt+v
wait_for main "action 9"
expect_eq "$(actions main)" "1 9" "Ctrl+Alt+K is area capture now, Ctrl+Alt+S nothing"

# Ctrl+Alt+S is free on the server again: another client can grab it.
start_probe other --stored '[{"keyCode":1,"modifiers":6144},null,null,null,null,null,null,null,null]'
wait_for other "ready unavailable=-"

# The physical key counts, not the symbol Shift gives it: Ctrl+Shift+2 is saved as such.
click_field main "$window" 1
xdotool key ctrl+shift+2
wait_for main "status 已保存：Ctrl+Shift+2"
wait_for main "guard off" 2
xdotool key ctrl+shift+2
wait_for main "action 2"
