#!/usr/bin/env python3
"""Makes the web launcher's icon, weblaunch/weblaunch.png (run from anywhere).

A 48 by 48 RGBA picture of a globe: a blue disc with a darker rim, two meridians and the equator
in pale lines, written as a PNG with the standard library alone.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "weblaunch", "weblaunch.png")
SIZE = 48


def pixel(x, y):
    cx = cy = (SIZE - 1) / 2.0
    r = SIZE / 2.0 - 2
    dx, dy = x - cx, y - cy
    d = math.hypot(dx, dy)
    if d > r:
        return (0, 0, 0, 0)
    if d > r - 2:
        return (20, 60, 130, 255)
    # Meridians: ellipses of half-width r/2 and 0; the equator and two parallels.
    if abs(dx) < 1.0 or abs(dy) < 1.0 or abs(abs(dy) - r / 2) < 0.8:
        return (220, 235, 255, 255)
    ellipse = (dx / (r / 2)) ** 2 + (dy / r) ** 2
    if abs(ellipse - 1.0) < 0.09:
        return (220, 235, 255, 255)
    shade = int(40 * (dx + dy) / (2 * r))
    return (40 - shade // 2, 120 - shade, 210 - shade, 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = b"".join(b"\x00" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
