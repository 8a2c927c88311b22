# A patterned desktop, so that any leftover of a window shows in a picture of it. Needs wait.sh.
# patterned_desktop FOLDER: paints the root and keeps its picture, once two reads agree (it has
# settled), as FOLDER/expected.png with the tray's panel masked (mask_tray).
patterned_desktop() {
    local folder=$1
    xsetroot -mod 6 6 -fg '#d04a20' -bg '#1c5f8a'
    wait_screen_still "$folder/desktop.png" "the patterned desktop to stop changing"
    mask_tray "$folder/desktop.png" "$folder/expected.png"
}
# mask_tray IN OUT: the tray's panel at the top right grows by the program's icon, so a
# comparison with the desktop leaves it out.
mask_tray() { convert "$1" -fill black -draw "rectangle 1500,0 1919,31" "$2"; }
