#!/usr/bin/env python3
"""Makes the demo's first models under demo/models as mesh description files (run from anywhere).

- cube.tqm: a unit cube around the origin, one stone-textured material, 24 vertices (4 per side).
- box_creature.tqm: the box creatures' model (the wolf and the dragon): the unit cube, with a
  small "head" box on its front top and an "arm_right" box on its right side, the links their
  bite and claw strike from.
- ground.tqm: a flat 10 x 10 grass tile at height 0, the ground of a terrain tile.
- goblin.tqm: a small creature of boxes: the torso at the top of the tree, and under it the
  head, the two arms and the two legs, each a mesh of its own placed relative to the torso; its
  tunic in goblin1.tga, which data/racemaps.dat swaps for each race's own (goblin1.tga to
  goblin8.tga, tools/make-actor-textures.py).
- goblin_burn.tqm: the same goblin with its "burn" points, where flames are hung on it: two on
  the torso and one on the head, each a small box whose size the point takes.
- shadow.tqm: a dark square on the ground, 1.2 wide, seen from above: a creature's shadow.
- shrine.tqm: a stone block with a golden front and, on its top centre, the golden "aim" that
  turns toward the shrine's target, written right-handed as some modelling tools write their
  files (the reader mirrors it into the game's axes). The used shrine takes the block alone.
- planets/greenvale/tiles/slope.tqm: a 10 x 10 ramp tile of four quads, rising from height 0 at
  its back (+y in the file, -x in the game) to 3 at its front, the slope of the demo planet;
  planets/greenvale/tiles/flat.tqm: its flat tile, the ground's square in the level's grass
  (texture32/ground.tga).
- bat.tqm: the flier, of boxes: the "hip" (its body) at the top of the tree, the "bank" joint
  above it that rolls the wings into turns, the two wings under the bank joint and the head.
- arrow.tqm: the archer's and the tower's projectile, one mesh: a wooden shaft with an iron head
  at its front and fletching at its back.
- wizard_law.tqm, wizard_chaos.tqm: the two wizards, of boxes named as the goblin's (so that its
  animations move them) with a hat on the head and the "r_hand" link at the end of the right arm,
  from which their spells leave them; law in white and blue, chaos in red and black.
- archer.tqm: the archer, of boxes like the goblin: the torso at the top of the tree, the head, the
  arms and the legs under it, and under the right arm the "hand_r" that holds the bow (a thin box
  upright in front of the hand) and looses its arrows; the right arm is the "arm_right" its claw
  strikes from.
- splash.tqm: where a weapon's splash lands: a flat orange square 2 wide just above the ground,
  scaled by the splash to its radius.
- summon_orb.tqm: the summon missile, a violet box 0.3 wide that shines with its own light.
- excalibur.tqm: the floating sword of its enchantment: a golden "hilt" at the top of the tree and
  under it the steel "blade", the link its blows strike from, pointing forwards.
- scythian_bow.tqm: the floating bow of its enchantment: the wooden "limb" at the top of the tree
  and under it the "string" in front of it, from which its arrows leave.
- tower.tqm: the arrow tower, a stone block 2 x 2 x 3 standing on the ground, with the "aim" link
  on its top centre (a small wooden box that turns toward its target; its bolts leave from its
  origin) and under it the "muzzle" in front of it, the link its weapon names.
- tower_topless.tqm: the tower with its top taken off, as the battle shows it while the tops of
  buildings are removed: the stone block cut down to 1 high, open to the view from above.

The files are written left-handed with forwards along -y and up along +z (the shrine right-handed,
its x mirrored); a model's front looks along -y. The corners of each triangle turn about its
outward normal: the cross product of its first two edges points out of the model.
"""

import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "models")

HEADER = (
    ".tqm 1.0\n"
    "// {comment}\n"
    'header {{ copyright ("Velmora 2 demo"), author ("tools/make-models.py"),\n'
    "  axis set {{ forward (-y), up (+z), <{handedness}> }} }}\n"
)


