#!/usr/bin/env python3
"""Makes the textures of the physical actors under demo/models/textures (run from anywhere).

- val3_a.tga: the texture with alpha over which start-up checks the colour-replacing technique.
- Texture32/healthbar.tga (under demo/models): the health bar; its left half (u below 0.5) is the
  empty part (dark red), its right half the full part (green), both lighter towards v = 0. It lies
  in the texture folder of the props' entity file, which a battle's level loads with its textures,
  so that the bar finds it by name whenever an actor is selected.
- Texture32/goblin1.tga to goblin8.tga (under demo/models, beside the health bar): the goblin's
  tunic in the colour of each race (the hues of the demo's race colours) with a pale belt,
  named in data/racemaps.dat. They are ".tga" files, the only kind a texture set preloads.
"""

import colorsys
import importlib.machinery
import os
import types

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("make_textures", os.path.join(HERE, "make-textures.py"))
textures = types.ModuleType(loader.name)
textures.__file__ = loader.path
loader.exec_module(textures)
ROOT = textures.ROOT

# Hues of races 1 to 8 in data/parmdata.dat's colours block.
RACE_HUES = [0, 240, 120, 60, 30, 180, 270, 330]


def main():
    size = 32
    val3 = [[(200, 200, 200, 255 if (x // 8 + y // 8) % 2 == 0 else 96) for x in range(size)] for y in range(size)]
    textures.write_tga(os.path.join(ROOT, "val3_a.tga"), size, size, val3, True)

    bar = []
    for y in range(64):
        light = (63 - y) * 2
        row = []
        for x in range(32):
            row.append((120 + light, 10, 10, 255) if x < 16 else (10, 120 + light, 10, 255))
        bar.append(row)
    level_textures = os.path.join(ROOT, "..", "Texture32")
    os.makedirs(level_textures, exist_ok=True)
    textures.write_tga(os.path.join(level_textures, "healthbar.tga"), 32, 64, bar, False)

    for race, hue in enumerate(RACE_HUES, start=1):
        rows = []
        for y in range(16):
            row = []
            for x in range(16):
                if 10 <= y < 12:
                    row.append((230, 220, 170, 255))
                    continue
                value = 0.75 + 0.25 * (((x // 4) + (y // 4)) % 2)
                r, g, b = colorsys.hsv_to_rgb(hue / 360.0, 0.8, value)
                row.append((int(r * 255), int(g * 255), int(b * 255), 255))
            rows.append(row)
        textures.write_tga(os.path.join(level_textures, "goblin%d.tga" % race), 16, 16, rows, False)

if __name__ == "__main__":
    main()
