#!/usr/bin/env python3
"""Makes broadfield, the demo's quick battle planet: room for four wizards (run from anywhere).

Broadfield is 5 x 5 flat tiles of 22 units (110 x 110), each in untextured patches of two greens
and without cliff faces (no tile stands lower than another): few tiles and no ground texture, so
that its view, which the ground fills, draws as fast as greenvale's; a haze of the sky's colour
ends the view at 52 units. Its four homesteads lie in the corners of the area where a quick
battle's wizards start (the middle 70 % of each length). A wizard starts where no actor of the
world's own race (nor of its own) stands within 35 units; the world's own shrine in the middle and
its four old gates at the middles of the edges cover all of that area but the four homesteads, so
every wizard starts in one of them, and two homesteads are at least 45 apart. The placement may
put two wizards in one homestead: so the places of power lie on the roads between the homesteads,
23 to 41 units from any start, and the apples and mana sprites (which the computer fetches) by
them, not in the homesteads; each homestead has its ingredients, a toadstool and an emberroot,
and the shrine heals whoever visits it.

Under demo/models/planets/broadfield/: broadfield.psf, tiles/flat.tqm and tiles/flat.edf (the
tile), broadfield.eif (its crates), artifacts.lst and broadfield.nav (the crates, walkers' beacons
every 20 units, fliers' beacons every 40). Under demo/data/scenarios/broadfield/: skirmish.scn and
multiplayer.scn (the places, objects and zones, the same for both) and broadfield.ins (the shrine
and the gates), and demo/data/environments/broadfield.env.
"""

import importlib.util
import math
import os

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.normpath(os.path.join(TOOLS, "..", "demo"))
PLANET = os.path.join(DEMO, "models", "planets", "broadfield")
SCENARIOS = os.path.join(DEMO, "data", "scenarios", "broadfield")



def _tool(name, file_name):
    found = importlib.util.spec_from_file_location(name, os.path.join(TOOLS, file_name))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


models = _tool("make_models", "make-models.py")

TILES = 5
TILE = 22
SIZE = TILES * TILE
MIDDLE = SIZE / 2
# A homestead's centre, from its corner of the map, along both axes.
HOME = 24
# The world's own actors: the shrine in the middle and a gate in the middle of each edge.
SHRINE = (MIDDLE, MIDDLE)
GATES = [(MIDDLE, 2), (2, MIDDLE), (SIZE - 2, MIDDLE), (MIDDLE, SIZE - 2)]
# The places of power, on the roads between the homesteads.
ROADS = [(MIDDLE, 30), (30, MIDDLE), (SIZE - 30, MIDDLE), (MIDDLE, SIZE - 30)]
# The neighbourhood a start keeps free of the world's own actors (the start placement's).
NEIGHBOURHOOD = 35.0
MARGIN = 0.15


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def num(value):
    return str(int(value)) if float(value).is_integer() else "%g" % value


def corners():
    """Each homestead's centre and the unit steps from its corner towards the middle."""
    for sx, sy in ((1, 1), (-1, 1), (-1, -1), (1, -1)):
        x = HOME if sx > 0 else SIZE - HOME
        y = HOME if sy > 0 else SIZE - HOME
        yield (x, y), (sx, sy)


def homestead(offset):
    """A point of every homestead: offset (along, across) from its centre, towards the middle."""
    return [(cx + sx * offset[0], cy + sy * offset[1]) for (cx, cy), (sx, sy) in corners()]


def start_area():
    """The start area's points on a 0.5 grid: inside the placement box, far from the world's actors."""
    low, high = MARGIN * SIZE, (1 - MARGIN) * SIZE
    actors = [SHRINE] + GATES
    points = []
    steps = int((high - low) / 0.5)
    for j in range(steps + 1):
        for i in range(steps + 1):
            x, y = low + 0.5 * i, low + 0.5 * j
            if all(math.hypot(x - ax, y - ay) > NEIGHBOURHOOD for ax, ay in actors):
                points.append((x, y))
    return points