def num(value):
    """A number as the format writes it: an integer, or digits on both sides of the point."""
    if float(value).is_integer():
        return str(int(value))
    return "%.4f" % value


def vec(*values):
    return "(" + ",".join(num(v) for v in values) + ")"


def material(index, name, diffuse, texture=None, illum=0.0):
    tex = ""
    if texture:
        tex = 'texture { "%s", <blend_bilinear>, <u_tile>, <v_tile> }, ' % texture
    return ('  %d "%s", %sambient (1,1,1), diffuse %s, specular (0,0,0), illum (%s), opacity (1), fog (1), '
            "<single_sided>, <coplanar_not>, <sort_depth>;\n" % (index, name, tex, vec(*diffuse), num(illum)))


def transform(translation):
    return "  transform { translation %s, rotation (0, (0,0,1)), scale (1,1,1) }\n" % vec(*translation)


# The six sides of a box: outward normal and the four corners (signs of x, y, z), counter-clockwise
# seen from outside.
SIDES = [
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((-1, 0, 0), [(-1, 1, -1), (-1, -1, -1), (-1, -1, 1), (-1, 1, 1)]),
    ((0, 1, 0), [(1, 1, -1), (-1, 1, -1), (-1, 1, 1), (1, 1, 1)]),
    ((0, -1, 0), [(-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1)]),
    ((0, 0, 1), [(-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1)]),
    ((0, 0, -1), [(-1, 1, -1), (1, 1, -1), (1, -1, -1), (-1, -1, -1)]),
]
CORNER_UVS = [(0, 1), (1, 1), (1, 0), (0, 0)]


def mirror_x(quads):
    """The quads as a right-handed file holds them: x negated, corners in the reverse turn."""
    flip = lambda p: (-p[0], p[1], p[2])
    return [(flip(n), [flip(c) for c in reversed(corners)]) for n, corners in quads]


def geometry(quads, groups=None):
    """quads: (normal, four corners) each; every quad is two triangles, of material #1 unless
    groups lists the material of each quad."""
    normals, vertices, facets = [], [], []
    for normal, corners in quads:
        normals.append(normal)
        first = len(vertices)
        for corner, uv in zip(corners, CORNER_UVS):
            vertices.append((corner, len(normals), uv))
        facets.append((first + 1, first + 2, first + 3))
        facets.append((first + 1, first + 3, first + 4))
    text = "  normals {\n"
    text += "".join("   %d %s;\n" % (i + 1, vec(*n)) for i, n in enumerate(normals))
    text += "  }\n  vertices {\n"
    for i, (position, normal, uv) in enumerate(vertices):
        text += ("   %d %s, #%d, uv %s, diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);\n"
                 % (i + 1, vec(*position), normal, vec(*uv)))
    text += "  }\n  facets {\n"
    text += "".join("   %d #%d, #%d, #%d;\n" % ((i + 1,) + f) for i, f in enumerate(facets))
    groups = groups or [1] * len(quads)
    text += "  }\n  face groups {"
    for number, material_id in enumerate(sorted(set(groups))):
        faces = [2 * q + k + 1 for q, m in enumerate(groups) if m == material_id for k in (0, 1)]
        text += " %d #%d, { " % (number + 1, material_id) + " ".join("#%d;" % f for f in faces) + " };"
    text += " }\n"
    return text


# The cliff faces under a tile's edges: earth-brown over the ground texture.
CLIFF = (0.55, 0.42, 0.3)


