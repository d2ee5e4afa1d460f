#!/usr/bin/env python3
"""Makes the demo's hardware cursors under demo/models/gui (run from anywhere).

Each cursor is a definition file (.ccf) and its 32 by 32 frames beside it, 32-bit TGA files whose
names begin "cursor_" so that they load as A8R8G8B8. Every frame carries its number in the red of
a 4 by 4 marker in its bottom-right corner (red = 40 + 50 x frame number), so that tests can tell
the frames apart; each cursor has a colour of its own.

The battle's cursors are the default one in shared_cursors/ and thirteen in cursors/, each named
as the cursor manager selects it; cursors/ also holds "cursor_select" and "cursor_pointer" for the
renderer's tests.
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "demo", "models", "gui")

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


def diagonals(x, y):
    return abs(x - y) <= 2 or abs(x + y - 31) <= 2


def box(x, y):
    return 6 <= x <= 25 and 6 <= y <= 25 and not (10 <= x <= 21 and 10 <= y <= 21)


def no_entry(x, y):
    d = (x - 15.5) ** 2 + (y - 15.5) ** 2
    return 10 ** 2 <= d <= 13 ** 2 or (d < 10 ** 2 and abs(x - y) <= 2)


def eye(x, y):
    return ((x - 15.5) / 13) ** 2 + ((y - 15.5) / 7) ** 2 <= 1 and not ((x - 15.5) ** 2 + (y - 15.5) ** 2 <= 9)


def ring(phase):
    def inside(x, y):
        d = (x - 15.5) ** 2 + (y - 15.5) ** 2
        return (10 + phase) ** 2 <= d <= (13 + phase) ** 2
    return inside


CURSORS = [
    # folder, name, hotspot, root texture, cycle, duration, frame shapes, colour
    ("shared_cursors", "cursor_default", (0, 0), "cursor_default_0.tga", (0, 0), 1.0, [arrow], (255, 240, 170)),
    ("cursors", "cursor_attack", (3, 2), "cursor_attack_0.tga", (1, 4), 0.5, [sword(i) for i in range(4)],
     (230, 60, 40)),
    ("cursors", "cursor_cast", (15, 15), "cursor_cast_0.tga", (1, 2), 0.5, [ring(0), ring(2)], (190, 90, 250)),
    ("cursors", "cursor_follow", (15, 15), "cursor_follow_0.tga", (0, 0), 1.0, [eye], (90, 200, 230)),
    ("cursors", "cursor_move", (15, 15), "cursor_move_0.tga", (0, 0), 1.0, [cross], (80, 220, 80)),
    ("cursors", "cursor_no_mana", (15, 15), "cursor_no_mana_0.tga", (0, 0), 1.0, [diagonals], (60, 90, 240)),
    ("cursors", "cursor_no_range", (15, 15), "cursor_no_range_0.tga", (0, 0), 1.0, [diagonals], (250, 150, 40)),
    ("cursors", "cursor_no_sight", (15, 15), "cursor_no_sight_0.tga", (0, 0), 1.0, [eye], (150, 150, 150)),
    ("cursors", "cursor_pickup", (15, 15), "cursor_pickup_0.tga", (0, 0), 1.0, [box], (240, 210, 60)),
    ("cursors", "cursor_select_default", (0, 0), "cursor_select_default_0.tga", (0, 0), 1.0, [arrow],
     (200, 255, 200)),
    ("cursors", "cursor_select_group", (15, 15), "cursor_select_group_0.tga", (1, 2), 1.0, [ring(0), ring(2)],
     (120, 250, 160)),
    ("cursors", "cursor_select_single", (15, 15), "cursor_select_single_0.tga", (0, 0), 1.0, [ring(0)],
     (250, 250, 250)),
    ("cursors", "cursor_invalid_location", (15, 15), "cursor_invalid_location_0.tga", (0, 0), 1.0, [no_entry],
     (250, 90, 160)),
    ("cursors", "cursor_no_move", (15, 15), "cursor_no_move_0.tga", (0, 0), 1.0, [no_entry], (220, 30, 30)),
    ("cursors", "cursor_select", (15, 15), "cursor_select_0.tga", (1, 2), 1.0, [ring(0), ring(2)], (240, 220, 90)),
    ("cursors", "cursor_pointer", (0, 0), "cursor_pointer_0.tga", (0, 0), 1.0, [arrow], (255, 255, 255)),
]


def main():
    for folder, name, hotspot, root, cycle, duration, shapes, colour in CURSORS:
        where = os.path.join(ROOT, folder)
        os.makedirs(where, exist_ok=True)
        first, last = cycle
        prefix, suffix = root[: root.rindex("_")], root[root.rindex("_"):]
        if first == last:
            write_tga(os.path.join(where, root), 32, 32, frame(shapes[0], colour, 0), True)
        else:
            for i in range(first, last + 1):
                path = os.path.join(where, "%s%02u%s" % (prefix, i, suffix))
                write_tga(path, 32, 32, frame(shapes[i - first], colour, i - first), True)
        with open(os.path.join(where, name + ".ccf"), "w", newline="\n") as f:
            f.write("// %s: %d frame(s)\n" % (name, last - first + 1))
            f.write("name %s\n" % name)
            f.write("hotspot %d %d\n" % hotspot)
            f.write("roottexture %s\n" % root)
            f.write("cycle %d %d\n" % cycle)
            f.write("duration %g\n" % duration)


if __name__ == "__main__":
    main()
