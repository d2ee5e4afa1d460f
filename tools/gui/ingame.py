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
  - "Player_Alert_Resource_Bank": the wizard-spotted icons of the ten alert slots, two columns of 5
    on the right from (600, 400) and (556, 400), 44 pixels apart; alerts expire after 7 s.
- "Bank_Test": a resource bank for the banks' tests, on Widget_Test's flat backdrop: "Bank" with two
  rows, "Row0" of 3 slots from (100, 200) and "Row1" of 2 from (100, 150), 10 pixels apart; "Entry"
  is the orange caption text that the tests stand on the slots.
"""

from gui import core, kit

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
    lines = (bank("Inventory_Resource_Bank", (44, 0), "Inventory_Row", [((40, 30), 12)])
             + bank("Conversation_Resource_Bank", (0, -48), "Conversation_Row", [((30, 400), 4)])
             + bank("Player_Alert_Resource_Bank", (0, -44), "Player_Alert_Row", [((600, 400), 5), ((556, 400), 5)],
                    ["Expiry_Time 7.0"]))
    scaffold = ["viewport_rect 0 0 640 480", "texture_group " + GROUP, "model_file " + MODELS,
                kit.item("Cursor", None, ["depth 1"])]
    return ("// The heads-up overlay over the battle: the battle cursor's depth and its resource banks.\n"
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
    return "\n".join([overlay(), bank_test()])


def widget_test():
    return None, []


def textures():
    return [("ingame_%s_a.tga" % name, 32, 32, outlined(shape, rgb)) for name, shape, rgb in CURSOR_MODELS]


def models():
    result = []
    for name, _, _ in CURSOR_MODELS:
        # The arrow's tip is the pointer; the other shapes are centred on it.
        origin = (0, 1) if name == "mainmenucursor" else (0.5, 0.5)
        mesh = kit.plate(name, TEXTURES + "ingame_%s_a.tga" % name, 32, 32, origin=origin)
        result.append((name, name + ".tqm", mesh.tqm("the battle cursor's model " + name)))
    return result


def fonts(demo):
    return []
