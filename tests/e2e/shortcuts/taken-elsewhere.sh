# A combination another client grabbed first leaves that action unavailable; the others work.
source "$(dirname "$0")/lib.sh"

start_probe other --stored '[null,null,null,{"keyCode":8,"modifiers":6144},null,null,null,null,null]'
wait_for other "ready unavailable=-"
start_probe main
wait_for main "ready unavailable=3"

xdotool key ctrl+alt+c
xdotool key ctrl+alt+s
xdotool key ctrl+alt+m
wait_for main "action 6"
wait_for other "action 4"
expect_eq "$(actions main)" "1 6" "colour picking stays with the client that holds it"
expect_eq "$(actions other)" "4" "the other client keeps its combination"
