"""The loading screens: the saved game's ("Level_Load") and the single-player quick battle's
("QBSP_Game_Load"), a progress hoop over a head on a backdrop, with the loading text below.

Textures (gui/loading/Texture32/, the texture group "Loading"), in flat colours that 16-bit textures
keep exactly, so that what a hoop shows reads back exactly:
- "hoop_lit.tga": a lit segment, amber; "hoop_lack.tga": an unlit segment, slate blue.
- "hoop_back.tga": the hoop's backdrop disc, dark bronze.
- "loading_head.tga": a hooded wizard's head on the bronze; "loading_backdrop.tga": a dark
  violet ground, darker toward the top.

Models (the model set models/gui/loading.lod)
- "hoop_back": a disc of radius 72, the hoop's fixed backdrop.
- "hoop_ring": the ring of 20 segments between the radii 44 and RIM (63.5871), one material (and
  face group) for each, all in "hoop_lack.tga" until a hoop shows progress. Its vertices begin
  with the 20 tips, the outer corners of the segment borders, in the order of the hoop's sweep:
  tip j at j x 18 degrees clockwise from the top; then the 20 inner corners alike. Segment
  (15 + j) mod 20, the material the hoop lights j-th, runs from tip j to tip j + 1. Texture
  coordinates lie on circles about (0.5, 0.5), the rim on the circle of UV_RIM (0.4995).
- "loading_head": a plate of 56 x 56 inside the ring; "loading_backdrop": a 640 x 480 backdrop.

Dialogs: "Progress_Hoop" names the two textures and the items "Hoop_Back" and "Hoop_Front" (the
hoop's back and its ring, both centred at HOOP_CENTRE); "Head_Art" in the ring's middle,
"Loading_Text" under it, "Background_Art" and the pointer. Depths: the text at 2.5, the head at 4,
the ring at 5, its back at 6, the backdrop at 10.
"""

import math

from gui import core, kit

FAMILY = "loading"
MODELS = "models/gui/loading.lod"
TEXTURES = "gui/loading/Texture32/"
GROUP = "Loading"

SEGMENTS = 20
FIRST_LIT = SEGMENTS - SEGMENTS // 4
RIM = 63.5871
INNER = 44.0
UV_RIM = 0.4995
BACK_RADIUS = 72.0
HEAD_SIZE = 56
HOOP_CENTRE = (320, 270)

LIT = (247, 190, 41)
LACK = (41, 60, 107)
BRONZE = (86, 60, 34)


def texture(name):
    return TEXTURES + name


# Textures


def head(x, y):
    """A hood with a pale face in its opening, on the bronze, 64 x 64."""
    dx, dy = x - 31.5, y - 30.5
    if dx * dx + (dy - 4) ** 2 < 13 * 13 and y > 18:
        eye = y in (30, 31) and x in (25, 26, 37, 38)
        return (20, 20, 20, 255) if eye else (232, 204, 170, 255)
    if dx * dx + dy * dy < 26 * 26 and y < 60:
        return (70, 40, 110, 255)
    return BRONZE + (255,)


