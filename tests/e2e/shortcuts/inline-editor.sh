# A combination typed into the inline editor is grabbed anew and the old one let go.
source "$(dirname "$0")/lib.sh"

start_probe main --editor
wait_for main "ready unavailable=-"
wait_for main "field 0 "
read -r _ _ x y < <(grep '^field 0 ' "$work/main")
window=$(xdotool search --sync --name '^vq-shortcut-probe$' | head -n1)
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" "$x" "$y" click 1
wait_for main "status 按组合"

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
read -r _ _ x y < <(grep '^field 1 ' "$work/main")
xdotool mousemove --window "$window" "$x" "$y" click 1
wait_for main "status 按组合"
xdotool key ctrl+shift+2
wait_for main "status 已保存：Ctrl+Shift+2"
wait_for main "guard off" 2
xdotool key ctrl+shift+2
wait_for main "action 2"
