"""The in-game interface: the battle's heads-up dialogs and the battle cursor's models.

Models (the model set models/gui/cursors.lod)
- The battle cursor's fourteen models, one for each of its modes, 32 pixels square with a dark
  outline: "mainmenucursor" is an arrow whose tip is the model's origin; the others are centred
  on it: "selectactorcursor" a yellow ring, "attackactorcursor" red crossed blades,
  "movetocursor" a green cross, "castspellcursor" a violet disc, "outofrangecursor" an orange
  ring with a gap, "notenoughmanacursor" blue crossed blades, "selectgroupcursor" two pale green
  rings, "pickupcursor" a yellow frame, "guardactorcursor" a cyan disc, "useactorcursor" a golden
  square, "nolineofsightcursor" a grey eye, "invalidlocationcursor" a pink and
  "invalidmovecursor" a red barred circle.

Dialogs
- "Ingame_Gui_Overlay": the heads-up overlay over the battle, 640 x 480, on the InGame texture
  group, with the cursor models; "Cursor" gives the battle cursor's depth and scale. Its resource banks: a bank
  item's position is the step from one slot to the next, "Row_Stem" names its row items (the stem
  and the row's number), and each row item's position is its first slot, with "Resource_Count"
  slots.
  - "Inventory_Resource_Bank": the spell and inventory icons, one row of 12 along the bottom from
    (40, 30), 44 pixels apart.
  - "Conversation_Resource_Bank": the conversation icons, one column of 4 down the left edge from
    (30, 400), 48 pixels apart.
  - The wizard icons and the inventory's object icons (see "Wizard icons" below).
  - "Player_Alert_Resource_Bank": the wizard-spotted icons of the ten alert slots, two columns of 5
    on the right from (600, 400) and (556, 400), 44 pixels apart; alerts expire after 7 s.
  The icons of the overlay (see "Heads-up icons" below): "Spell_Icon", "Wizard_Spotted_Icon",
  "Remove_Top_Icon" (600, 30), "Diplomacy_Setup_Icon" (556, 30), "Pause_Icon" in the middle, each
  with its tooltip item, and the countdown clocks at the top middle (320, 410), at 0.4 (a disc of
  about 25 pixels' radius, level with the scanner map).
  The message display "Messages" under the clocks (see "Messages" below).
- "Bank_Test": a resource bank for the banks' tests, on Widget_Test's flat backdrop: "Bank" with two
  rows, "Row0" of 3 slots from (100, 200) and "Row1" of 2 from (100, 150), 10 pixels apart; "Entry"
  is the orange caption text that the tests stand on the slots.
"""

from gui import conversation, core, kit

FAMILY = "ingame"
MODEL_SET = "cursors"
MODELS = "models/gui/cursors.lod"
TEXTURES = "gui/ingame/Texture32/"
GROUP = "InGame"


# Cursor model shapes on 32 x 32 texels, centred on (15.5, 15.5).


def _r2(x, y):
    return (x - 15.5) ** 2 + (y - 15.5) ** 2


def arrow(x, y):
    return x <= y and x + y < 36 and y < 26


def ring(x, y):
    return 9 ** 2 <= _r2(x, y) <= 13 ** 2


def rings(x, y):
    return 11 ** 2 <= _r2(x, y) <= 14 ** 2 or 4 ** 2 <= _r2(x, y) <= 7 ** 2


def gapped_ring(x, y):
    return ring(x, y) and not (abs(x - 15.5) < 4 and y < 15)


def blades(x, y):
    return (abs(x - y) <= 2 or abs(x + y - 31) <= 2) and 3 <= x <= 28


def cross(x, y):
    return (13 <= x <= 18 and 3 <= y <= 28) or (13 <= y <= 18 and 3 <= x <= 28)


def disc(x, y):
    return _r2(x, y) <= 13 ** 2


def frame(x, y):
    return 4 <= x <= 27 and 4 <= y <= 27 and not (9 <= x <= 22 and 9 <= y <= 22)


def square(x, y):
    return 5 <= x <= 26 and 5 <= y <= 26


def eye(x, y):
    return ((x - 15.5) / 14) ** 2 + ((y - 15.5) / 8) ** 2 <= 1 and not 2 ** 2 <= _r2(x, y) <= 4 ** 2


def barred(x, y):
    return 10 ** 2 <= _r2(x, y) <= 14 ** 2 or (_r2(x, y) < 10 ** 2 and abs(x - y) <= 2)


# The battle cursor's models in the order of its modes: name, shape, colour (each channel a
# multiple of 17, which textures of 16 bits keep exactly).
CURSOR_MODELS = [
    ("mainmenucursor", arrow, (255, 255, 255)),
    ("selectactorcursor", ring, (255, 221, 51)),
    ("attackactorcursor", blades, (221, 51, 34)),
    ("movetocursor", cross, (68, 221, 68)),
    ("castspellcursor", disc, (170, 85, 238)),
    ("outofrangecursor", gapped_ring, (255, 153, 34)),
    ("notenoughmanacursor", blades, (51, 85, 238)),
    ("selectgroupcursor", rings, (153, 255, 170)),
    ("pickupcursor", frame, (238, 204, 51)),
    ("guardactorcursor", disc, (34, 204, 238)),
    ("useactorcursor", square, (204, 170, 51)),
    ("nolineofsightcursor", eye, (153, 153, 153)),
    ("invalidlocationcursor", barred, (255, 119, 187)),
    ("invalidmovecursor", barred, (221, 34, 34)),
]


