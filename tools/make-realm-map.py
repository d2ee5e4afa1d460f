#!/usr/bin/env python3
"""Makes the landscape of the demo campaign's realm map, greenvale's (run from anywhere).

Under demo/models/planets/greenvale_map/:
- greenvale_map.psf: 3 x 3 tiles of 10 units (30 x 30). Row 0 and row 1 are grass but for the
  hill in the north-east corner; the north-west tile holds a lake in a shallow basin;
- tiles/hill.tqm (a mound rising to 3 in the middle of its tile, its edges at 0) and
  tiles/shore.tqm (a basin falling to -0.8 around a pool of water at -0.3) and the flat grass
  tile tiles/flat.tqm, each with its .edf; texture32/ground.tga is greenvale's grass;
- greenvale_map.env: the light of the realm map, a clear sky;
- greenvale_map.nav: the crag in the middle of the map and the lake, with a small beacon graph;
- greenvale_map.eif: the regions "meadow" (8, 8) and "ridge" (22, 21), the realm portal "pass"
  (27, 5), the arch "gate" (14, 27), the portal of a realm that shares the landscape, trees, rocks
  and a flat "road".

Under demo/models/realms/greenvale_map/ the descriptions of the models that the realm's model set
models/realms/greenvale_map.mesh_set_low.bin holds (packed by tools/make-entities.sh):
- meadow: a ring of standing stones with the links "gate_south" and "gate_north" (where the party
  stands to enter the region) and a "flag" on a pole;
- ridge: a watchtower with the link "gate_ridge" and a flag;
- pass: a stone arch with a flag, and gate, the same arch under another name;
- tree, rock and road (a flat strip on the ground).
The three locators' animations: "hide" (shrunk to nothing), "reveal" (growing back over 1 s),
"show_incomplete_locked" and "show_complete_locked" (sunk to 0.8), "show_complete_unlocked"
(standing tall at 1.1), and on the flag "on_idle", "on_cursor_enter" (it grows) and "on_select"
(it stays large); the sounds "cursor_enter_sound" and "selection_sound" play the GUI's "select".
"""

import importlib.util
import math
import os

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.normpath(os.path.join(TOOLS, "..", "demo"))
PLANET = os.path.join(DEMO, "models", "planets", "greenvale_map")
REALM = os.path.join(DEMO, "models", "realms", "greenvale_map")

_spec = importlib.util.spec_from_file_location("make_models", os.path.join(TOOLS, "make-models.py"))
models = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(models)

HEADER = (".tqm 1.0\n// {comment}\n"
          'header {{ copyright ("Velmora 2 demo"), author ("tools/make-realm-map.py"),\n'
          "  axis set {{ forward (-y), up (+z), <left_handed> }} }}\n")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def tqm(path, comment, meshes):
    write(path, HEADER.format(comment=comment) + "".join(meshes))


def box_quads(size, centre):
    half = [s / 2.0 for s in size]
    return [(n, [tuple(c[k] * half[k] + centre[k] for k in range(3)) for c in corners]) for n, corners in models.SIDES]


def grid_quads(height, steps=4, extent=5.0):
    """The quads of a tile's ground over a (steps + 1) x (steps + 1) grid of heights."""
    points = [-extent + 2 * extent * i / steps for i in range(steps + 1)]
    quads = []
    for j in range(steps):
        for i in range(steps):
            corners = [(points[i], points[j]), (points[i + 1], points[j]), (points[i + 1], points[j + 1]),
                       (points[i], points[j + 1])]
            corners = [(x, y, round(height(x, y), 4)) for x, y in corners]
            a, b, d = corners[0], corners[1], corners[3]
            u = [b[k] - a[k] for k in range(3)]
            v = [d[k] - a[k] for k in range(3)]
            n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
            length = math.sqrt(sum(c * c for c in n))
            quads.append((tuple(round(c / length, 4) for c in n), corners))
    return quads


GRASS = models.material(1, "ground", (1, 1, 1), "ground.tga")


