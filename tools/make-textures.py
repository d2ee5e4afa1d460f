#!/usr/bin/env python3
"""Makes the demo's first textures under demo/models/textures (run from anywhere).

Plain, alpha, one-bit alpha, colour-keyed and bilinear variants of one stone pattern, a rock
that exists only as its one-bit alpha form, a cursor, a bitmap, and an icon atlas with its
.txw layout. Small uncompressed TGA (type 2) and BMP files, written by hand.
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


def stone(size, tint):
    rows = []
    for y in range(size):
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


if __name__ == "__main__":
    main()
