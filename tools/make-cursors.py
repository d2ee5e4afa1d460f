#!/usr/bin/env python3
"""Makes the demo's hardware cursors under demo/models/gui/cursors (run from anywhere).

Each cursor is a definition file (.ccf) and its 32 by 32 frames, 32-bit TGA files whose names
begin "cursor_" so that they load as A8R8G8B8. Every frame carries its number in the red of a
4 by 4 marker in its bottom-right corner (red = 40 + 50 x frame number), so that tests can tell
the frames apart.
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "demo", "models", "gui", "cursors")

_spec = importlib.util.spec_from_file_location("make_textures", os.path.join(HERE, "make-textures.py"))
_textures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_textures)
write_tga = _textures.write_tga


def frame(shape, colour, number):
    rows = []
    for y in range(32):
        row = []
        for x in range(32):
            if x >= 28 and y >= 28:
                row.append((40 + 50 * number, 0, 0, 255))
            elif shape(x, y):
                row.append(colour + (255,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def arrow(x, y):
    return x <= y and x + y < 40


def sword(turn):
    """A blade along a diagonal, turned a quarter step per frame."""
    def inside(x, y):
        a, b = [(x, y), (31 - y, x), (31 - x, 31 - y), (y, 31 - x)][turn % 4]
        return abs(a - b) <= 2 and a < 26 or (20 <= a <= 24 and 14 <= b <= 30)
    return inside


def cross(x, y):
    return (14 <= x <= 17 and 4 <= y <= 27) or (14 <= y <= 17 and 4 <= x <= 27)


def ring(phase):
    def inside(x, y):
        d = (x - 15.5) ** 2 + (y - 15.5) ** 2
        return (10 + phase) ** 2 <= d <= (13 + phase) ** 2
    return inside


CURSORS = [
    # name, hotspot, root texture, cycle, duration, frame shapes, colour
    ("cursor_attack", (3, 2), "cursor_attack_0.tga", (1, 4), 0.5, [sword(i) for i in range(4)], (230, 60, 40)),
    ("cursor_move", (15, 15), "cursor_move_0.tga", (0, 0), 1.0, [cross], (80, 220, 80)),
    ("cursor_select", (15, 15), "cursor_select_0.tga", (1, 2), 1.0, [ring(0), ring(2)], (240, 220, 90)),
    ("cursor_pointer", (0, 0), "cursor_pointer_0.tga", (0, 0), 1.0, [arrow], (255, 255, 255)),
]


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, hotspot, root, cycle, duration, shapes, colour in CURSORS:
        first, last = cycle
        prefix, suffix = root[: root.rindex("_")], root[root.rindex("_"):]
        if first == last:
            write_tga(os.path.join(ROOT, root), 32, 32, frame(shapes[0], colour, 0), True)
        else:
            for i in range(first, last + 1):
                path = os.path.join(ROOT, "%s%02u%s" % (prefix, i, suffix))
                write_tga(path, 32, 32, frame(shapes[i - first], colour, i - first), True)
        with open(os.path.join(ROOT, name + ".ccf"), "w", newline="\n") as f:
            f.write("// %s: %d frame(s)\n" % (name, last - first + 1))
            f.write("name %s\n" % name)
            f.write("hotspot %d %d\n" % hotspot)
            f.write("roottexture %s\n" % root)
            f.write("cycle %d %d\n" % cycle)
            f.write("duration %g\n" % duration)


if __name__ == "__main__":
    main()