def tiles():
    def hill(x, y):
        r = math.hypot(x, y) / 5.0
        return 3.0 * max(0.0, 1.0 - r) ** 1.5 if r < 1.0 else 0.0

    def basin(x, y):
        r = max(abs(x), abs(y)) / 5.0
        return -0.8 * (1.0 - r) if r < 1.0 else 0.0

    tqm(os.path.join(PLANET, "tiles", "hill.tqm"), "a grass tile with a mound rising to 3 in its middle",
        [models.mesh("hill", None, (0, 0, 0), GRASS, models.geometry(grid_quads(hill)))])
    water = [((0, 0, 1), [(-2.5, -2.5, -0.3), (2.5, -2.5, -0.3), (2.5, 2.5, -0.3), (-2.5, 2.5, -0.3)])]
    tqm(os.path.join(PLANET, "tiles", "shore.tqm"), "a grass tile falling to a pool of water in its middle",
        [models.mesh("shore", None, (0, 0, 0), GRASS, models.geometry(grid_quads(basin))),
         models.mesh("water", "shore", (0, 0, 0), models.material(1, "water", (0.2, 0.4, 0.8)),
                     models.geometry(water))])
    tqm(os.path.join(PLANET, "tiles", "flat.tqm"), "a flat grass tile",
        [models.mesh("flat", None, (0, 0, 0), GRASS, models.geometry(grid_quads(lambda x, y: 0.0)))])
    for name in ("flat", "hill", "shore"):
        write(os.path.join(PLANET, "tiles", name + ".edf"), "// The %s tile.\nmesh %s.tqm %s\ndistance 1000\n"
              % (name, name, name))
    with open(os.path.join(DEMO, "models", "planets", "greenvale", "texture32", "ground.tga"), "rb") as f:
        grass = f.read()
    os.makedirs(os.path.join(PLANET, "texture32"), exist_ok=True)
    with open(os.path.join(PLANET, "texture32", "ground.tga"), "wb") as f:
        f.write(grass)


# Rows from y 0 up, columns from x 0 along.
LAYOUT = [["flat.edf", "flat.edf", "flat.edf"],
          ["flat.edf", "flat.edf", "flat.edf"],
          ["shore.edf", "flat.edf", "hill.edf"]]


def planet():
    lines = ["// The realm map of greenvale: 3 x 3 grass tiles of 10 units, a lake in the north-west",
             "// corner and a hill in the north-east. Made by tools/make-realm-map.py.",
             "TILES          3 3", "TILE_SIZE      10", "CELLS          10 10", "EXTENT         -5 -5 5 5",
             "BACKGROUND_FILE sky.tga", "GRAVITY        9.81", "GROUND_LEVEL_HEIGHT -2", ""]
    for row in LAYOUT:
        for model in row:
            lines += ["ROTATION 0", "HEIGHT   0", "MODEL    tiles\\" + model, ""]
    write(os.path.join(PLANET, "greenvale_map.psf"), "\n".join(lines))
    write(os.path.join(PLANET, "greenvale_map.env"),
          "// The light of the realm map: a high sun and a clear sky.\n"
          "w4dsimpleenvironment\n{\n    light ( 1 0 0 )\n    colour ( 160 160 150 )\n    ambient ( 100 100 100 )\n"
          "    background_colour ( 110 150 200 )\n}\n")
    write(os.path.join(PLANET, "greenvale_map.nav"), """\
// The realm map's obstacles: the crag in the middle of the map and the lake in the north-west
// corner; the party walks round both along the beacons. Heights are world heights.
obstacles
{
    circle
    {
        centre (15, 15)
        radius 2.2
        height -1 to 4
        major
    }
    polygon
    {
        centre (5, 25)
        height -2 to 0
        attributes water
        vertices
        {
            vertex sw (-3, -3)
            vertex se (3, -3)
            vertex ne (3, 3)
            vertex nw (-3, 3)
        }
        sub_polygons
        {
            convex_polygon lake ( 0 1 2 3 )
        }
    }
}

beacongraph ground
{
    beacon 1 at (8, 8) radius 2
    beacon 2 at (20, 9) radius 2
    beacon 3 at (22, 20) radius 2
    beacon 4 at (10, 19) radius 2
    beacon 5 at (27, 5) radius 1.5
    arc 1 2
    arc 2 3
    arc 3 4
    arc 4 1
    arc 2 5
}
""")
    places = [("meadow", 8, 8, 0), ("ridge", 22, 21, 0), ("pass", 27, 5, 90), ("gate", 14, 27, 0),
              ("tree", 3, 14, 0), ("tree", 12, 4, 30), ("tree", 18, 26, 60), ("tree", 27, 14, 0),
              ("rock", 14, 13, 0), ("rock", 16.5, 16, 40), ("rock", 13.5, 16.5, 80),
              ("road", 16, 7, 0), ("road", 24, 12, 90)]
    write(os.path.join(PLANET, "greenvale_map.eif"),
          "".join("%s position %s %s 0 orientation %d\n" % (name, models.num(x), models.num(y), turn)
                  for name, x, y, turn in places))


