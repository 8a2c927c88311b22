# A patterned desktop, so that any leftover of a window shows in a picture of it.
# patterned_desktop FOLDER: paints the root and keeps its picture, once two reads agree (it has
# settled), as FOLDER/expected.png with the tray's panel masked (mask_tray).
patterned_desktop() {
    local folder=$1
    xsetroot -mod 6 6 -fg '#d04a20' -bg '#1c5f8a'
    import -window root "$folder/desktop.png"
    for _ in $(seq 1 50); do
        import -window root "$folder/again.png"
        [ "$(compare -metric AE "$folder/desktop.png" "$folder/again.png" null: 2>&1)" = 0 ] && break
        mv "$folder/again.png" "$folder/desktop.png"
    done
    rm -f "$folder/again.png"
    mask_tray "$folder/desktop.png" "$folder/expected.png"
}
# mask_tray IN OUT: the tray's panel at the top right grows by the program's icon, so a
# comparison with the desktop leaves it out.
mask_tray() { convert "$1" -fill black -draw "rectangle 1500,0 1919,31" "$2"; }