def textures():
    return [
        ("hoop_lit.tga", 16, 16, lambda x, y: LIT + (255,)),
        ("hoop_lack.tga", 16, 16, lambda x, y: LACK + (255,)),
        ("hoop_back.tga", 16, 16, lambda x, y: BRONZE + (255,)),
        ("loading_head.tga", 64, 64, head),
        ("loading_backdrop.tga", 64, 64, lambda x, y: (30 + (x * 3 + y) % 4, 20, 40 + y // 4, 255)),
    ]


# Models


def polar(radius, degrees):
    """The dialog point at the angle clockwise from the top."""
    a = math.radians(degrees)
    return round(radius * math.sin(a), 4), round(radius * math.cos(a), 4)


def disc_uv(radius, degrees, rim_radius, uv_rim):
    a = math.radians(degrees)
    t = uv_rim * radius / rim_radius
    return round(0.5 + t * math.sin(a), 6), round(0.5 - t * math.cos(a), 6)


def disc_mesh():
    mesh = kit.FlatMesh("hoop_back", texture("hoop_back.tga"))
    centre = mesh.vertex(0, 0, 0.5, 0.5)
    rim = []
    for i in range(40):
        degrees = i * 9
        rim.append(mesh.vertex(*polar(BACK_RADIUS, degrees), *disc_uv(BACK_RADIUS, degrees, BACK_RADIUS, 0.5)))
    for i in range(40):
        mesh.triangle(centre, rim[i], rim[(i + 1) % 40])
    return mesh


def ring_tqm():
    """The ring's text model: a material and a face group per segment."""
    mesh = kit.FlatMesh("hoop_ring", texture("hoop_lack.tga"))
    step = 360.0 / SEGMENTS
    tips = [mesh.vertex(*polar(RIM, j * step), *disc_uv(RIM, j * step, RIM, UV_RIM)) for j in range(SEGMENTS)]
    inner = [mesh.vertex(*polar(INNER, j * step), *disc_uv(INNER, j * step, RIM, UV_RIM)) for j in range(SEGMENTS)]
    # The sweep's segment j is the material (FIRST_LIT + j) mod SEGMENTS; two triangles each.
    groups = {}
    for j in range(SEGMENTS):
        first = len(mesh.triangles)
        k = (j + 1) % SEGMENTS
        mesh.quad(inner[j], tips[j], tips[k], inner[k])
        groups[(FIRST_LIT + j) % SEGMENTS] = [first, first + 1]
    body = kit.tqm(mesh.name, mesh.texture, [((0, -x, y), u, v) for x, y, u, v in mesh.vertices], mesh.triangles,
                   "the progress hoop's ring: %d segments, one material each, the tips first" % SEGMENTS)
    line = body[body.index("  1 \""):body.index("  }\n  normals")]
    materials = "".join(line.replace("  1 \"hoop_ring\"", "  %d \"hoop_segment_%d\"" % (m + 1, m), 1)
                        for m in range(SEGMENTS))
    body = body.replace(line, materials)
    faces = " ".join("%d #%d, { %s };" % (m + 1, m + 1, " ".join("#%d;" % (f + 1) for f in groups[m]))
                     for m in range(SEGMENTS))
    return body[:body.index("  face groups")] + "  face groups { %s }\n}\n" % faces


def models():
    """(model name, file name, text)."""
    return [
        ("hoop_back", "hoop_back.tqm", disc_mesh().tqm("the progress hoop's back, a disc of radius 72")),
        ("hoop_ring", "hoop_ring.tqm", ring_tqm()),
        ("loading_head", "loading_head.tqm", kit.plate("loading_head", texture("loading_head.tga"), HEAD_SIZE,
                                                       HEAD_SIZE).tqm("the loading screens' head, 56 x 56")),
        ("loading_backdrop", "loading_backdrop.tqm", kit.plate("loading_backdrop", texture("loading_backdrop.tga"),
                                                               640, 480).tqm("the loading screens' backdrop")),
    ]


def fonts(demo):
    return []


# Dialogs


def loading_dialog(name, comment, models=(), groups=(), extra=()):
    """The loading screen's dialog; the multiplayer one adds model sets, texture groups and items."""
    x, y = HOOP_CENTRE
    lines = core.scaffold_lines((0, 0, 640, 480), (core.MODELS, MODELS) + tuple(models)) + [
        "texture_group " + g for g in (GROUP,) + tuple(groups)] + [
        kit.item("Cursor", "cursor"),
        kit.item("Progress_Hoop", None, ["Ring_Texture_FileName hoop_lit.tga", "Lack_Texture_FileName hoop_lack.tga",
                                         "Progress_Hoop_Back_Data Hoop_Back", "Progress_Hoop_Front_Data Hoop_Front"]),
        kit.item("Hoop_Back", None, ["model hoop_back", "position %d %d" % (x, y), "depth 6"]),
        kit.item("Hoop_Front", None, ["model hoop_ring", "position %d %d" % (x, y), "depth 5"]),
        kit.item("Head_Art", None, ["model loading_head", "position %d %d" % (x, y), "depth 4"]),
        kit.item("Loading_Text", None, ["position 320 140", "depth 2.5", "font gui/fonts/caption_idle.fnt",
                                        "halign centre"]),
        kit.item("Background_Art", None, ["model loading_backdrop", "position 320 240", "depth 10"]),
    ] + list(extra)
    return comment + kit.block("dialog " + name, lines)


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([
        loading_dialog("Level_Load", "// The saved game's loading screen: the hoop turns while the game loads.\n"),
        loading_dialog("QBSP_Game_Load", "// The quick battle's loading screen, built as the saved game's.\n"),
    ])


def widget_test():
    return None, []
