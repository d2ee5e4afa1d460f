#!/usr/bin/env python3
"""Makes the demo's textures (run from anywhere).

Under demo/models/textures: plain, alpha, one-bit alpha, colour-keyed and bilinear variants of
one stone pattern, a rock that exists only as its one-bit alpha form, a cursor, a bitmap, an
icon atlas with its .txw layout, two larger images that the memory rule halves on small
computers and the environment map of iron skin. Under demo/models/terrain: terrain textures (one in the exception folder "keep").
Under demo/models/planets/greenvale/texture32: the demo planet's tile textures.
Under demo/gui: the folders of the texture groups, their textures in "Texture32" subfolders
(gui/ingame has none: its group's set is empty). Small uncompressed TGA (type 2) and BMP files,
written by hand.
"""

import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "models", "textures")


def write_tga(path, width, height, pixels, alpha):
    """pixels: rows top first of (r, g, b, a); stored bottom-up, 24 or 32 bits."""
    depth = 32 if alpha else 24
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, 8 if alpha else 0)
    body = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            body += bytes((b, g, r, a) if alpha else (b, g, r))
    with open(path, "wb") as f:
        f.write(header + bytes(body))


def write_bmp(path, width, height, pixels):
    """24-bit bitmap with the 40-byte info header, rows bottom-up padded to 4 bytes."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b, _ in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    with open(path, "wb") as f:
        f.write(file_header + info + bytes(data))


def stone(size, tint, height=None):
    rows = []
    for y in range(size if height is None else height):
        row = []
        for x in range(size):
            v = ((x * 7 + y * 13) ^ (x * y)) & 63
            brick = 40 if (y // 8) % 2 == (x // 16) % 2 else 0
            row.append((min(255, tint[0] + v + brick), min(255, tint[1] + v + brick), min(255, tint[2] + v), 255))
        rows.append(row)
    return rows


def with_alpha(rows, fn):
    return [[(r, g, b, fn(x, y)) for x, (r, g, b, _) in enumerate(row)] for y, row in enumerate(rows)]


def with_magenta(rows):
    """The colour key: magenta in a checker of 8-texel squares."""
    return [[(255, 0, 255, 255) if (x // 8 + y // 8) % 2 else p for x, p in enumerate(row)] for y, row in enumerate(rows)]


def main():
    os.makedirs(ROOT, exist_ok=True)
    size = 64
    base = stone(size, (90, 80, 70))
    gradient = lambda x, y: (x * 255) // (size - 1)
    onebit = lambda x, y: 255 if (x - 32) ** 2 + (y - 32) ** 2 < 28 ** 2 else 0

    write_tga(os.path.join(ROOT, "stone.tga"), size, size, base, False)
    write_tga(os.path.join(ROOT, "stone_a.tga"), size, size, with_alpha(base, gradient), True)
    write_tga(os.path.join(ROOT, "stone_a1.tga"), size, size, with_alpha(base, onebit), True)
    write_tga(os.path.join(ROOT, "stone_t.tga"), size, size, with_magenta(base), False)
    write_tga(os.path.join(ROOT, "stone_b.tga"), size, size, base, False)
    write_tga(os.path.join(ROOT, "stone_bt.tga"), size, size, with_magenta(base), False)
    write_tga(os.path.join(ROOT, "stone_ba.tga"), size, size, with_alpha(base, gradient), True)
    write_tga(os.path.join(ROOT, "stone_ba1.tga"), size, size, with_alpha(base, onebit), True)
    write_tga(os.path.join(ROOT, "stone_bc.tga"), size, size, base, False)
    # Only the one-bit alpha form exists: a request for "rock_a" finds it.
    write_tga(os.path.join(ROOT, "rock_a1.tga"), size, size, with_alpha(stone(size, (60, 60, 60)), onebit), True)
    write_tga(os.path.join(ROOT, "cursor_arrow.tga"), 32, 32,
              [[(255, 255, 255, 255 if x <= y and x + y < 40 else 0) for x in range(32)] for y in range(32)], True)
    write_bmp(os.path.join(ROOT, "grass.bmp"), size, size, stone(size, (40, 120, 40)))

    # The atlas: four 32 by 32 icons in a 64 by 64 texture, with the layout beside it.
    icons = {"sword": (200, 40, 40), "shield": (40, 40, 200), "potion": (40, 200, 40), "scroll": (220, 200, 120)}
    places = {"sword": (0, 0), "shield": (32, 0), "potion": (0, 32), "scroll": (32, 32)}
    atlas = [[(0, 0, 0, 0) for _ in range(64)] for _ in range(64)]
    for name, (px, py) in places.items():
        r, g, b = icons[name]
        for y in range(32):
            for x in range(32):
                inside = 4 <= x < 28 and 4 <= y < 28
                atlas[py + y][px + x] = (r, g, b, 255) if inside else (0, 0, 0, 0)
    write_tga(os.path.join(ROOT, "icons_a.tga"), 64, 64, atlas, True)
    with open(os.path.join(ROOT, "icons.txw"), "w", newline="\n") as f:
        f.write("TextureWelder\n{\n    Texture icons_a.tga\n    Size 64 64\n    Allocated\n    {\n")
        for name in ("sword", "shield", "potion", "scroll"):
            x, y = places[name]
            f.write("        %s %d %d 32 32 32\n" % (name, x, y))
        f.write("    }\n    FreeSpace\n    {\n    }\n}\n")

    # Large enough for the memory rule (dimension threshold 128).
    write_tga(os.path.join(ROOT, "big.tga"), 256, 256, stone(256, (70, 90, 110)), False)
    write_tga(os.path.join(ROOT, "wide.tga"), 128, 64, stone(128, (110, 90, 70), 64), False)
    # The environment map of iron skin: a steel sphere lit from the upper left.
    write_tga(os.path.join(ROOT, "iron_skin_env.tga"), size, size,
              [[(lambda v: (v, v, min(255, v + 20), 255))(
                  max(30, 230 - ((x - 20) ** 2 + (y - 20) ** 2) // 12)) for x in range(size)] for y in range(size)],
              False)
    # The gorgon stare's stone: grey granite.
    write_tga(os.path.join(ROOT, "gorgan_stone.tga"), size, size, stone(size, (120, 120, 115)), False)

    demo = os.path.normpath(os.path.join(ROOT, "..", ".."))
    terrain = os.path.join(demo, "models", "terrain")
    os.makedirs(os.path.join(terrain, "keep"), exist_ok=True)
    write_tga(os.path.join(terrain, "ground.tga"), 256, 256, stone(256, (60, 110, 50)), False)
    write_tga(os.path.join(terrain, "keep", "cliff.tga"), 64, 64, stone(64, (100, 100, 90)), False)
    # The demo planet's tile textures, loaded with its level.
    planet = os.path.join(demo, "models", "planets", "greenvale", "texture32")
    os.makedirs(planet, exist_ok=True)
    write_tga(os.path.join(planet, "ground.tga"), 64, 64, stone(64, (60, 110, 50)), False)

    gui = {
        os.path.join("menu", "Texture32"): [("backdrop.tga", 256, 256, (30, 40, 90), False),
                                            ("button.tga", 64, 32, (90, 30, 30), False),
                                            ("frame_a.tga", 64, 64, (200, 180, 60), True)],
        os.path.join("icons", "Texture32"): [("spellbook.tga", 32, 32, (120, 40, 160), False),
                                             ("mana_a1.tga", 32, 32, (40, 120, 220), True)],
        # Beside, not in, a Texture32 folder: never part of a set.
        "ingame": [("overlay.tga", 32, 32, (20, 20, 20), False)],
    }
    for folder, images in gui.items():
        os.makedirs(os.path.join(demo, "gui", folder), exist_ok=True)
        for name, w, h, tint, alpha in images:
            rows = stone(w, tint, h)
            if alpha:
                rows = with_alpha(rows, lambda x, y: 255 if (x + y) % 8 < 6 else 0)
            write_tga(os.path.join(demo, "gui", folder, name), w, h, rows, alpha)


if __name__ == "__main__":
    main()