def check():
    """The homesteads are the whole start area, in four parts at least 40 apart."""
    points = start_area()
    parts = [[p for p in points if (p[0] > MIDDLE) == right and (p[1] > MIDDLE) == top]
             for right in (False, True) for top in (False, True)]
    assert all(parts) and sum(len(p) for p in parts) == len(points)
    for a in range(4):
        for b in range(a + 1, 4):
            gap = min(math.hypot(p[0] - q[0], p[1] - q[1]) for p in parts[a] for q in parts[b])
            assert gap >= 40.0, gap
    for (cx, cy), _ in corners():
        assert any(math.hypot(p[0] - cx, p[1] - cy) < 2.0 for p in points)


def planet():
    half = TILE // 2
    lines = ["// Broadfield: %d x %d flat grass tiles of %d units (%d x %d) in greenvale's grass." % (TILES, TILES, TILE, SIZE, SIZE),
             "// Made by tools/make-broadfield.py.",
             "TILES          %d %d" % (TILES, TILES), "TILE_SIZE      %d" % TILE, "CELLS          10 10",
             "EXTENT         %d %d %d %d" % (-half, -half, half, half), "BACKGROUND_FILE sky.tga", "GRAVITY        9.81",
             "GROUND_LEVEL_HEIGHT -1", ""]
    for _ in range(TILES * TILES):
        lines += ["ROTATION 0", "HEIGHT   0", "MODEL    tiles\\flat.edf", ""]
    write(os.path.join(PLANET, "broadfield.psf"), "\n".join(lines))
    # Untextured patches of two greens, 2 x 2 to a tile: a textured ground costs the drawing more
    # than the open field's view can pay.
    grass = models.material(1, "meadow", (0.36, 0.62, 0.3)) + models.material(2, "meadow_dark", (0.3, 0.54, 0.26))
    patches, groups = [], []
    for j in range(2):
        for i in range(2):
            x0, y0 = -half + i * half, -half + j * half
            patches.append(((0, 0, 1), [(x0, y0, 0), (x0 + half, y0, 0), (x0 + half, y0 + half, 0), (x0, y0 + half, 0)]))
            groups.append(1 + (i + j) % 2)
    models.write(os.path.join("planets", "broadfield", "tiles", "flat.tqm"), "broadfield's flat grass tile",
                 [models.mesh("flat", None, (0, 0, 0), grass, models.geometry(patches, groups=groups))])
    write(os.path.join(PLANET, "tiles", "flat.edf"), "// Broadfield's grass tile, one level.\nmesh flat.tqm flat\ndistance 1000\n")
    write(os.path.join(PLANET, "artifacts.lst"), "..\\..\\props.enf\n")
    # A stack of crates by each homestead, on the side away from the middle.
    crates = []
    for (x, y) in homestead((-8, 4)) + homestead((4, -8)):
        crates.append("box position %s %s 0 orientation 20" % (num(x), num(y)))
    write(os.path.join(PLANET, "broadfield.eif"), "\n".join(crates) + "\n")


def navigation():
    out = ["// Broadfield's paths (made by tools/make-broadfield.py): the crates by the homesteads, the",
           "// walkers' beacons every 20 units (none on the shrine in the middle) and the fliers' every 40.",
           "obstacles", "{"]
    for (x, y) in homestead((-8, 4)) + homestead((4, -8)):
        out += ["    circle", "    {", "        centre (%s, %s)" % (num(x), num(y)), "        radius 0.8",
                "        height -1 to 1", "        minor", "    }"]
    out += ["}", "", "beacongraph ground", "{"]
    lines = [15 + 20 * i for i in range(5)]
    ids = {}
    for y in lines:
        for x in lines:
            if (x, y) == SHRINE:
                continue
            ids[(x, y)] = len(ids) + 1
            out.append("    beacon %d at (%d, %d) radius 4" % (ids[(x, y)], x, y))
    for (x, y), n in ids.items():
        for neighbour in ((x + 20, y), (x, y + 20)):
            if neighbour in ids:
                out.append("    arc %d %d" % (n, ids[neighbour]))
    # Round the shrine: the four beacons beside it are joined corner to corner.
    around = [(MIDDLE - 20, MIDDLE), (MIDDLE, MIDDLE - 20), (MIDDLE + 20, MIDDLE), (MIDDLE, MIDDLE + 20)]
    for a, b in zip(around, around[1:] + around[:1]):
        out.append("    arc %d %d" % (ids[a], ids[b]))
    out += ["}", "", "beacongraph flying", "{"]
    fly = [15 + 40 * i for i in range(3)]
    fids = {}
    for y in fly:
        for x in fly:
            fids[(x, y)] = len(fids) + 1
            out.append("    beacon %d at (%d, %d) radius 6" % (fids[(x, y)], x, y))
    for (x, y), n in fids.items():
        for neighbour in ((x + 40, y), (x, y + 40)):
            if neighbour in fids:
                out.append("    arc %d %d" % (n, fids[neighbour]))
    out += ["}", ""]
    write(os.path.join(PLANET, "broadfield.nav"), "\n".join(out))


