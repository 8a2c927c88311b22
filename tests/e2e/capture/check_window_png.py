# The styled PNG of a window of the capture probe's pattern: check_window_png.py <png> <frame w>
# <frame h> <client x in frame> <client y in frame> <client w> <client h>. At scale 1 the canvas is
# the frame plus 28 pixels on every side, the frame sits 4 pixels above the middle, the canvas
# corners are clear, the window's corners are cut, a shadow lies below it, and the client area
# holds the pattern (away from the cut corners).
import sys
from png_pixels import read_png

png, fw, fh, cx, cy, cw, ch = sys.argv[1], *map(int, sys.argv[2:8])
width, height, rows = read_png(png)
m, lift = 28, 4
problems = []
if (width, height) != (fw + 2 * m, fh + 2 * m):
    problems.append(f"size {width}x{height}, expected {fw + 2 * m}x{fh + 2 * m}")
else:
    ox, oy = m, m - lift  # the frame's top-left on the canvas
    if rows[0][0][3] != 0 or rows[-1][-1][3] != 0:
        problems.append("the canvas corners are not clear")
    corner = rows[oy][ox]
    if corner[3] == 255 and corner[:3] != (0, 0, 0):
        problems.append(f"the window's top-left corner is not cut: {corner}")
    below = rows[oy + fh + 6][ox + fw // 2][3]
    above = rows[max(oy - 10, 0)][ox + fw // 2][3]
    if not (below > 20 and below > above):
        problems.append(f"no shadow below the window (alpha {below} below, {above} above)")
    wrong = 0
    radius = 12
    for y in range(ch):
        for x in range(cw):
            fx, fy = cx + x, cy + y
            if (fx < radius or fx >= fw - radius) and (fy < radius or fy >= fh - radius):
                continue  # inside a cut corner
            if rows[oy + fy][ox + fx] != ((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 255):
                wrong += 1
    if wrong:
        problems.append(f"{wrong} client pixels differ from the pattern")
print("; ".join(problems) or "window png ok")
sys.exit(1 if problems else 0)