def state_animations():
    scale = lambda name, a, b, t: ("animation %s\n{\n    scale uniform\n    {\n        values linear\n        {\n"
                                   "            %s to %s time %s\n        }\n    }\n}\n" % (name, a, b, t))
    flag = lambda name, a, b, t: ("animation %s\n{\n    mesh flag\n    {\n        scale uniform\n        {\n"
                                  "            values linear\n            {\n                %s to %s time %s\n"
                                  "            }\n        }\n    }\n}\n" % (name, a, b, t))
    sound = lambda name: "animation %s\n{\n    sound\n    {\n        id select\n    }\n}\n" % name
    return (scale("hide", "0.01", "0.01", "1") + scale("reveal", "0.01", "1", "1")
            + scale("show_incomplete_locked", "0.8", "0.8", "1") + scale("show_complete_locked", "0.8", "0.8", "1")
            + scale("show_complete_unlocked", "1.1", "1.1", "1")
            + flag("on_idle", "1", "1", "1") + flag("on_cursor_enter", "1", "1.6", "0.25")
            + flag("on_select", "1.4", "1.4", "1") + sound("cursor_enter_sound") + sound("selection_sound"))


def realm_models():
    stone = models.material(1, "stone", (0.7, 0.7, 0.68))
    wood = models.material(1, "wood", (0.5, 0.35, 0.2))
    banner = models.material(1, "banner", (0.85, 0.15, 0.1))
    marker = models.material(1, "marker", (0.9, 0.85, 0.4))

    def flag(parent, height):
        return [models.mesh("pole", parent, (0, 0, 0), wood, models.geometry(box_quads((0.12, 0.12, height),
                                                                                       (0, 0, height / 2)))),
                models.mesh("flag", "pole", (0, 0, height), banner,
                            models.geometry(box_quads((0.6, 0.05, 0.4), (0.3, 0, -0.2))))]

    ring = []
    for k in range(8):
        a = 2 * math.pi * k / 8
        ring += box_quads((0.5, 0.5, 1.4), (round(2.8 * math.cos(a), 4), round(2.8 * math.sin(a), 4), 0.7))
    gate = models.geometry(box_quads((0.8, 0.8, 0.05), (0, 0, 0.03)))
    tqm(os.path.join(REALM, "meadow.tqm"), "the meadow: a ring of standing stones, its two gates and a flag",
        [models.mesh("meadow", None, (0, 0, 0), stone, models.geometry(ring)),
         models.mesh("gate_south", "meadow", (0, -2, 0), marker, gate),
         models.mesh("gate_north", "meadow", (0, 2, 0), marker, gate)] + flag("meadow", 2.2))
    tqm(os.path.join(REALM, "ridge.tqm"), "the ridge: a watchtower, its gate and a flag",
        [models.mesh("ridge", None, (0, 0, 0), stone, models.geometry(box_quads((1.6, 1.6, 3.5), (0, 0, 1.75)))),
         models.mesh("gate_ridge", "ridge", (0, -2, 0), marker, gate)] + flag("ridge", 4.5))
    arch = box_quads((0.7, 0.7, 3), (-1.5, 0, 1.5)) + box_quads((0.7, 0.7, 3), (1.5, 0, 1.5)) \
        + box_quads((3.7, 0.7, 0.6), (0, 0, 3.3))
    tqm(os.path.join(REALM, "pass.tqm"), "the pass: a stone arch with a flag",
        [models.mesh("pass", None, (0, 0, 0), stone, models.geometry(arch))] + flag("pass", 4.2))
    leaves = models.material(2, "leaves", (0.2, 0.5, 0.2))
    # One mesh of two materials: a mesh file's first mesh is all that a plain model keeps.
    tree = box_quads((0.3, 0.3, 1.5), (0, 0, 0.75)) + box_quads((1.4, 1.4, 1.4), (0, 0, 2.2))
    tqm(os.path.join(REALM, "tree.tqm"), "a tree: a trunk and a crown of leaves",
        [models.mesh("tree", None, (0, 0, 0), wood + leaves, models.geometry(tree, groups=[1] * 6 + [2] * 6))])
    tqm(os.path.join(REALM, "rock.tqm"), "a rock",
        [models.mesh("rock", None, (0, 0, 0), models.material(1, "rock", (0.45, 0.42, 0.4)),
                     models.geometry(box_quads((1.6, 1.2, 1.1), (0, 0, 0.5))))])
    tqm(os.path.join(REALM, "road.tqm"), "a strip of road lying flat on the ground",
        [models.mesh("road", None, (0, 0, 0), models.material(1, "road", (0.55, 0.45, 0.3)),
                     models.geometry([((0, 0, 1), [(-3, -0.6, 0), (3, -0.6, 0), (3, 0.6, 0), (-3, 0.6, 0)])]))])
    for name, what in (("meadow", "The meadow's stone circle"), ("ridge", "The ridge's watchtower"),
                       ("pass", "The pass's arch")):
        write(os.path.join(REALM, name + ".edf"),
              "// %s on the realm map, solid so that the pointer picks it, with the locator's animations.\n"
              "model %s.tqm\ndistance 400\nattributes\n{\n    solid true\n}\n%s"
              % (what, name, state_animations()))


def main():
    tiles()
    planet()
    realm_models()


if __name__ == "__main__":
    main()