def skirts(height, inset=0.2, bottom=-3.0, half=5.0):
    """The cliff faces that close a 10 x 10 tile from below: one wall a little inside each edge,
    from the ground (height(x, y)) down to bottom. Where a neighbouring tile stands lower the wall
    shows as its cliff. The ground overhangs it by the inset, so that it shares no vertex with a
    neighbour's seam (which welding would merge) and snapping (0.1 from an edge) leaves it alone."""
    edge = half - inset
    # Each side: outward normal, then where the wall runs (a point along it for t in -edge..edge).
    sides = [
        ((0, -1, 0), lambda t: (t, -edge)),
        ((1, 0, 0), lambda t: (edge, t)),
        ((0, 1, 0), lambda t: (-t, edge)),
        ((-1, 0, 0), lambda t: (-edge, -t)),
    ]
    quads = []
    for normal, at in sides:
        for t0, t1 in ((-edge, 0.0), (0.0, edge)):
            (x0, y0), (x1, y1) = at(t0), at(t1)
            corners = [(x0, y0, bottom), (x1, y1, bottom), (x1, y1, height(x1, y1)), (x0, y0, height(x0, y0))]
            e1 = [corners[1][k] - corners[0][k] for k in range(3)]
            e2 = [corners[2][k] - corners[1][k] for k in range(3)]
            cross = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
            assert sum(c * n for c, n in zip(cross, normal)) > 0, "a cliff face turned inwards"
            quads.append((normal, corners))
    return quads


def box(size, centre=(0, 0, 0)):
    half = [s / 2.0 for s in size]
    return geometry([(n, [tuple(c[k] * half[k] + centre[k] for k in range(3)) for c in corners])
                     for n, corners in SIDES])


def mesh(name, parent, translation, materials, body):
    head = 'mesh "%s"' % name + (' : "%s"' % parent if parent else "") + " {\n"
    return head + transform(translation) + "  materials {\n" + materials + "  }\n" + body + "}\n"


def write(name, comment, meshes, handedness="left_handed"):
    os.makedirs(os.path.dirname(os.path.join(ROOT, name)), exist_ok=True)
    with open(os.path.join(ROOT, name), "w", newline="\n") as f:
        f.write(HEADER.format(comment=comment, handedness=handedness) + "".join(meshes))


def archer():
    skin = material(1, "skin", (0.8, 0.65, 0.5))
    # The cloth in the key hue, which each race's colour replaces.
    cloth = material(1, "cloth", (0.8, 0.2, 0.8))
    wood = material(1, "wood", (0.5, 0.3, 0.1))
    write("archer.tqm", "an archer: torso, head, arms, legs, the right hand and its bow", [
        mesh("torso", None, (0, 0, 1.0), cloth, box((0.45, 0.28, 0.6))),
        mesh("head", "torso", (0, 0, 0.5), skin, box((0.3, 0.3, 0.34))),
        mesh("arm_left", "torso", (-0.32, 0, 0.05), cloth, box((0.14, 0.14, 0.55))),
        mesh("arm_right", "torso", (0.32, 0, 0.05), cloth, box((0.14, 0.14, 0.55))),
        mesh("hand_r", "arm_right", (0, -0.05, -0.32), skin, box((0.1, 0.1, 0.1))),
        mesh("bow", "hand_r", (0, -0.08, 0), wood, box((0.03, 0.03, 0.9))),
        mesh("leg_left", "torso", (-0.12, 0, -0.65), cloth, box((0.16, 0.18, 0.7))),
        mesh("leg_right", "torso", (0.12, 0, -0.65), cloth, box((0.16, 0.18, 0.7))),
    ])


def splash():
    square = [((0, 0, 1), [(-1, -1, 0.02), (1, -1, 0.02), (1, 1, 0.02), (-1, 1, 0.02)])]
    write("splash.tqm", "a splash on the ground, 2 wide", [
        mesh("splash", None, (0, 0, 0), material(1, "splash", (1, 0.5, 0.1), illum=1.0), geometry(square))])


def summon_orb():
    write("summon_orb.tqm", "the summon missile: a glowing violet orb", [
        mesh("orb", None, (0, 0, 0), material(1, "orb", (0.7, 0.35, 1.0), illum=1.0), box((0.3, 0.3, 0.3)))])


