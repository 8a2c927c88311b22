# Shared by the capture scripts: they set $log (the program's output) and $pid (the program).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../lib" && pwd)/program-log.sh"
has_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
