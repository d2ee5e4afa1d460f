#!/usr/bin/env python3
"""Makes the wizard classes' faces of the battle's wizard panel: for wizard_law and wizard_chaos a
healthy and an injured texture, 64 x 64 in the class's colours, the injured one greyed with a red
slash across it. data/parmdata.dat names them ("healthy_texture", "injured_texture"); the classes'
portraits ("portrait_texture") are the quick battle set-up's, made by tools/make-gui.py.

    tools/make-portraits.py [--out FOLDER]     writes into FOLDER, by default demo/

The files go beside those portraits, into gui/quickbattle/Texture32/. Running this again gives the
same bytes.
"""

import argparse
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)

from gui import kit  # noqa: E402

FOLDER = "gui/quickbattle/Texture32/"
SIZE = 64
GROUND = (36, 24, 52)

# Skin and robe of each class, as the set-up's portraits have them.
CLASSES = [("wizard_law", (235, 200, 165), (40, 70, 210)), ("wizard_chaos", (160, 200, 130), (190, 30, 30))]


def face(skin, robe):
    """A round face over a robe, twice the set-up's portrait."""
    def colour(x, y):
        dx, dy = x - 31.5, y - 27
        if dx * dx + dy * dy < 400:
            eye = 22 <= y <= 25 and (21 <= x <= 25 or 38 <= x <= 42)
            mouth = 36 <= y <= 37 and 26 <= x <= 37
            return (20, 20, 20) if eye or mouth else skin
        if y >= 48 and abs(dx) < 28:
            return robe
        return GROUND
    return colour


def injured(healthy):
    """The healthy face in grey, a red slash from the top right to the bottom left."""
    def colour(x, y):
        if abs((x + y) - (SIZE - 1)) <= 3:
            return (210, 20, 20)
        r, g, b = healthy(x, y)
        grey = (r * 30 + g * 59 + b * 11) // 100
        return (grey, grey, grey)
    return colour


def opaque(colour):
    return lambda x, y: colour(x, y) + (255,)


def files():
    made = []
    for name, skin, robe in CLASSES:
        healthy = face(skin, robe)
        for suffix, colour in (("healthy", healthy), ("injured", injured(healthy))):
            made.append((FOLDER + "%s_%s.tga" % (name, suffix), kit.tga(SIZE, SIZE, kit.image(SIZE, SIZE, opaque(colour)))))
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.normpath(os.path.join(TOOLS, "..", "demo")),
                        help="the game root to write into (default: demo/)")
    kit.write_files(parser.parse_args().out, files())


if __name__ == "__main__":
    main()