def overhead_weapons():
    gold = material(1, "gold", (0.9, 0.75, 0.2))
    steel = material(1, "steel", (0.8, 0.8, 0.85))
    write("excalibur.tqm", "the floating sword: a hilt and a blade pointing forwards", [
        mesh("hilt", None, (0, 0, 0), gold, box((0.3, 0.1, 0.1))),
        mesh("blade", "hilt", (0, -0.5, 0), steel, box((0.08, 0.9, 0.02)))])
    wood = material(1, "wood", (0.5, 0.3, 0.1))
    gut = material(1, "gut", (0.9, 0.9, 0.8))
    write("scythian_bow.tqm", "the floating bow: a limb and its string in front", [
        mesh("limb", None, (0, 0, 0), wood, box((0.9, 0.08, 0.08))),
        mesh("string", "limb", (0, -0.1, 0), gut, box((0.8, 0.02, 0.02)))])


def tower():
    stone = material(1, "stone", (1, 1, 1), "stone.tga")
    wood = material(1, "wood", (0.5, 0.3, 0.1))
    write("tower.tqm", "the arrow tower: a stone block, the turning aim on its top and the muzzle", [
        mesh("tower", None, (0, 0, 0), stone, box((2, 2, 3), (0, 0, 1.5))),
        mesh("aim", "tower", (0, 0, 3), wood, box((0.6, 0.6, 0.4), (0, 0, 0.2))),
        mesh("muzzle", "aim", (0, -0.4, 0.2), wood, box((0.1, 0.2, 0.1)))])
    write("tower_topless.tqm", "the arrow tower without its top: the stone block cut down", [
        mesh("tower_topless", None, (0, 0, 0), stone, box((2, 2, 1), (0, 0, 0.5)))])


