# The default combinations reach their actions, one each, whatever Caps Lock and Num Lock say.
source "$(dirname "$0")/lib.sh"

start_probe main
wait_for main "ready unavailable=-"

xdotool key ctrl+alt+s
xdotool key ctrl+alt+v
wait_for main "action 9"
expect_eq "$(actions main)" "1 9" "Ctrl+Alt+S reaches area capture and nothing else"

xdotool key Caps_Lock
xdotool key ctrl+alt+f
xdotool key Caps_Lock
xdotool key Num_Lock
xdotool key ctrl+alt+r
xdotool key Num_Lock
xdotool key ctrl+alt+t
wait_for main "action 8"
expect_eq "$(actions main)" "1 9 3 5 8" "the lock keys do not get in the way"

# A combination that is not bound reaches nothing.
xdotool key ctrl+alt+k
xdotool key ctrl+alt+p
wait_for main "action 7"
expect_eq "$(actions main)" "1 9 3 5 8 7" "an unbound combination"

# A combination held down (the keyboard repeats it) fires its action once.
hold_until_repeated main ctrl+alt+s
xdotool key ctrl+alt+m
wait_for main "action 6"
expect_eq "$(actions main)" "1 9 3 5 8 7 1 6" "a held combination fires once"
