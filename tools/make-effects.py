#!/usr/bin/env python3
"""Makes the demo's texture effect files (run from anywhere).

- demo/models/textures/detail.tga and stone.mtd: a multi-texture file beside stone.tga with a
  three-stage alternative of quality 2 and a two-stage one of quality 1.
- demo/models/fow/: the global texture definition fow.gtd, its fog texture (clear on the left
  half, dark and three-quarters opaque on the right half), three validation textures and a plain
  ground texture.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "demo", "models")


def write_tga(path, width, height, pixel, alpha):
    """pixel(x, y) -> (r, g, b, a), y from the top; stored bottom-up, 24 or 32 bits."""
    depth = 32 if alpha else 24
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, depth, 8 if alpha else 0)
    body = bytearray()
    for y in reversed(range(height)):
        for x in range(width):
            r, g, b, a = pixel(x, y)
            body += bytes((b, g, r, a) if alpha else (b, g, r))
    with open(path, "wb") as f:
        f.write(header + bytes(body))


def write_text(path, text):
    with open(path, "w", newline="\n") as f:
        f.write(text)


MTD = """// Stone with a detail texture: three stages where the device has them, else two.
globaltexturecompatible true

multitexture
{
    quality 2
    stage
    {
        texture stone.tga
        colourop modulate
    }
    stage
    {
        texture detail.tga
        colourop modulate2x
        colourarg2 current
    }
    stage
    {
        texture grass.bmp
        colourop addsigned
        colourarg2 current
    }
}

multitexture
{
    quality 1
    stage
    {
        texture stone.tga
        colourop modulate
    }
    stage
    {
        texture detail.tga
        colourop modulate2x
        colourarg2 current
    }
}
"""

GTD = """// The fog of war laid over the scene.
texturestage
{
    texture models/fow/fow_a.tga
    colourop modulate
    colourarg1 texture
    colourarg2 current
    alphaop selectarg2
    alphaarg2 current
    addressmode clamp
    bilinear false
}
validationtextures models/fow/check1.tga models/fow/check2.tga models/fow/check3.tga
allowmultipass true
"""


def main():
    textures = os.path.join(DEMO, "textures")
    fow = os.path.join(DEMO, "fow")
    os.makedirs(textures, exist_ok=True)
    os.makedirs(fow, exist_ok=True)

    write_tga(os.path.join(textures, "detail.tga"), 64, 64,
              lambda x, y: (v := 112 + ((x * 5 + y * 3) ^ (x * y)) % 32, v, v, 255), False)
    write_text(os.path.join(textures, "stone.mtd"), MTD)

    # Clear (white, transparent) where u < 0.5, fog (grey 64, alpha 191) where u >= 0.5.
    write_tga(os.path.join(fow, "fow_a.tga"), 16, 16,
              lambda x, y: (255, 255, 255, 0) if x < 8 else (64, 64, 64, 191), True)
    for i, colour in enumerate(((255, 0, 0), (0, 255, 0), (0, 0, 255)), 1):
        write_tga(os.path.join(fow, "check%d.tga" % i), 8, 8, lambda x, y, c=colour: c + (255,), False)
    write_tga(os.path.join(fow, "ground.tga"), 8, 8, lambda x, y: (200, 160, 120, 255), False)
    write_text(os.path.join(fow, "fow.gtd"), GTD)


if __name__ == "__main__":
    main()