def main():
    overhead_weapons()
    tower()
    archer()
    splash()
    summon_orb()
    write("cube.tqm", "a unit cube", [
        mesh("cube", None, (0, 0, 0), material(1, "stone", (1, 1, 1), "stone.tga"), box((1, 1, 1)))])

    stone = material(1, "stone", (1, 1, 1), "stone.tga")
    write("box_creature.tqm", "a box creature: a unit cube with a head and a right arm", [
        mesh("cube", None, (0, 0, 0), stone, box((1, 1, 1))),
        mesh("head", "cube", (0, -0.6, 0.4), stone, box((0.3, 0.3, 0.3))),
        mesh("arm_right", "cube", (0.6, 0, 0), stone, box((0.2, 0.2, 0.6)))])

    ground = [((0, 0, 1), [(-5, -5, 0), (5, -5, 0), (5, 5, 0), (-5, 5, 0)])]
    write("ground.tqm", "a flat grass tile", [
        mesh("ground", None, (0, 0, 0), material(1, "grass", (1, 1, 1), "grass.bmp"), geometry(ground))])

    # The ramp: height 0.3 per unit towards the front (-y), 2 x 2 quads.
    def ramp(x, y):
        return (x, y, 0.3 * (5 - y))
    rise = (0, 0.3 / (1 + 0.09) ** 0.5, 1 / (1 + 0.09) ** 0.5)
    quads = [(rise, [ramp(x, y), ramp(x + 5, y), ramp(x + 5, y + 5), ramp(x, y + 5)])
             for y in (-5, 0) for x in (-5, 0)]
    # Each tile twice: "slope" is the bare ground, the tile's first level of detail, from which
    # the level takes its heights and its line tests; "slope_cliffs" adds the cliff faces under
    # its edges, which show where a neighbour stands lower, and is the level that is drawn
    # (slope.edf and flat.lod).
    grass = material(1, "ground", (1, 1, 1), "ground.tga")
    # Partly self-lit, so that a cliff in the shade still reads as earth rather than a hole.
    tile_materials = grass + material(2, "cliff", CLIFF, "ground.tga", illum=0.35)
    sides = skirts(lambda x, y: 0.3 * (5 - y))
    write(os.path.join("planets", "greenvale", "tiles", "slope.tqm"), "a ramp tile rising 3 towards the front", [
        mesh("slope", None, (0, 0, 0), grass, geometry(quads)),
        mesh("slope_cliffs", None, (0, 0, 0), tile_materials,
             geometry(quads + sides, [1] * len(quads) + [2] * len(sides)))])
    # The flat tile in the level's own grass, which a battle loads with the level (ground.tqm's
    # grass.bmp is not among a level's textures).
    # Its drawn level in 2 x 2 quads, so that its edges have the ramp's vertices: where the two
    # meet, their seam vertices are welded and no T-junction leaves a hairline crack.
    sides = skirts(lambda x, y: 0)
    squares = [((0, 0, 1), [(x, y, 0), (x + 5, y, 0), (x + 5, y + 5, 0), (x, y + 5, 0)]) for y in (-5, 0) for x in (-5, 0)]
    write(os.path.join("planets", "greenvale", "tiles", "flat.tqm"), "a flat grass tile of the level", [
        mesh("flat", None, (0, 0, 0), grass, geometry(ground)),
        mesh("flat_cliffs", None, (0, 0, 0), tile_materials,
             geometry(squares + sides, [1] * len(squares) + [2] * len(sides)))])

    skin = material(1, "skin", (0.3, 0.6, 0.2))
    # The tunic in race 1's texture, which the race map swaps for each race's own; named by its path
    # in the game root, so that the persisted model keeps its name (tools/make-entities.sh).
    tunic = material(1, "tunic", (1, 1, 1), "models/Texture32/goblin1.tga")
    eyes = material(1, "eyes", (1, 0.9, 0.2), illum=1.0)
    goblin = [
        mesh("torso", None, (0, 0, 0.9), tunic, box((0.5, 0.3, 0.6))),
        mesh("head", "torso", (0, 0, 0.5), skin, box((0.36, 0.36, 0.36))),
        mesh("arm_left", "torso", (-0.35, 0, 0.05), skin, box((0.16, 0.16, 0.5))),
        mesh("arm_right", "torso", (0.35, 0, 0.05), skin, box((0.16, 0.16, 0.5))),
        mesh("leg_left", "torso", (-0.13, 0, -0.6), skin, box((0.18, 0.2, 0.6))),
        mesh("leg_right", "torso", (0.13, 0, -0.6), skin, box((0.18, 0.2, 0.6))),
        mesh("eyes", "head", (0, -0.18, 0.05), eyes, box((0.24, 0.02, 0.06))),
    ]
    write("goblin.tqm", "a goblin: torso, head, arms and legs", goblin)

    flame = material(1, "flame", (1, 0.4, 0))
    write("goblin_burn.tqm", "a goblin with its burn points on the torso and the head", goblin[:6] + [
        mesh("a_burn_1", "torso", (0.1, -0.15, 0.1), flame, box((0.1, 0.1, 0.1))),
        mesh("a_burn_2", "torso", (-0.1, 0.15, -0.1), flame, box((0.1, 0.1, 0.1))),
        goblin[6],
        mesh("a_burn_3", "head", (0, 0, 0.18), flame, box((0.2, 0.2, 0.1))),
    ])

    square = [((0, 0, 1), [(-0.6, -0.6, 0), (0.6, -0.6, 0), (0.6, 0.6, 0), (-0.6, 0.6, 0)])]
    write("shadow.tqm", "a shadow on the ground", [
        mesh("shadow", None, (0, 0, 0), material(1, "shadow", (0, 0, 0)), geometry(square))])

    # The front (-y, the fourth side) golden, the rest stone.
    block = [(n, [tuple(c[k] * h for k, h in enumerate((0.4, 0.3, 0.5))) for c in corners]) for n, corners in SIDES]
    shrine = material(1, "stone", (0.5, 0.5, 0.5)) + material(2, "gold", (0.9, 0.7, 0.2))
    aim = [(n, [tuple(c[k] * h + o for k, (h, o) in enumerate(zip((0.15, 0.15, 0.1), (0, 0, 0.1)))) for c in corners])
           for n, corners in SIDES]
    gold = material(1, "gold", (0.9, 0.7, 0.2))
    write("shrine.tqm", "a shrine: a stone block with a golden front and the aim on its top, written right-handed", [
        mesh("shrine", None, (0, 0, 0.5), shrine, geometry(mirror_x(block), groups=[1, 1, 1, 2, 1, 1])),
        mesh("aim", "shrine", (0, 0, 0.5), gold, geometry(mirror_x(aim)))],
        handedness="right_handed")

    fur = material(1, "fur", (0.25, 0.2, 0.2))
    wing = material(1, "wing", (0.35, 0.25, 0.3))
    write("bat.tqm", "a bat: hip, bank joint, wings and head", [
        mesh("hip", None, (0, 0, 0.5), fur, box((0.2, 0.3, 0.2))),
        mesh("bank", "hip", (0, 0, 0.05), fur, box((0.1, 0.1, 0.04))),
        mesh("wing_left", "bank", (-0.35, 0, 0), wing, box((0.6, 0.2, 0.02))),
        mesh("wing_right", "bank", (0.35, 0, 0), wing, box((0.6, 0.2, 0.02))),
        mesh("head", "hip", (0, -0.2, 0.08), fur, box((0.14, 0.14, 0.14))),
    ])

    # One mesh along the forward axis (-y): a wooden shaft, an iron head at the front and white
    # fletching at the back.
    def quads(size, centre):
        half = [v / 2.0 for v in size]
        return [(n, [tuple(c[k] * half[k] + centre[k] for k in range(3)) for c in corners]) for n, corners in SIDES]

    parts = [((0.04, 0.7, 0.04), (0, 0, 0), 1), ((0.08, 0.1, 0.08), (0, -0.4, 0), 2),
             ((0.12, 0.12, 0.01), (0, 0.3, 0), 3)]
    arrow = sum((quads(size, centre) for size, centre, _ in parts), [])
    groups = [m for _, _, m in parts for _ in SIDES]
    materials = (material(1, "wood", (0.6, 0.4, 0.2)) + material(2, "iron", (0.6, 0.6, 0.65))
                 + material(3, "feather", (0.9, 0.9, 0.85)))
    write("arrow.tqm", "an arrow: shaft, head and fletching", [
        mesh("arrow", None, (0, 0, 0), materials, geometry(arrow, groups=groups))])