def outlined(shape, rgb):
    """The shape in the colour, outlined in black where a neighbour lies outside; clear elsewhere."""
    def colour(x, y):
        if not shape(x, y):
            return (0, 0, 0, 0)
        edge = not all(0 <= x + dx < 32 and 0 <= y + dy < 32 and shape(x + dx, y + dy)
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        return (17, 17, 17, 255) if edge else rgb + (255,)
    return colour


def bank(tag, step, stem, rows, extra=()):
    """A resource bank item and its row items: rows are (first slot, slot count)."""
    lines = ["position %d %d" % step, "Row_Count %d" % len(rows), "Row_Stem " + stem] + list(extra)
    items = [kit.item(tag, None, lines)]
    for number, ((x, y), count) in enumerate(rows):
        items.append(kit.item("%s%d" % (stem, number), None, ["position %d %d" % (x, y), "Resource_Count %d" % count]))
    return items


def overlay():
    lines = icon_items() + countdown_items((320, 410), 0.4) + scanner_league_count_items() + message_items() + (bank("Inventory_Resource_Bank", (44, 0), "Inventory_Row", [((40, 30), 12)])
             + wizard_icon_items()
             + bank("Conversation_Resource_Bank", (0, -48), "Conversation_Row", [((30, 400), 4)])
             + bank("Player_Alert_Resource_Bank", (0, -44), "Player_Alert_Row", [((600, 400), 5), ((556, 400), 5)],
                    ["Expiry_Time 7.0"]))
    # The spell pictures come from the portmanteau's atlas, the spotted wizards' portraits from the
    # quick battle's art; the pause board and the tooltips are core's boards in its fonts.
    scaffold = ["viewport_rect 0 0 640 480", "texture_group permanent", "texture_group " + GROUP,
                "texture_group portmanteau",
                "texture_group QuickBattle", "model_file " + core.MODELS, "model_file " + MODELS,
                kit.item("Cursor", None, ["depth 1"])]
    return ("// The heads-up overlay over the battle: the battle cursor's depth, its resource banks and its\n"
            "// icons.\n"
            + kit.block("dialog Ingame_Gui_Overlay", scaffold + lines))


def bank_test():
    lines = core.scaffold_lines((0, 0, 640, 480)) + [
        kit.item("Backdrop", None, ["model test_backdrop", "position 320 240", "depth 10"])]
    lines += bank("Bank", (10, 0), "Row", [((100, 200), 3), ((100, 150), 2)])
    lines.append(kit.item("Entry", None, ["depth 2", "font gui/fonts/caption_execute.fnt", "halign centre"]))
    return "// A resource bank of five slots in two rows, for the banks' tests.\n" + kit.block("dialog Bank_Test", lines)


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([overlay(), bank_test(), countdown_test(), portrait_test(), inventory_test()])


def widget_test():
    return None, []


def textures():
    return ([("ingame_%s_a.tga" % name, 32, 32, outlined(shape, rgb)) for name, shape, rgb in CURSOR_MODELS]
            + hud_textures() + inventory_textures() + icon_textures() + scanner_textures()
            + wizard_icon_textures() + conversation.icon_textures())


def models():
    result = []
    for name, _, _ in CURSOR_MODELS:
        # The arrow's tip is the pointer; the other shapes are centred on it.
        origin = (0, 1) if name == "mainmenucursor" else (0.5, 0.5)
        mesh = kit.plate(name, TEXTURES + "ingame_%s_a.tga" % name, 32, 32, origin=origin)
        result.append((name, name + ".tqm", mesh.tqm("the battle cursor's model " + name)))
    return (result + hud_models() + inventory_models() + icon_models() + league_models()
            + wizard_icon_models() + conversation.icon_models(TEXTURES))


def fonts(demo):
    return []


# ---------------------------------------------------------------------------------------------
# Heads-up clocks and portraits: the countdown clock, the wizard portrait panel's models and the
# test dialogs "Countdown_Test" and "Portrait_Test".
#
# Models (in the same model set)
# - "portmanteauclock": the countdown clock, a fan of 24 wedges of radius 61.44 round its origin;
#   rim vertex b (at b x 15 degrees clockwise from the top) is vertex CLOCK_RIM[b], vertex 0 the
#   centre; material m covers the wedge from rim vertex (m - 18) mod 24 to the next, so that the
#   wedges counted from material 18 run clockwise from the top. The texture coordinates are
#   (0.5 + 0.48 sin a, 0.5 - 0.48 cos a). Its materials start "countdown_remaining.tga".
# - "wizardclock00" to "wizardclock04": the portrait panel's mana dials, the same fan in
#   "wizard_clock_empty.tga".
# - "wizarddisco00" to "04" and "wizardface00" to "04": the panel's backdrop and face, squares of
#   64 and 44 whose vertices 0 and 1 are the top corners, 2 and 3 the bottom ones and vertex 4 (in no
#   triangle) the middle of the top edge: the health fill moves 0 and 1.
# - "wizard_mana_ring": a ring plate (a single-mesh model, which the panel's scale reaches) with
#   "On_Under_Attack" (red, one second); "wizard_selection_rect" a yellow frame; "wizard_not_reciprocated" a red square.

CLOCK_RIM = [19, 20, 21, 22, 23, 24, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18]
CLOCK_RADIUS = 61.44
CLOCK_TEXTURE_RADIUS = 0.48

HUD_COLOURS = {
    "countdown_remaining.tga": (68, 204, 68),
    "countdown_elapsed.tga": (136, 34, 34),
    "wizard_clock_full.tga": (51, 85, 238),
    "wizard_clock_cost.tga": (255, 221, 51),
    "wizard_clock_empty.tga": (68, 68, 68),
    "wizard_disco.tga": (119, 51, 153),
    "wizard_face_life_a.tga": (238, 187, 153),
    "wizard_face_test_healthy.tga": (153, 238, 153),
    "wizard_face_test_injured.tga": (238, 102, 102),
    "wizard_not_reciprocated.tga": (221, 34, 34),
}


def flat_textures(colours):
    """Textures of 16 square in one colour each, by name."""
    return [(name, 16, 16, lambda x, y, rgb=rgb: rgb + (255,)) for name, rgb in sorted(colours.items())]


def hud_textures():
    made = flat_textures(HUD_COLOURS)
    made.append(("wizard_mana_ring_a.tga", 32, 32, outlined(ring, (85, 153, 255))))
    made.append(("wizard_mana_ring_hit_a.tga", 32, 32, outlined(ring, (255, 51, 51))))
    made.append(("wizard_selection_a.tga", 32, 32, outlined(frame, (255, 221, 51))))
    return made


def clock_tqm(name, texture, comment):
    """The fan of the countdown clock and the mana dials: 24 materials, one wedge each."""
    import math
    n = len(CLOCK_RIM)
    vertices = [None] * (n + 1)
    vertices[0] = ((0, 0, 0), 0.5, 0.5)
    for b, index in enumerate(CLOCK_RIM):
        a = math.radians(360.0 * b / n)
        x, y = CLOCK_RADIUS * math.sin(a), CLOCK_RADIUS * math.cos(a)
        vertices[index] = ((0, -x, y), 0.5 + CLOCK_TEXTURE_RADIUS * math.sin(a),
                           0.5 - CLOCK_TEXTURE_RADIUS * math.cos(a))
    text = (".tqm 1.0\n// %s\n" % comment
            + 'header { copyright ("Velmora 2 demo"), author ("tools/make-gui.py"),\n'
            + "  axis set { forward (+x), up (+z), <left_handed> } }\n"
            + 'mesh "%s" {\n' % name
            + "  transform { translation (0,0,0), rotation (0, (0,0,1)), scale (1,1,1) }\n  materials {\n")
    for m in range(n):
        text += ('  %d "%s_%02d", texture { "%s", <blend_bilinear>, <u_clamp>, <v_clamp> }, ambient (1,1,1), '
                 "diffuse (1,1,1), specular (0,0,0), illum (1), opacity (1), fog (1), <double_sided>, "
                 "<coplanar_not>, <sort_depth>;\n" % (m + 1, name, m, TEXTURES + texture))
    text += "  }\n  normals {\n   1 (1,0,0);\n  }\n  vertices {\n"
    for i, ((x, y, z), u, v) in enumerate(vertices):
        text += ("   %d (%s,%s,%s), #1, uv (%s,%s), diffuse (1,1,1), specular (0,0,0), illum (1), opacity (1);\n"
                 % (i + 1, kit.num(x), kit.num(y), kit.num(z), kit.num(u), kit.num(v)))
    text += "  }\n  facets {\n"
    for m in range(n):
        j = (m - 18) % n
        # Clockwise as the camera sees it: centre, rim j, rim j + 1 turn clockwise in the dialog plane.
        text += "   %d #1, #%d, #%d;\n" % (m + 1, CLOCK_RIM[j] + 1, CLOCK_RIM[(j + 1) % n] + 1)
    text += "  }\n  face groups {\n"
    for m in range(n):
        text += "   %d #%d, { #%d; };\n" % (m + 1, m + 1, m + 1)
    return text + "  }\n}\n"


def fill_quad(name, texture, size):
    """A square quad: 0 top left, 1 top right, 2 bottom left, 3 bottom right, 4 top middle."""
    mesh = kit.FlatMesh(name, TEXTURES + texture)
    h = size / 2
    for x, y, u, v in ((-h, h, 0, 0), (h, h, 1, 0), (-h, -h, 0, 1), (h, -h, 1, 1), (0, h, 0.5, 0)):
        mesh.vertex(x, y, u, v)
    mesh.triangle(2, 0, 1)
    mesh.triangle(2, 1, 3)
    return mesh


def hud_models():
    result = [("portmanteauclock", "portmanteauclock.tqm",
               clock_tqm("portmanteauclock", "countdown_remaining.tga", "the countdown clock's face"))]
    for slot in range(5):
        dial = "wizardclock%02d" % slot
        result.append((dial, dial + ".tqm", clock_tqm(dial, "wizard_clock_empty.tga", "a portrait panel's mana dial")))
        for stem, texture, size in (("wizarddisco", "wizard_disco.tga", 64), ("wizardface", "wizard_face_life_a.tga", 44)):
            name = "%s%02d" % (stem, slot)
            result.append((name, name + ".tqm", fill_quad(name, texture, size).tqm("a portrait panel's health quad")))
    result.append((None, "wizard_mana_ring.tqm",
                   kit.plate("wizard_mana_ring", TEXTURES + "wizard_mana_ring_a.tga", 176, 176).tqm(
                       "the mana ring round a portrait panel's dial")))
    # A single-mesh model, so that the panel's scale reaches the ring itself. It has no steady
    # animation: the ring shows as modelled until it is hurt.
    ring = kit.edf("The mana ring: red for a second when the wizard is hurt.", "wizard_mana_ring.tqm",
                   [("On_Under_Attack", [kit.glow(TEXTURES + "wizard_mana_ring_hit_a.tga", (255, 255, 255))])])
    ring = ring.replace("model wizard_mana_ring.tqm\n", "mesh wizard_mana_ring.tqm wizard_mana_ring\n")
    result.append(("wizard_mana_ring", "wizard_mana_ring.edf", ring))
    result.append(("wizard_selection_rect", "wizard_selection_rect.tqm",
                   kit.plate("wizard_selection_rect", TEXTURES + "wizard_selection_a.tga", 144, 144).tqm(
                       "the frame round a selected wizard's panel")))
    result.append(("wizard_not_reciprocated", "wizard_not_reciprocated.tqm",
                   kit.plate("wizard_not_reciprocated", TEXTURES + "wizard_not_reciprocated.tga", 16, 16).tqm(
                       "the mark of an alliance not returned")))
    return result


def hud_scaffold():
    # The portmanteau's group holds the spell icon's atlas, a texture of this model set.
    return ["viewport_rect 0 0 640 480", "texture_group permanent", "texture_group " + GROUP, "texture_group portmanteau",
            "model_file " + core.MODELS, "model_file " + MODELS, "model_file models/gui/widgets.lod",
            kit.item("Backdrop", None, ["model test_backdrop", "position 320 240", "depth 10"]),
            kit.item("Cursor", "cursor")]


COUNTDOWN_ICON = ["model portmanteauclock", "depth 5", "UpdateInterval 1",
                  "TimeRemainingTextureFileName countdown_remaining.tga",
                  "TimeElapsedTextureFileName countdown_elapsed.tga"]


def countdown_items(at=(580, 420), scale=None):
    """The overlay's three countdown icons and their tooltip (also in Countdown_Test, at full size)."""
    where = ["position %d %d" % at] + (["scale %s %s 1" % (kit.num(scale), kit.num(scale))] if scale else [])
    return [kit.item("Campaign_Countdown_Timer_Icon", None, where + ["Countdown"] + COUNTDOWN_ICON),
            kit.item("SP_Countdown_Timer_Icon", None, where + ["Countdown"] + COUNTDOWN_ICON),
            kit.item("MP_Countdown_Timer_Icon", None, where + COUNTDOWN_ICON),
            kit.item("Countdown_Timer_Tooltip", "board", ["position -40 -80", "depth 2",
                                                          "font gui/fonts/caption_idle.fnt"])]


def countdown_test():
    items = countdown_items()
    # In the middle of the test screen, for the pictures.
    items.append(kit.item("Middle_Countdown_Timer_Icon", None, ["position 320 240", "Countdown"] + COUNTDOWN_ICON))
    return ("// The countdown clocks over the test backdrop, for the timer's tests.\n"
            + kit.block("dialog Countdown_Test", hud_scaffold() + items))


def portrait_items(at=(320, 240), scale=1, tooltip_at=(0, 90)):
    return [kit.item("Wizard_Icon", None, [
                "model wizardclock", "position %d %d" % at, "depth 5", "scale %s %s 1" % (kit.num(scale), kit.num(scale)),
                "Mana_Ring_Model wizard_mana_ring", "Mana_Ring_Relative_Depth -0.05",
                "Disco_Relative_Depth -0.1", "Portrait_Relative_Depth -0.2",
                "Selection_Rect_Model wizard_selection_rect", "Selection_Rect_Relative_Depth 0.6",
                "Selection_Rect_Model_Scale 1 1 1",
                "Not_Reciprocated_Model wizard_not_reciprocated", "Not_Reciprocated_Relative_Depth -0.4",
                "Not_Reciprocated_Model_Scale 1.5 1.5 1"]),
            kit.item("Wizard_Icon_Tooltip", "board", ["position %d %d" % tooltip_at, "depth 2",
                                                      "font gui/fonts/caption_idle.fnt"])]


def portrait_test():
    return ("// A wizard portrait panel over the test backdrop, for the panel's tests.\n"
            + kit.block("dialog Portrait_Test", hud_scaffold() + portrait_items()))


# ---------------------------------------------------------------------------------------------
# The inventory screen's pieces and the test dialog "Inventory_Test".
#
# - "inventory_ba.tga" (128 x 64, cells of 32) with its layout "inventory_ba.txw": the
#   "placeholder" cell the object model is made on and the icons of data/handheld.dat,
#   "apple_icon", "mana_icon", "crown_icon" and "wand_icon".
# - "inventory_object" (inventory_object.cdf): a composite of a dark plate of 36 square and its
#   link "picture", a plate of 32 square showing the atlas's placeholder cell.
# - "inventory_shelf": a shelf row's placeholder, 200 x 36, the drop place of five slots;
#   "inventory_bin" a plate of 64 square; "inventory_portrait" a character's portrait, 48 square.
# Inventory_Test: the player's shelf on the left (rows from (60, 400) down, 40 apart, slots 40
# apart), the party member's on the right from (380, 400), the bin at (320, 60) with its label,
# two party members' portraits at (320, 200) and (320, 280), and the party member's
# open and closed inventory button at (320, 440).

INVENTORY_CELL = 32
INVENTORY_ICONS = [("placeholder", (85, 85, 85)), ("apple_icon", (221, 34, 34)), ("mana_icon", (51, 153, 255)),
                   ("crown_icon", (238, 204, 51)), ("wand_icon", (153, 85, 51))]
INVENTORY_COLUMNS = 4


def inventory_atlas(x, y):
    index = (y // INVENTORY_CELL) * INVENTORY_COLUMNS + x // INVENTORY_CELL
    if index >= len(INVENTORY_ICONS):
        return (0, 0, 0, 0)
    rgb = INVENTORY_ICONS[index][1]
    cx, cy = x % INVENTORY_CELL, y % INVENTORY_CELL
    edge = cx in (0, INVENTORY_CELL - 1) or cy in (0, INVENTORY_CELL - 1)
    return (17, 17, 17, 255) if edge else rgb + (255,)


def inventory_layout():
    lines = ["TextureWelder", "{", "    Texture inventory_ba.tga", "    Size 128 64", "    Allocated", "    {"]
    for index, (name, _) in enumerate(INVENTORY_ICONS):
        x, y = INVENTORY_CELL * (index % INVENTORY_COLUMNS), INVENTORY_CELL * (index // INVENTORY_COLUMNS)
        lines.append("        %s %d %d %d %d %d" % (name, x, y, INVENTORY_CELL, INVENTORY_CELL, INVENTORY_CELL))
    lines += ["    }", "    FreeSpace", "    {", "    }", "}"]
    return "\n".join(lines) + "\n"


INVENTORY_COLOURS = {
    "inventory_object_back.tga": (34, 34, 51),
    "inventory_shelf.tga": (102, 85, 68),
    "inventory_bin.tga": (68, 102, 68),
    "inventory_portrait.tga": (170, 136, 187),
    "inventory_open.tga": (102, 204, 102),
    "inventory_closed.tga": (204, 102, 102),
}


def texture_files():
    return [("inventory.txw", inventory_layout())] + icon_texture_files() + scanner_texture_files()


def inventory_textures():
    return flat_textures(INVENTORY_COLOURS) + [("inventory_ba.tga", 128, 64, inventory_atlas)]


def inventory_object_tqm():
    back = kit.plate("inventory_object", TEXTURES + "inventory_object_back.tga", 36, 36)
    # The placeholder cell, at the atlas's top left: v runs down the image.
    u1, v1 = INVENTORY_CELL / 128.0, INVENTORY_CELL / 64.0
    picture = kit.plate("picture", TEXTURES + "inventory_ba.tga", 32, 32, uvs=(0, 0, u1, v1))
    return with_link(back, picture, "an inventory object: a dark plate and its picture, a link that shows an atlas cell")


def with_link(back, link, comment):
    """The back plate's mesh, then the link's as its child node, under one header; the link a little
    in front of the back."""
    head, back_mesh = back.tqm("").split('mesh "%s" {' % back.name, 1)
    link_mesh = link.tqm("").split('mesh "%s" {' % link.name, 1)[1].replace("translation (0,0,0)",
                                                                           "translation (0.1,0,0)")
    head = head.replace("// \n", "// %s\n" % comment)
    return head + 'mesh "%s" {' % back.name + back_mesh + 'mesh "%s" : "%s" {' % (link.name, back.name) + link_mesh


def inventory_models():
    result = [(None, "inventory_object.tqm", inventory_object_tqm()),
              ("inventory_object", "inventory_object.cdf",
               "// The inventory object's model: the plate and its \"picture\" link.\nMODEL inventory_object.tqm\n"
               "DISTANCE 1000\n")]
    for name, width, height in (("inventory_shelf", 200, 36), ("inventory_bin", 64, 64),
                                ("inventory_portrait", 48, 48)):
        result.append((name, name + ".tqm", kit.plate(name, TEXTURES + name + ".tga", width, height).tqm(
            "an inventory screen's " + name[len("inventory_"):])))
    return result


def inventory_shelf_items(prefix, x, frame_x):
    items = [kit.item("%s_Shelf_Frame_Art" % prefix, "frame", ["position %d 300" % frame_x, "Width 232",
                                                                 "Height 256", "depth 8"])]
    for row in range(6):
        y = 400 - 40 * row
        items.append(kit.item("%s_First_Inventory_Object_Shelf_%d" % (prefix, row), None, ["position %d %d" % (x, y)]))
        items.append(kit.item("%s_Shelf_Placeholder_%d" % (prefix, row), None,
                              ["model inventory_shelf", "position %d %d" % (x + 80, y), "depth 7"]))
    return items


def inventory_test():
    items = [kit.item("Next_Inventory_Object", None, ["position 40 0"])]
    items += inventory_shelf_items("Player", 60, 140) + inventory_shelf_items("Party_Member", 420, 500)
    items += [
        kit.item("Inventory_Bin", None, ["model inventory_bin", "position 320 60", "depth 7"]),
        kit.item("Bin_Label", None, ["position 320 20", "depth 2", "font gui/fonts/caption_execute.fnt",
                                     "halign centre"]),
        kit.item("Member_Portrait_1", None, ["model inventory_portrait", "position 320 200", "depth 7"]),
        kit.item("Member_Portrait_2", None, ["model inventory_portrait", "position 320 280", "depth 7"]),
        kit.item("All_Inventory_Objects", None, [
            "model inventory_object", "depth 5", "TXW_Placeholder_Texture inventory_ba.tga placeholder picture",
            "Pickup_Sound select", "Drop_Sound click", "Discard_Sound discard", "Reject_Drop_Sound reject"]),
        kit.item("Inventory_Object_Tooltip", "board", ["position 64 28", "depth 2", "font gui/fonts/caption_idle.fnt"]),
        kit.item("Drag_Operations", None, ["depth 1.5"]),
        kit.item("Party_Member_Inventory_Button", "button", [
            "position 320 440", "Texture_Override_Key core_button", "Open_Texture_FileName inventory_open.tga",
            "Closed_Texture_FileName inventory_closed.tga"]),
    ]
    return ("// The inventory screen's shelves, bin, portraits and objects, for their tests.\n"
            + kit.block("dialog Inventory_Test", hud_scaffold() + items))


# ---------------------------------------------------------------------------------------------
# Heads-up icons: the spell icons, the wizard-spotted icon, the remove-top, diplomacy and pause
# icons of "Ingame_Gui_Overlay".
#
# - "spell_icon": a plate of 40 square showing the placeholder cell of the portmanteau's spell
#   atlas "pm_spells_a.tga" (the icon moves it to the spell's own picture); "spell_highlight" a
#   ring of 48 square, bright on one side, that spins while the spell is chosen; "spellslice00" to
#   "spellslice24": the recharge shade over the icon, slice i a dark wedge over (24 - i) / 24 of
#   the square, from the top anticlockwise back from the full turn (slice 24 shows nothing).
# - "remove_top_icon" (remove_top_icon.cdf): a dark plate of 36 square with its link "hut", a
#   plate of 32 square showing the cell "spell_huton_ba" of "spells_ba.tga" (with its layout
#   spells.txw: "spell_huton_ba" a hut with its roof, "spell_hutoff_ba" without it).
# - "diplomacy_icon": two joined rings on a plate of 36 square; "wizard_spotted_icon": a plate
#   of 36 square in "wizard_spotted_face_a.tga", which the spotted wizard's portrait replaces.
# - "Pause_Icon" is core's board, in the middle of the screen.

SPELL_ICON_SIZE = 40
SLICES = 24
HUT_CELL = 32
HUT_CELLS = [("spell_huton_ba", True), ("spell_hutoff_ba", False)]


def highlight(x, y):
    """A ring that brightens towards its right side, so that its turn shows."""
    import math
    if not 12 ** 2 <= _r2(x, y) <= 15 ** 2:
        return (0, 0, 0, 0)
    bright = 0.5 + 0.5 * math.cos(math.atan2(y - 15.5, x - 15.5))
    return (255, 17 * round(8 + 7 * bright), 51, 255)


def hut_atlas(x, y):
    cell, cx, cy = x // HUT_CELL, x % HUT_CELL, y % HUT_CELL
    roof = HUT_CELLS[cell][1]
    if cx in (0, HUT_CELL - 1) or cy in (0, HUT_CELL - 1):
        return (17, 17, 17, 255)
    if 8 <= cx <= 23 and 16 <= cy <= 27:
        return (153, 102, 51, 255)
    if roof and 4 <= cy < 16 and abs(cx - 15.5) <= (cy - 4) + 1:
        return (204, 51, 34, 255)
    return (68, 85, 68, 255)


def hut_layout():
    lines = ["TextureWelder", "{", "    Texture spells_ba.tga", "    Size %d %d" % (HUT_CELL * len(HUT_CELLS), HUT_CELL),
             "    Allocated", "    {"]
    for index, (name, _) in enumerate(HUT_CELLS):
        lines.append("        %s %d 0 %d %d %d" % (name, HUT_CELL * index, HUT_CELL, HUT_CELL, HUT_CELL))
    lines += ["    }", "    FreeSpace", "    {", "    }", "}"]
    return "\n".join(lines) + "\n"


def diplomacy(x, y):
    left = 7 ** 2 <= (x - 11) ** 2 + (y - 15.5) ** 2 <= 10 ** 2
    right = 7 ** 2 <= (x - 20) ** 2 + (y - 15.5) ** 2 <= 10 ** 2
    if left:
        return (68, 153, 255, 255)
    if right:
        return (68, 221, 119, 255)
    return (34, 34, 51, 255)


def icon_textures():
    return [("spell_highlight_a.tga", 32, 32, highlight),
            ("spell_slice_a.tga", 16, 16, lambda x, y: (0, 0, 0, 170)),
            ("spells_ba.tga", HUT_CELL * len(HUT_CELLS), HUT_CELL, hut_atlas),
            ("remove_top_back_a.tga", 16, 16, lambda x, y: (34, 34, 51, 255)),
            ("diplomacy_icon_a.tga", 32, 32, diplomacy),
            ("wizard_spotted_face_a.tga", 16, 16, lambda x, y: (136, 136, 136, 255))]


def icon_texture_files():
    return [("spells.txw", hut_layout())]


def slice_mesh(i):
    """The dark wedge over (SLICES - i) / SLICES of the icon's square: a fan from its centre to
    points of its edge 15 degrees apart (the corners among them)."""
    import math
    name = "spellslice%02d" % i
    mesh = kit.FlatMesh(name, TEXTURES + "spell_slice_a.tga")
    h = SPELL_ICON_SIZE / 2
    centre = mesh.vertex(0, 0, 0.5, 0.5)
    dark = SLICES - i
    if dark == 0:
        # Nothing dark: one triangle of no size.
        mesh.triangle(centre, mesh.vertex(0, 0, 0.5, 0.5), mesh.vertex(0, 0, 0.5, 0.5))
        return mesh

    def edge(step):
        a = math.radians(360.0 * step / SLICES)
        dx, dy = math.sin(a), math.cos(a)
        k = h / max(abs(dx), abs(dy))
        return mesh.vertex(round(dx * k, 4), round(dy * k, 4), 0.5, 0.5)
    # Recharged from the top clockwise: the dark part runs on from step i to the full turn.
    points = [edge(step) for step in range(i, SLICES + 1)]
    for a, b in zip(points, points[1:]):
        mesh.triangle(centre, a, b)
    return mesh


def icon_models():
    u1, v1 = 32 / 128.0, 32 / 256.0
    result = [("spell_icon", "spell_icon.tqm",
               kit.plate("spell_icon", "gui/portmanteau/Texture32/pm_spells_a.tga", SPELL_ICON_SIZE, SPELL_ICON_SIZE,
                         uvs=(0, 0, u1, v1)).tqm("a spell icon: the spell atlas's placeholder cell")),
              ("spell_highlight", "spell_highlight.tqm",
               kit.plate("spell_highlight", TEXTURES + "spell_highlight_a.tga", 48, 48).tqm(
                   "the ring that spins round the chosen spell's icon"))]
    for i in range(SLICES + 1):
        mesh = slice_mesh(i)
        result.append((mesh.name, mesh.name + ".tqm", mesh.tqm("a spell icon's recharge shade, slice %d" % i)))
    back = kit.plate("remove_top_icon", TEXTURES + "remove_top_back_a.tga", 36, 36)
    hut = kit.plate("hut", TEXTURES + "spells_ba.tga", 32, 32, uvs=(0, 0, 0.5, 1))
    result.append((None, "remove_top_icon.tqm",
                   with_link(back, hut, "the remove-top icon: a dark plate and its \"hut\", a cell of spells_ba.tga")))
    result.append(("remove_top_icon", "remove_top_icon.cdf",
                   "// The remove-top icon's model: the plate and its \"hut\" link.\nMODEL remove_top_icon.tqm\n"
                   "DISTANCE 1000\n"))
    result.append(("diplomacy_icon", "diplomacy_icon.tqm",
                   kit.plate("diplomacy_icon", TEXTURES + "diplomacy_icon_a.tga", 36, 36).tqm(
                       "the diplomacy set-up icon: two joined rings")))
    result.append(("wizard_spotted_icon", "wizard_spotted_icon.tqm",
                   kit.plate("wizard_spotted_icon", TEXTURES + "wizard_spotted_face_a.tga", 36, 36).tqm(
                       "a spotted wizard's icon: a face that the wizard's portrait replaces")))
    return result


def icon_items():
    tooltip = ["depth 2", "font gui/fonts/caption_idle.fnt"]
    return [kit.item("Spell_Icon", None, [
                "model spell_icon", "depth 5", "scale 1 1 1",
                "TXW_Placeholder_Texture pm_spells_a.tga placeholder", "Grad_Model spell_highlight",
                "Grad_Relative_Depth -0.1", "Slices_Model_Root spellslice", "Slices_Relative_Depth -0.2"]),
            kit.item("Spell_Icon_Tooltip", "board", ["position 0 56"] + tooltip),
            kit.item("Wizard_Spotted_Icon", None, ["model wizard_spotted_icon", "depth 5",
                                                   "Texture_Override_Key wizard_spotted_face"]),
            kit.item("Wizard_Spotted_Icon_Tooltip", "board", ["position -80 10"] + tooltip),
            kit.item("Remove_Top_Icon", None, ["model remove_top_icon", "position 600 30", "depth 5"]),
            kit.item("Remove_Top_Icon_Tooltip", "board", ["position -130 56"] + tooltip),
            kit.item("Diplomacy_Setup_Icon", None, ["model diplomacy_icon", "position 556 30", "depth 5"]),
            kit.item("Pause_Icon", "board", ["position 320 260", "depth 3"])] + conversation.icon_items(tooltip)


# ---------------------------------------------------------------------------------------------
# The scanner map, the league table and the creature count icon of "Ingame_Gui_Overlay".
#
# - "Scanner_Map" at (460, 410): a disc of radius 50 ("scanner_map.mtd": the green map picture
#   and, on its second stage, the fog of war) in a gold ring of 56; dots of 4, crosses of 6,
#   flashing 0.25 s of every 0.5 s for 5 s after a hit; a compass arrow on an orbit of 53, a
#   view indicator frame, places of power (a yellow diamond, "scanner_pop.mtd") and portals (a
#   cyan ring pulsing 1 s of every 2 s).
# - "League_Table": the names from (70, 470) down, on a dark plate of 1 x 1 stretched round them,
#   rows at most 250 wide (the longest wizard class with the computer suffix and a value of five
#   digits), 10 between a name and its value, a border of 6; names cut end "...".
# - "Creature_Count_Icon" at (600, 80): core's board; its tooltip below it.

def scanner_league_count_items():
    scanner = ["position 460 410", "depth 4",
               "Map_Texture " + TEXTURES + "scanner_map.mtd", "Map_Radius 50",
               "Border_Texture scanner_ring_a.tga", "Border_Radius 56",
               "Dot_Size 4", "Cross_Radius 6",
               "POP_Radius 4", "POP_Texture " + TEXTURES + "scanner_pop.mtd",
               "EEP_Radius 5", "EEP_Texture scanner_portal_a.tga",
               "Map_Brightness 1",
               "View_Indicator_Texture scanner_view_a.tga", "View_Indicator_Scale 1",
               "View_Indicator_Bearing_Correction 0",
               "FoW_Radius 50", "FoW_Edge_Count 24",
               "Compass_Orbit_Radius 53", "Compass_Texture scanner_compass_a.tga", "Compass_Radius 5",
               "Flash_On_Time 0.25", "Flash_Cycle_Time 0.5",
               "EEP_On_Time 1", "EEP_Cycle_Time 2",
               "Under_Attack_Expiry_Time 5"]
    league = ["BackgroundItemTag League_Table_Background", "NamesTextItemTag League_Table_Names",
              "ScoresTextItemTag League_Table_Scores", "WidthBorder 6", "TableMaxWidth 250",
              "NameToScoreGap 10", "TruncatedNameEnd IDS_TRUNCATED_NAME_END", "UpdateInterval 1"]
    font = "font gui/fonts/caption_idle.fnt"
    return [kit.item("Scanner_Map", None, scanner),
            kit.item("League_Table", None, league),
            kit.item("League_Table_Background", None, ["model league_table_back", "position 70 470", "depth 3",
                                                       "SafeMeshAlpha 0.75"]),
            kit.item("League_Table_Names", None, ["position 70 470", "depth 2", font, "halign left", "not_solid"]),
            kit.item("League_Table_Scores", None, ["position 250 470", "depth 2", font, "halign right",
                                                   "not_solid"]),
            kit.item("Creature_Count_Icon", "board", ["position 600 80", "depth 2", font]),
            kit.item("Creature_Count_Icon_Tooltip", "board", ["position 560 50", "depth 1", font])]


# ---------------------------------------------------------------------------------------------
# The messages of "Ingame_Gui_Overlay".
#
# - "Messages": the lines from (170, 370) downward, under the countdown clocks, in the idle caption
#   font, 220 wide (clear of the scanner map), at most 5 lines, each for 10 s, checked every
#   second, on the league table's dark plate with a border of 6; its chat line ("Overlay_Chat_Prompt" and the edit box
#   "Overlay_Chat_Edit_Box" of the text "Overlay_Chat_Edit_Text", as wide as the lines) opens
#   under the lines.

def message_items():
    font = "font gui/fonts/caption_idle.fnt"
    return [kit.item("Messages", None, ["MessageDisplayItemTag Overlay_Messages_Text",
                                        "MessageDisplayBackgroundItemTag Overlay_Messages_Back",
                                        "ChatPromptItemTag Overlay_Chat_Prompt",
                                        "ChatEditBoxItemTag Overlay_Chat_Edit_Box"]),
            kit.item("Overlay_Messages_Text", None, ["position 170 370", "depth 2.5", font, "halign left",
                                                     "not_solid", "Width 220", "MaxLines 5", "MessageDuration 10",
                                                     "UpdateInterval 1", "WidthBorder 6"]),
            kit.item("Overlay_Messages_Back", None, ["model league_table_back", "position 320 340", "depth 4",
                                                     "SafeMeshAlpha 0.75"]),
            kit.item("Overlay_Chat_Prompt", None, ["position 170 370", "depth 2.5", font, "halign left",
                                                   "not_solid"]),
            kit.item("Overlay_Chat_Edit_Box", None, ["TextItemTag Overlay_Chat_Edit_Text", "Key_Stroke_Sound click",
                                                     "Enter_Text_Sound select"]),
            kit.item("Overlay_Chat_Edit_Text", None, ["position 170 370", "depth 2.5", font, "halign left",
                                                      "Width 220", "Height 20"])]


def _scanner_disc(x, y):
    """The map picture: a round field of grass with a darker grid every 8 texels, a track across."""
    if _r2(x * 0.5, y * 0.5) > 16 ** 2:
        return (0, 0, 0, 0)
    if x % 8 == 0 or y % 8 == 0:
        return (34, 102, 34, 255)
    if abs(x - y) <= 1:
        return (136, 119, 68, 255)
    return (51, 136, 51, 255)


def _scanner_ring(x, y):
    r2 = _r2(x * 0.5, y * 0.5)
    return (221, 187, 68, 255) if 13.4 ** 2 <= r2 <= 16 ** 2 else (0, 0, 0, 0)


def _scanner_compass(x, y):
    """An arrow pointing up."""
    return (255, 255, 255, 255) if y >= 4 and abs(x - 15.5) <= (y - 4) * 0.5 + 0.5 else (0, 0, 0, 0)


def _scanner_view(x, y):
    edge = x in (0, 1, 30, 31) or y in (0, 1, 30, 31)
    return (255, 255, 255, 255) if edge else (0, 0, 0, 0)


def _scanner_pop(x, y):
    return (255, 221, 0, 255) if abs(x - 15.5) + abs(y - 15.5) <= 14 else (0, 0, 0, 0)


def _scanner_portal(x, y):
    return (68, 221, 255, 255) if 9 ** 2 <= _r2(x, y) <= 15 ** 2 else (0, 0, 0, 0)


def scanner_textures():
    return [("scanner_disc_a.tga", 64, 64, _scanner_disc), ("scanner_ring_a.tga", 64, 64, _scanner_ring),
            ("scanner_compass_a.tga", 32, 32, _scanner_compass), ("scanner_view_a.tga", 32, 32, _scanner_view),
            ("scanner_pop_a.tga", 32, 32, _scanner_pop), ("scanner_portal_a.tga", 32, 32, _scanner_portal),
            ("scanner_fog_a.tga", 16, 16, lambda x, y: (255, 255, 255, 255)),
            ("league_table_back.tga", 16, 16, lambda x, y: (17, 17, 34, 255))]


def _mtd(comment, first):
    return ("// %s\nglobaltexturecompatible false\n\nmultitexture\n{\n    quality 1\n"
            "    stage\n    {\n        texture %s\n        colourop modulate\n    }\n"
            "    stage\n    {\n        texture scanner_fog_a.tga\n        colourop modulate\n"
            "        colourarg2 current\n        alphaop selectarg2\n        alphaarg2 current\n    }\n}\n"
            % (comment, first))


def scanner_texture_files():
    return [("scanner_map.mtd", _mtd("The scanner's map picture, the fog of war on its second stage.",
                                     "scanner_disc_a.tga")),
            ("scanner_pop.mtd", _mtd("A place of power on the scanner, under the fog of war.", "scanner_pop_a.tga"))]


def league_models():
    return [("league_table_back", "league_table_back.tqm",
             kit.plate("league_table_back", TEXTURES + "league_table_back.tga", 1, 1).tqm(
                 "the league table's plate, stretched round its text"))]

# Wizard icons and inventory object icons of "Ingame_Gui_Overlay".
#
# - "Wizard_Icon": the player's own portrait panel (dial "wizardclock", ring, selection rectangle,
#   not-reciprocated mark) at the bottom left (70, 130), at 0.6; its tooltip to the right.
# - "Party_Member_Wizard_Icon_Bank": the other wizards' icons, "Row0" of 3 slots from (60, 420),
#   70 apart, at 0.4; "Ally_Wizard_Icon_Bank" scales allies to 0.35 (no "SafeMeshAlpha": 0.5).
# - "Party_Member_Inventory_Resource_Bank0": a party member's inventory, 6 slots from (60, 370);
#   "Party_Member_Inventory_Button" where an allied icon's inventory button stands.
# - "inventory_object_icon": the model of every kind of data/handheld.dat, "inventory_object",
#   whose link "picture" shows the kind's cell of "inventory_ba.tga"; the icons glide at 110
#   units a second, in 0.5 s at least; a refused use sounds "warning".
#   "Inventory_Object_Icon_Numbering" the count at the icon's right,
#   "Inventory_Object_Icon_Tooltip" the kind's name above it.
# - The cursor models "apple_cursor", "mana_cursor", "crown_cursor" and "wand_cursor": plates of
#   32 showing the kind's atlas cell; textures "ally_inventory_open_a.tga" and
#   "ally_inventory_closed_a.tga". The panels wear the classes' faces of the quick battle's art.

WIZARD_ICON_COLOURS = {
    "ally_inventory_open_a.tga": (102, 204, 102),
    "ally_inventory_closed_a.tga": (204, 102, 102),
}

CURSOR_CELLS = [("apple_cursor", "apple_icon"), ("mana_cursor", "mana_icon"), ("crown_cursor", "crown_icon"),
                ("wand_cursor", "wand_icon")]


def wizard_icon_textures():
    return flat_textures(WIZARD_ICON_COLOURS)


def wizard_icon_models():
    cells = [name for name, _ in INVENTORY_ICONS]
    result = []
    for name, cell in CURSOR_CELLS:
        index = cells.index(cell)
        col, row = index % INVENTORY_COLUMNS, index // INVENTORY_COLUMNS
        uvs = (col / 4.0, row / 2.0, (col + 1) / 4.0, (row + 1) / 2.0)
        result.append((name, name + ".tqm", kit.plate(name, TEXTURES + "inventory_ba.tga", 32, 32, uvs=uvs).tqm(
            "the cursor of an inventory object taken from its icon: " + cell)))
    return result


def wizard_icon_items():
    tooltip = ["depth 2", "font gui/fonts/caption_idle.fnt"]
    items = portrait_items((70, 130), 0.6, (60, 30))
    items.append(kit.item("Ally_Wizard_Icon_Bank", None, ["scale 0.35 0.35 1"]))
    items += bank("Party_Member_Wizard_Icon_Bank", (70, 0), "Row", [((60, 420), 3)], ["scale 0.4 0.4 1"])
    items += bank("Party_Member_Inventory_Resource_Bank0", (40, 0), "Party_Member_Inventory_Row", [((60, 370), 6)])
    items += [
        kit.item("Party_Member_Inventory_Button", None, ["position 24 -24", "depth 4"]),
        kit.item("inventory_object_icon", None, [
            "model inventory_object", "depth 5", "TXW_Placeholder_Texture inventory_ba.tga placeholder picture",
            "Min_Flit_Time 0.5", "Max_Flit_Speed 110", "cannot_use_sound warning"]),
        kit.item("Inventory_Object_Icon_Numbering", None, ["position 10 6", "depth -0.5",
                                                           "font gui/fonts/caption_execute.fnt", "halign centre"]),
        kit.item("Inventory_Object_Icon_Tooltip", "board", ["position 0 40"] + tooltip),
    ]
    return items
