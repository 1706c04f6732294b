#!/usr/bin/env python3
"""Draws VELMARO's window icon as two XPM images of the 16-colour VGA palette.

The picture: a small window with a grey title bar, a navy editor with a
yellow "V" and a red results strip, as the main window looks after a check.
Run it from this folder to redraw velmaro16.xpm and velmaro32.xpm.
"""

PALETTE = {  # the 16 colours of the VGA palette, one XPM key each
    "k": "#000000", "n": "#000080", "g": "#008000", "t": "#008080",
    "m": "#800000", "p": "#800080", "o": "#808000", "s": "#C0C0C0",
    "d": "#808080", "b": "#0000FF", "l": "#00FF00", "c": "#00FFFF",
    "r": "#FF0000", "f": "#FF00FF", "y": "#FFFF00", "w": "#FFFFFF",
}


def draw(size):
    u = size / 32  # one unit of the 32-pixel drawing
    px = [["n"] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, key):  # in 32-pixel units, end exclusive
        for y in range(round(y0 * u), round(y1 * u)):
            for x in range(round(x0 * u), round(x1 * u)):
                px[y][x] = key

    fill(0, 0, 32, 7, "s")        # title bar
    fill(25, 2, 29, 5, "m")       # close box
    fill(0, 24, 32, 32, "m")      # results strip
    fill(4, 26, 28, 29, "y")      # a finding line

    # The "V": two slanted strokes meeting at the bottom of the editor.
    top, bottom = 9 * u, 22 * u
    half_width = 1.6 * u
    for y in range(size):
        cy = y + 0.5
        if not top <= cy <= bottom:
            continue
        f = (cy - top) / (bottom - top)
        for cx_center in (8 + 8 * f, 24 - 8 * f):
            for x in range(size):
                if abs(x + 0.5 - cx_center * u) <= half_width:
                    px[y][x] = "y"
    for i in range(size):  # a one-pixel outline at either size
        px[0][i] = px[size - 1][i] = px[i][0] = px[i][size - 1] = "k"
    return px


def write_xpm(name, px):
    size = len(px)
    used = sorted({key for row in px for key in row})
    lines = [f'"{size} {size} {len(used)} 1",']
    lines += [f'"{key} c {PALETTE[key]}",' for key in used]
    lines += [f'"{"".join(row)}",' for row in px]
    lines[-1] = lines[-1].rstrip(",")
    with open(name, "w") as out:
        out.write(f"/* XPM */\nstatic const char *{name.split('.')[0]}[] = {{\n")
        out.write("\n".join(lines) + "\n};\n")


if __name__ == "__main__":
    write_xpm("velmaro32.xpm", draw(32))
    write_xpm("velmaro16.xpm", draw(16))
