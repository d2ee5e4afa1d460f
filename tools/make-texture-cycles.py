#!/usr/bin/env python3
"""Makes the demo's cycling texture set (run from anywhere).

Under demo/models/textures: flame01_b.tga to flame04_b.tga, the frames of a texture cycle with
the root name flame_b, each a plain 8 by 8 picture of its own colour (red, green, blue, yellow),
so that a test can tell from one pixel which frame is drawn.
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("make_textures", os.path.join(HERE, "make-textures.py"))
textures = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(textures)

COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def main():
    for number, (r, g, b) in enumerate(COLOURS, start=1):
        rows = [[(r, g, b, 255)] * 8 for _ in range(8)]
        textures.write_tga(os.path.join(textures.ROOT, "flame%02d_b.tga" % number), 8, 8, rows, False)


if __name__ == "__main__":
    main()
