# While a field records, the keyboard belongs to the menu: a combination another program holds
# does not run that program's action and is refused as taken; afterwards it is the other
# program's again.
source "$(dirname "$0")/lib.sh"

start_probe other --stored '[null,null,null,{"keyCode":40,"modifiers":6144},null,null,null,null,null]'
wait_for other "ready unavailable=-"
start_probe main --menu
wait_for main "ready unavailable=-"
wait_probe_focus main menu

click_field main screen 0
menu_keys main ctrl+alt+k
wait_for main "status 组合被占用，请换一个"
expect_absent other "action 4" "the other program's action ran while the menu recorded"

# Esc gives the keyboard back; the combination reaches its owner again.
menu_keys main Escape
wait_for main "status " 3
xdotool key ctrl+alt+k
wait_for other "action 4"
expect_eq "$(actions main)" "" "the main program acted on a combination it does not hold"