def wizards():
    for name, robe, trim in (("wizard_law", (0.9, 0.9, 0.95), (0.2, 0.3, 0.8)),
                             ("wizard_chaos", (0.6, 0.1, 0.1), (0.1, 0.1, 0.1))):
        skin = material(1, "skin", (0.9, 0.75, 0.6))
        cloth = material(1, "robe", robe)
        hat = material(1, "hat", trim)
        write(name + ".tqm", "a wizard: torso, head with a hat, arms, legs and the right hand", [
            mesh("torso", None, (0, 0, 1.1), cloth, box((0.5, 0.3, 0.8))),
            mesh("head", "torso", (0, 0, 0.6), skin, box((0.3, 0.3, 0.34))),
            mesh("hat", "head", (0, 0, 0.3), hat, box((0.34, 0.34, 0.3))),
            mesh("arm_left", "torso", (-0.35, 0, 0.1), cloth, box((0.16, 0.16, 0.6))),
            mesh("arm_right", "torso", (0.35, 0, 0.1), cloth, box((0.16, 0.16, 0.6))),
            mesh("r_hand", "arm_right", (0, 0, -0.36), skin, box((0.12, 0.12, 0.12))),
            mesh("leg_left", "torso", (-0.13, 0, -0.75), cloth, box((0.18, 0.2, 0.7))),
            mesh("leg_right", "torso", (0.13, 0, -0.75), cloth, box((0.18, 0.2, 0.7))),
        ])


if __name__ == "__main__":
    main()
    wizards()
