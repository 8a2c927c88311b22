# The inline fields in the real popup menu: nothing is touched by keys right after opening, a
# just-saved combination held until it repeats leaves the menu open and fires nothing.
source "$(dirname "$0")/lib.sh"

start_probe main --menu
wait_for main "ready unavailable=-"
wait_probe_focus main menu

# Space and Return with no row highlighted: no field records, the switch stays, the menu stays.
# (Left in a root menu does nothing; its arrival means Return was handled.)
menu_keys main space Return Left
expect_absent main "status 按组合" "Space or Return started recording"
expect_absent main "row " "Space or Return ran a row"
expect_absent main "dismissed" "the menu closed"

# Record Ctrl+Alt+K and keep holding it: the repeats set off the new grab, which takes the focus
# for as long as it lasts; the menu stays open with the saved text and nothing fires.
click_field main screen 0
xdotool keydown ctrl+alt+k
wait_for main "status 已保存：Ctrl+Alt+K"
repeats=$(grep -cF "key repeat skipped" "$work/main.err" || true)
wait_for main.err "key repeat skipped" $((repeats + 3))  # the new grab has seen the key repeat
xdotool keyup ctrl+alt+k
wait_for main "guard off"
wait_probe_focus main menu
expect_absent main "dismissed" "holding the saved combination closed the menu"
expect_absent main "action 1" "the held combination fired its action"

# Released, the new combination works.
xdotool key ctrl+alt+k
wait_for main "action 1"
expect_absent main "dismissed" "the hot key closed the menu"