def scenario(kind):
    title = {"skirmish": "skirmish", "multiplayer": "multiplayer game"}[kind]
    out = ["// Broadfield, %s (made by tools/make-broadfield.py): no race block; every wizard starts in" % title,
           "// one of the four homesteads, where the placement finds room, and its camera with it.", "",
           "entities", "{", "    instances data/scenarios/broadfield/broadfield.ins", "}", "",
           "independent_strategic_zones", "{",
           "    round_zone centre %s %s radius 6 strength 250 name crossing" % (num(SHRINE[0]), num(SHRINE[1])), "}", "",
           "// A place of power on each road between two homesteads, away from where the wizards start.",
           "places", "{"]
    for x, y in ROADS:
        out.append("    place_of_power position %s %s minimum_recommended_military_strength 150" % (num(x), num(y)))
    out += ["}", "", "// By each homestead a toadstool and an emberroot, which come back after they are taken;",
            "// apples and mana sprites by the places of power, where the computers fetch them.", "objects", "{"]
    for (x, y) in homestead((-3, 5)):
        out.append("    ingredient toadstool position %s %s regen" % (num(x), num(y)))
    for (x, y) in homestead((5, -3)):
        out.append("    ingredient emberroot position %s %s regen" % (num(x), num(y)))
    for x, y in ROADS:
        out.append("    food apple position %s %s regen" % (num(x + (4 if x == MIDDLE else 0)), num(y + (4 if y == MIDDLE else 0))))
        out.append("    mana_sprite position %s %s regen time 60" % (num(x - (4 if x == MIDDLE else 0)), num(y - (4 if y == MIDDLE else 0))))
    out += ["}", ""]
    write(os.path.join(SCENARIOS, kind + ".scn"), "\n".join(out))


def instances():
    out = ["// Broadfield's own actors (race 0): the healing shrine in the middle and the four old gates."]
    out.append("shrine position %s %s -300 orientation 0" % (num(SHRINE[0]), num(SHRINE[1])))
    for (x, y), turn in zip(GATES, (0, 90, 90, 0)):
        out.append("gate position %s %s -300 orientation %d" % (num(x), num(y), turn))
    write(os.path.join(SCENARIOS, "broadfield.ins"), "\n".join(out) + "\n")


def environment():
    # The battle's camera sees no farther than 1.5 times the fog's end: past the haze the sky's colour
    # shows, so the far field costs no drawing.
    write(os.path.join(DEMO, "data", "environments", "broadfield.env"),
          "// The light of broadfield (made by tools/make-broadfield.py): a high sun over the open field\n"
          "// and a haze of the sky's colour (greenvale's sky) that hides the far field.\n"
          "w4dsimpleenvironment\n{\n    light ( 1 0.5 -1 )\n    colour ( 128 128 128 )\n    ambient ( 80 80 80 )\n"
          "    background_colour ( 90 110 140 )\n    fog on\n    fog range 20 35\n    fog colour ( 90 110 140 )\n"
          "    fog density 0.5\n}\n")


def main():
    check()
    planet()
    navigation()
    for kind in ("skirmish", "multiplayer"):
        scenario(kind)
    instances()
    environment()


if __name__ == "__main__":
    main()
