#!/usr/bin/env python3
"""Makes the portmanteau screen's demo content (run from anywhere; standard library only).

    tools/make-portmanteau-art.py [--out FOLDER]   writes the content into FOLDER, by default demo/
    tools/make-portmanteau-art.py --entities       prints the entitywriter arguments of its model set

Under the game root it writes:
- data/dialog_portmanteau.dat, the dialog "Portmanteau", which data/Dialog.dat includes;
- gui/portmanteau/Texture32/: the ring textures "pmtall_a.tga" (gold, within the mana) and
  "pmrtal_a.tga" (red, over it); the spell pictures' atlas "pm_spells_a.tga" (128 x 256, cells of
  32) with its layout pm_spells.txw: the "placeholder" the spell model is made on, the empty
  talismans' "law_default", "chaos_default" and "neutral_default", and one picture named after
  each spell of data/spells.dat, whose "TextureName" names it (its alignment's colour and two white
  letters of its name, such as "SG" for summon_goblin); one texture per ingredient of
  data/ingredients.dat, "pm_ing_<name>.tga", named by its "portmanteautexture"; the plates of the
  models below;
- models/gui/portmanteau/: "pm_talisman", a disc of radius 22; "pm_mana_ring", a composite of 25
  wedges between radius 22 and 28, links "segment00" (from the top) to "segment24" clockwise;
  "pm_spell", a disc of radius 14 showing the atlas's placeholder cell; "pm_pouch", the
  ingredients' rounded plate of 32; the banks' and shelf rows' placeholders, the previews'
  backgrounds and the screen's backdrop; and the screen's own: "pm_toggle", a bank toggle's plate
  of 44 (with the law, chaos and neutral textures of its three looks), "pm_knob", the alignment
  slider's knob, a disc of radius 8, "pm_character_button", the character button's plate of 40
  showing "pm_character_preview.tga" until the portrait replaces it (its caption beside it shows
  the button's focus and press), and the shadow, the top strip
  and the clock's disc. tools/make-entities.sh packs them into
  models/gui/portmanteau.mesh_set_low.bin, the model set of models/gui/portmanteau.lod.

Flat colours are multiples of 17 in each channel, which 32-bit and 4-bit-a-channel textures keep
exactly, or for textures without alpha ones that R5G6B5 keeps, so that tests read them back. Running this again gives the same bytes.
"""

import argparse
import math
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.normpath(os.path.join(TOOLS, "..", "demo"))
sys.path.insert(0, TOOLS)

from gui import kit  # noqa: E402

FAMILY = "portmanteau"
TEXTURES = "gui/portmanteau/Texture32/"
MODELS = "models/gui/portmanteau/"

WITHIN_LIMIT = (255, 204, 0)
OVER_LIMIT = (221, 17, 17)
# Plates without alpha, in colours that R5G6B5 keeps.
TALISMAN = (99, 97, 132)
POUCH = (165, 97, 33)
BANK_PLACEHOLDER = (66, 48, 33)
SHELF_PLACEHOLDER = (99, 81, 66)
PREVIEW_BACK = (33, 32, 66)
BACKDROP = (33, 81, 132)

# The atlas: 4 cells across, 8 down.
CELL = 32
ATLAS_COLUMNS, ATLAS_ROWS = 4, 8
PLACEHOLDER_COLOUR = (255, 0, 255)
DEFAULT_COLOURS = {"law_default": (204, 204, 255), "chaos_default": (255, 204, 204),
                   "neutral_default": (204, 255, 204)}

# The ingredients' textures have no alpha and may load in 16 bits (R5G6B5): colours it keeps.
INGREDIENT_COLOURS = {"toadstool": (198, 32, 66), "mandrake": (132, 97, 33), "moonpetal": (231, 227, 255),
                      "emberroot": (255, 130, 0), "frostmoss": (99, 195, 231), "ravenfeather": (33, 32, 66)}

TALISMAN_RADIUS = 22
RING_OUTER = 28
SPELL_RADIUS = 14
SEGMENTS = 25


def spells():
    """(name, alignment) of each spell of data/spells.dat, in file order."""
    result = []
    name = None
    with open(os.path.join(DEMO, "data", "spells.dat"), encoding="latin-1") as f:
        for line in f:
            words = line.split()
            if len(words) >= 2 and words[0] == "Name":
                name = words[1]
            elif len(words) >= 2 and words[0] == "Alignment" and name:
                result.append((name, words[1]))
                name = None
    return result


def spell_colour(k, alignment):
    """Blues for law, reds for chaos, greens for neutral; k counts the spells of the alignment."""
    shade = 17 * k
    if alignment == "law":
        return (shade, 68 + shade, 255)
    if alignment == "chaos":
        return (255, shade, 34 + shade)
    return (shade, 255, 119)


def atlas_cells():
    """(picture name, colour) in cell order, left to right and top to bottom."""
    cells = [("placeholder", PLACEHOLDER_COLOUR)] + list(DEFAULT_COLOURS.items())
    counts = {}
    for name, alignment in spells():
        k = counts.get(alignment, 0)
        counts[alignment] = k + 1
        cells.append((name, spell_colour(k, alignment)))
    if len(cells) > ATLAS_COLUMNS * ATLAS_ROWS:
        sys.exit("make-portmanteau-art.py: the atlas holds %d pictures, not %d" % (ATLAS_COLUMNS * ATLAS_ROWS,
                                                                                 len(cells)))
    return cells


# Letters of three by five texels, drawn twice as large: the two that name a spell on its picture
# (the first letters of its name's first two words, or of its one word), in the lower part of the
# picture, whose middle keeps the alignment's colour.
LETTERS = {
    "A": ("010", "101", "111", "101", "101"), "B": ("110", "101", "110", "101", "110"),
    "C": ("011", "100", "100", "100", "011"), "D": ("110", "101", "101", "101", "110"),
    "E": ("111", "100", "110", "100", "111"), "F": ("111", "100", "110", "100", "100"),
    "G": ("011", "100", "101", "101", "011"), "H": ("101", "101", "111", "101", "101"),
    "I": ("111", "010", "010", "010", "111"), "J": ("001", "001", "001", "101", "010"),
    "K": ("101", "101", "110", "101", "101"), "L": ("100", "100", "100", "100", "111"),
    "M": ("101", "111", "111", "101", "101"), "N": ("110", "101", "101", "101", "101"),
    "O": ("010", "101", "101", "101", "010"), "P": ("110", "101", "110", "100", "100"),
    "Q": ("010", "101", "101", "110", "011"), "R": ("110", "101", "110", "101", "101"),
    "S": ("011", "100", "010", "001", "110"), "T": ("111", "010", "010", "010", "010"),
    "U": ("101", "101", "101", "101", "111"), "V": ("101", "101", "101", "101", "010"),
    "W": ("101", "101", "111", "111", "101"), "X": ("101", "101", "010", "101", "101"),
    "Y": ("101", "101", "010", "010", "010"), "Z": ("111", "001", "010", "100", "111"),
}
LETTER_SCALE = 2


def initials(name):
    words = [w for w in name.split("_") if w]
    if len(words) >= 2:
        return (words[0][0] + words[1][0]).upper()
    return name[:2].upper()


def letter_mask(text):
    """The texels of the text across the lower part of a cell: a set of (x, y), and the set of the
    outline round it."""
    width = LETTER_SCALE * (3 * len(text) + (len(text) - 1))
    height = LETTER_SCALE * 5
    x0, y0 = (CELL - width) // 2, CELL - 3 - height
    ink = set()
    for i, letter in enumerate(text):
        for row, bits in enumerate(LETTERS.get(letter, ("000",) * 5)):
            for column, bit in enumerate(bits):
                if bit == "1":
                    for dy in range(LETTER_SCALE):
                        for dx in range(LETTER_SCALE):
                            ink.add((x0 + LETTER_SCALE * (4 * i + column) + dx, y0 + LETTER_SCALE * row + dy))
    outline = {(x + dx, y + dy) for x, y in ink for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - ink
    return ink, outline


def atlas_image():
    cells = atlas_cells()
    width, height = CELL * ATLAS_COLUMNS, CELL * ATLAS_ROWS
    spell_names = {name for name, _ in spells()}
    masks = [letter_mask(initials(name)) if name in spell_names else (set(), set()) for name, _ in cells]

    def colour(x, y):
        index = (y // CELL) * ATLAS_COLUMNS + x // CELL
        if index >= len(cells):
            return (0, 0, 0, 0)
        rgb = cells[index][1]
        cx, cy = x % CELL, y % CELL
        # A dark rim two texels wide around each picture, so that neighbours never bleed in.
        if min(cx, cy, CELL - 1 - cx, CELL - 1 - cy) < 2:
            rgb = tuple(c // 2 // 17 * 17 for c in rgb)
        ink, outline = masks[index]
        if (cx, cy) in ink:
            rgb = (255, 255, 255)
        elif (cx, cy) in outline:
            rgb = (17, 17, 17)
        return rgb + (255,)
    return width, height, kit.image(width, height, colour)


def atlas_layout():
    lines = ["TextureWelder", "{", "    Texture pm_spells_a.tga",
             "    Size %d %d" % (CELL * ATLAS_COLUMNS, CELL * ATLAS_ROWS), "    Allocated", "    {"]
    for index, (name, _) in enumerate(atlas_cells()):
        x, y = CELL * (index % ATLAS_COLUMNS), CELL * (index // ATLAS_COLUMNS)
        lines.append("        %s %d %d %d %d %d" % (name, x, y, CELL, CELL, CELL))
    lines += ["    }", "    FreeSpace", "    {", "    }", "}"]
    return "\n".join(lines) + "\n"


def ingredients():
    names = []
    with open(os.path.join(DEMO, "data", "ingredients.dat"), encoding="latin-1") as f:
        for line in f:
            words = line.split()
            if len(words) == 2 and words[0] == "name":
                names.append(words[1])
    return names


def flat(rgb):
    return lambda x, y: rgb + (255,)


def textures():
    """(file name, width, height, pixels)."""
    made = [
        ("pmtall_a.tga", 16, 16, kit.image(16, 16, flat(WITHIN_LIMIT))),
        ("pmrtal_a.tga", 16, 16, kit.image(16, 16, flat(OVER_LIMIT))),
        ("pm_talisman.tga", 16, 16, kit.image(16, 16, flat(TALISMAN))),
        ("pm_pouch.tga", 16, 16, kit.image(16, 16, flat(POUCH))),
        ("pm_bank_placeholder.tga", 16, 16, kit.image(16, 16, flat(BANK_PLACEHOLDER))),
        ("pm_shelf_placeholder.tga", 16, 16, kit.image(16, 16, flat(SHELF_PLACEHOLDER))),
        ("pm_preview_back.tga", 16, 16, kit.image(16, 16, flat(PREVIEW_BACK))),
        ("pm_backdrop.tga", 16, 16, kit.image(16, 16, flat(BACKDROP))),
    ]
    made.append(("pm_spells_a.tga",) + atlas_image())
    for name in ingredients():
        rgb = INGREDIENT_COLOURS.get(name, (170, 170, 170))
        made.append(("pm_ing_%s.tga" % name, 16, 16, kit.image(16, 16, flat(rgb))))
    return made + screen_textures()


def disc(name, texture, radius, uv_box=(0, 0, 1, 1), sides=24):
    """A disc of the radius about the origin; its texture coordinates span the box's inner 90%."""
    mesh = kit.FlatMesh(name, texture)
    u0, v0, u1, v1 = uv_box
    cu, cv = (u0 + u1) / 2, (v0 + v1) / 2
    hu, hv = 0.45 * (u1 - u0), 0.45 * (v1 - v0)
    centre = mesh.vertex(0, 0, cu, cv)
    rim = []
    for k in range(sides):
        a = 2 * math.pi * k / sides
        rim.append(mesh.vertex(radius * math.cos(a), radius * math.sin(a), cu + hu * math.cos(a),
                               cv - hv * math.sin(a)))
    for k in range(sides):
        mesh.triangle(centre, rim[k], rim[(k + 1) % sides])
    return mesh


def wedge(name, texture, inner, outer, start, end, steps=3):
    """The ring between the radii from angle start to end (degrees, clockwise from the top)."""
    mesh = kit.FlatMesh(name, texture)
    points = []
    for k in range(steps + 1):
        a = math.radians(90 - (start + (end - start) * k / steps))
        points.append((mesh.vertex(inner * math.cos(a), inner * math.sin(a), 0.25, 0.5),
                       mesh.vertex(outer * math.cos(a), outer * math.sin(a), 0.75, 0.5)))
    for (a_in, a_out), (b_in, b_out) in zip(points, points[1:]):
        mesh.quad(a_in, a_out, b_out, b_in)
    return mesh


def mana_ring_tqm():
    """The 25 wedges, each a top-level mesh and so a link of the composite, with a gap of a degree."""
    step = 360 / SEGMENTS
    texts = [wedge("segment%02d" % k, TEXTURES + "pmtall_a.tga", TALISMAN_RADIUS, RING_OUTER, k * step + 0.5,
                   (k + 1) * step - 0.5).tqm("a wedge of the mana ring") for k in range(SEGMENTS)]
    first = texts[0]
    meshes = [t[t.index('mesh "'):] for t in texts[1:]]
    return first + "".join(meshes)


def models():
    """(model name, file name, text); a mesh file of a composite has no model of its own (None)."""
    atlas_w, atlas_h = CELL * ATLAS_COLUMNS, CELL * ATLAS_ROWS
    placeholder_box = (0, 0, CELL / atlas_w, CELL / atlas_h)
    made = [
        ("pm_talisman", "pm_talisman.tqm",
         disc("pm_talisman", TEXTURES + "pm_talisman.tga", TALISMAN_RADIUS).tqm("a talisman: a disc of radius 22")),
        ("pm_spell", "pm_spell.tqm",
         disc("pm_spell", TEXTURES + "pm_spells_a.tga", SPELL_RADIUS, placeholder_box).tqm(
             "a talisman's spell picture: a disc of radius 14 on the atlas's placeholder cell")),
        ("pm_pouch", "pm_pouch.tqm",
         kit.plate("pm_pouch", TEXTURES + "pm_pouch.tga", 32, 32).tqm("an ingredient's plate, 32 square")),
        ("pm_bank_placeholder", "pm_bank_placeholder.tqm",
         kit.plate("pm_bank_placeholder", TEXTURES + "pm_bank_placeholder.tga", 372, 64).tqm(
             "the plate behind a bank's six places")),
        ("pm_shelf_placeholder", "pm_shelf_placeholder.tqm",
         kit.plate("pm_shelf_placeholder", TEXTURES + "pm_shelf_placeholder.tga", 272, 42).tqm(
             "the plate behind a shelf row's six slots")),
        ("pm_preview_back", "pm_preview_back.tqm",
         kit.plate("pm_preview_back", TEXTURES + "pm_preview_back.tga", 68, 68).tqm("a preview's background")),
        ("pm_backdrop", "pm_backdrop.tqm",
         kit.plate("pm_backdrop", TEXTURES + "pm_backdrop.tga", 640, 480).tqm("the portmanteau's backdrop")),
        (None, "pm_mana_ring.tqm", mana_ring_tqm()),
        ("pm_mana_ring", "pm_mana_ring.cdf",
         "// The mana ring: a composite of 25 wedges, links segment00 to segment24.\n"
         "MODEL pm_mana_ring.tqm\nDISTANCE 1000\n"),
    ]
    return made + screen_models()


# The dialog's layout: banks are rows of six places 60 apart, the left bank (0) on top; the shelf's
# rows of six slots 44 apart below them, row 0 at the bottom; the previews in a column on the right.
BANK_ROWS = {"Left": 400, "Centre": 320, "Right": 240}
BANK_X = 60
SHELF_ROWS = [50, 100, 150]
SHELF_X = 60
PREVIEWS = [("Ingredient_Preview", 400), ("Chaos_Preview", 310), ("Neutral_Preview", 220), ("Law_Preview", 130)]
PREVIEW_X = 540


def chat_items():
    """The multiplayer form's chat: "Messages" above the proceed button, the chat line under the
    alignment slider; the other forms leave it out. The same items as the lobby's (gui/multiplayer.py)."""
    small = "gui/fonts/caption_idle.fnt"

    def text(tag, x, y, extra=()):
        return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + small, "halign left"]
                        + list(extra))

    return [
        kit.item("Messages", None, ["MessageDisplayItemTag Messages_Text", "ChatPromptItemTag Chat_Prompt",
                                    "ChatEditBoxItemTag Chat_Edit_Box"]),
        # Three lines between the law preview and the proceed button: a line wraps to two of them.
        text("Messages_Text", 484, 94, ["Width 150", "MaxLines 3", "MessageDuration 30", "UpdateInterval 1",
                                        "WidthBorder 4"]),
        # The display places the line under its text; without a frame, whose gutters would set the
        # typed text below the prompt, as the lobby's line.
        text("Chat_Prompt", 316, 18),
        kit.item("Chat_Edit_Box", None, ["TextItemTag Chat_Edit_Text", "Key_Stroke_Sound click",
                                         "Enter_Text_Sound select"]),
        text("Chat_Edit_Text", 410, 14, ["Width 140", "Height 18"]),
    ]


def dialog():
    item = kit.item
    lines = ["viewport_rect 0 0 640 480", "texture_group permanent", "texture_group portmanteau",
             "texture_group InGame", "texture_group QuickBattle",
             "model_file models/gui/core.lod", "model_file models/gui/widgets.lod",
             "model_file models/gui/portmanteau.lod", "model_file models/gui/cursors.lod",
             item("Cursor", "cursor"),
             item("Back_Art", None, ["model pm_backdrop", "position 320 240", "depth 10"]),
             item("Drag_Operations", None, ["depth 1.5"]),
             item("All_Ingredients", None, ["model pm_pouch", "depth 5", "Pickup_Sound pm_pickup",
                                            "Drop_Sound pm_drop"]),
             item("All_Talismans", None, [
                 "model pm_talisman", "Mana_Ring_Model pm_mana_ring", "Spell_Model pm_spell",
                 "Mana_Ring_Relative_Depth -0.1", "Spell_Relative_Depth -0.2", "Spell_Radius %d" % SPELL_RADIUS,
                 "TXW_Placeholder_Texture pm_spells_a.tga placeholder", "TXW_Default_Law_Index law_default",
                 "TXW_Default_Chaos_Index chaos_default", "TXW_Default_Neutral_Index neutral_default",
                 "Pickup_Sound pm_pickup", "Drop_Sound pm_drop"]),
             item("Talisman_Tooltip", "board", ["position 150 0", "depth 1.8"]),
             item("Ingredient_Tooltip", "board", ["position 150 40", "depth 1.8"]),
             item("Next_Talisman", None, ["position 60 0"])]
    for bank, y in BANK_ROWS.items():
        lines.append(item("First_Talisman_%s_Bank" % bank, None, ["position %d %d" % (BANK_X, y), "depth 5"]))
        lines.append(item("Placeholder_%s_Bank" % bank, None, [
            "model pm_bank_placeholder", "position %d %d" % (BANK_X + 150, y), "depth 8"]))
    lines.append(item("Next_Ingredient", None, ["position 44 0"]))
    for row, y in enumerate(SHELF_ROWS):
        lines.append(item("First_Ingredient_Shelf_%d" % row, None, ["position %d %d" % (SHELF_X, y)]))
        lines.append(item("Shelf_Placeholder_%d" % row, None, [
            "model pm_shelf_placeholder", "position %d %d" % (SHELF_X + 110, y), "depth 8"]))
    for tag, y in PREVIEWS:
        lines.append(item(tag, None, ["position %d %d" % (PREVIEW_X, y), "depth 5"]))
        lines.append(item(tag + "_Background", None, [
            "model pm_preview_back", "position %d %d" % (PREVIEW_X, y), "depth 8"]))
    lines += screen_items()
    lines += chat_items()
    return ("// The portmanteau: three banks of talismans, the ingredient shelf and the spell previews.\n"
            "// Made by tools/make-portmanteau-art.py: edit it and run it again.\n"
            + kit.block("dialog Portmanteau", lines))



# The screen around the pieces: its buttons, the bank toggles, the alignment slider, the countdown
# and the front, back, shadow and clock art. Buttons use the core's "button" and "caption"
# prototypes; the countdown is the in-game family's clock, scaled down, in its textures.
# Normal looks in colours that R5G6B5 keeps, so that tests read them back.
TOGGLE_COLOURS = {"law": (33, 97, 198), "chaos": (198, 32, 33), "neutral": (33, 162, 66)}
KNOB = (255, 221, 0)
SHADOW = (17, 34, 68)
FRONT = (102, 68, 34)
CLOCK_BACK = (51, 34, 17)
CHARACTER_PREVIEW = (136, 136, 136)
TOGGLE_SIZE = 44
KNOB_RADIUS = 8
CHARACTER_SIZE = 40

# The triangle's box, right of the shelf and left of the previews: top-left and bottom-right.
SLIDER_BOX = (330, 170, 490, 40)
TOGGLE_X = 440
CLOCK_AT = (606, 448)
CLOCK_SCALE = 0.45


def toggle_state_colour(rgb, state):
    """The toggle's look per state: as it is, lighter under the pointer, darker pressed."""
    if state == "over":
        return tuple(min(255, c + 51) for c in rgb)
    if state == "pressed":
        return tuple(c // 2 // 17 * 17 for c in rgb)
    return rgb


def screen_textures():
    made = [("pm_knob.tga", 16, 16, kit.image(16, 16, flat(KNOB))),
            ("pm_shadow.tga", 16, 16, kit.image(16, 16, flat(SHADOW))),
            ("pm_front.tga", 16, 16, kit.image(16, 16, flat(FRONT))),
            ("pm_clock_back.tga", 16, 16, kit.image(16, 16, flat(CLOCK_BACK))),
            ("pm_character_preview.tga", 16, 16, kit.image(16, 16, flat(CHARACTER_PREVIEW)))]
    for alignment, rgb in TOGGLE_COLOURS.items():
        for state in ("normal", "over", "pressed"):
            made.append(("pm_%s_%s.tga" % (alignment, state), 16, 16,
                         kit.image(16, 16, flat(toggle_state_colour(rgb, state)))))
    return made


def screen_models():
    character = kit.edf(
        "The character button: a plate showing the character's portrait, which the screen puts on\n"
        "in place of pm_character_preview.tga; larger while focused, sunk while pressed.",
        "pm_character_plate.tqm",
        [("On_Idle", [kit.steady_scale(1)]), ("On_Focus", [kit.steady_scale(1.15)]),
         ("On_Disable", [kit.steady_scale(0.8)]), ("On_Execute", [kit.steady_scale(0.9)])])
    return [
        ("pm_toggle", "pm_toggle.tqm",
         kit.plate("pm_toggle", TEXTURES + "pm_law_normal.tga", TOGGLE_SIZE, TOGGLE_SIZE).tqm(
             "a bank toggle's plate; the screen gives it its alignment's textures")),
        ("pm_knob", "pm_knob.tqm",
         disc("pm_knob", TEXTURES + "pm_knob.tga", KNOB_RADIUS).tqm("the alignment slider's knob")),
        ("pm_shadow", "pm_shadow.tqm",
         kit.plate("pm_shadow", TEXTURES + "pm_shadow.tga", 400, 250).tqm(
             "the shadow behind the banks, which shifts away from the pointer")),
        ("pm_front", "pm_front.tqm",
         kit.plate("pm_front", TEXTURES + "pm_front.tga", 300, 20).tqm("the strip along the top")),
        ("pm_clock_back", "pm_clock_back.tqm",
         disc("pm_clock_back", TEXTURES + "pm_clock_back.tga", 32).tqm("the disc behind the countdown's clock")),
        (None, "pm_character_plate.tqm",
         kit.plate("pm_character_plate", TEXTURES + "pm_character_preview.tga", CHARACTER_SIZE,
                   CHARACTER_SIZE).tqm("the character button's plate")),
        ("pm_character_button", "pm_character_button.edf", character),
    ]


def screen_items():
    item = kit.item
    x1, y1, x2, y2 = SLIDER_BOX
    lines = [
        item("Front_Art", None, ["model pm_front", "position 360 462", "depth 9"]),
        item("Shadow_Art", None, ["model pm_shadow", "position 215 318", "depth 9.6"]),
        item("Back_Art_Clock_Background", None, ["model pm_clock_back", "position %d %d" % CLOCK_AT, "depth 6"]),
        # The buttons clear of the screen's edge and of the banks' frame.
        item("Proceed_Button", "button", ["position 566 30", "AttachedTextItemTag Proceed_Caption"]),
        item("Proceed_Caption", "caption", ["position 566 38", "DisplayString IDS_PM_PROCEED"]),
        item("Realm_Map_Button", "button", ["position 80 461", "AttachedTextItemTag Realm_Map_Caption"]),
        item("Realm_Map_Caption", "caption", ["position 80 469", "DisplayString IDS_PM_REALM_MAP"]),
        # The portrait's caption beside it shows the button's focus and press in its fonts.
        item("Character_Button", None, ["model pm_character_button", "position 44 454", "depth 3",
                                        "gain_focus_sound select", "Button_Press_Sound click",
                                        "AttachedTextItemTag Character_Caption",
                                        "Preview_Texture_Override_Key pm_character_preview"]),
        item("Character_Caption", "caption", ["position 114 462", "DisplayString IDS_PM_CHARACTER"]),
        item("Cancel_Button", "button", ["position 80 461", "AttachedTextItemTag Cancel_Caption"]),
        item("Cancel_Caption", "caption", ["position 80 469", "DisplayString IDS_CANCEL"]),
    ]
    for bank, y in BANK_ROWS.items():
        tag = "Central" if bank == "Centre" else bank
        lines.append(item("Toggle_%s_Bank_Button_Placeholder" % tag, None,
                          ["position %d %d" % (TOGGLE_X, y), "depth 4"]))
    for alignment in TOGGLE_COLOURS:
        lines.append(item("%s_Button" % alignment.capitalize(), None, [
            "model pm_toggle", "Tex_Normal pm_%s_normal.tga" % alignment,
            "Tex_Cursor_Over pm_%s_over.tga" % alignment, "Tex_Pressed pm_%s_pressed.tga" % alignment]))
    lines += [
        item("Alignment_Slider", None, ["BoundaryTopLeft %d %d" % (x1, y1), "BoundaryBottomRight %d %d" % (x2, y2),
                                        "BoundaryDepth 7", "KnobModel pm_knob", "KnobDepth 4"]),
        item("Countdown_Timer", None, ["model portmanteauclock", "position %d %d" % CLOCK_AT, "depth 5",
                                       "scale %s %s 1" % (kit.num(CLOCK_SCALE), kit.num(CLOCK_SCALE)),
                                       "Countdown", "UpdateInterval 1",
                                       "TimeRemainingTextureFileName countdown_remaining.tga",
                                       "TimeElapsedTextureFileName countdown_elapsed.tga"]),
        # The tooltips stand beside their owners, on screen.
        item("Countdown_Timer_Tooltip", "board", ["position -90 -50", "depth 1.8"]),
        item("Proceed_Button_Tooltip", "board", ["position -60 50", "depth 1.8"]),
        item("Return_Button_Tooltip", "board", ["position 120 -40", "depth 1.8"]),
        item("Alignment_Slider_Tooltip", "board", ["position 0 40", "depth 1.8"]),
        item("Chaos_Button_Tooltip", "board", ["position -100 -40", "depth 1.8"]),
        item("Neutral_Button_Tooltip", "board", ["position -100 -40", "depth 1.8"]),
        item("Law_Button_Tooltip", "board", ["position -100 -40", "depth 1.8"]),
    ]
    return lines


def files():
    made = [("data/dialog_portmanteau.dat", dialog().encode("utf-8"))]
    for name, width, height, pixels in textures():
        made.append((TEXTURES + name, kit.tga(width, height, pixels)))
    made.append((TEXTURES + "pm_spells.txw", atlas_layout().encode("utf-8")))
    for _, file_name, text in models():
        made.append((MODELS + file_name, text.encode("utf-8")))
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=DEMO, help="the game root to write into (default: demo/)")
    parser.add_argument("--entities", action="store_true", help="print the entitywriter arguments")
    arguments = parser.parse_args()
    if arguments.entities:
        print(" ".join("%s=%s%s" % (name, MODELS, file_name) for name, file_name, _ in models() if name))
        return
    kit.write_files(arguments.out, files())


if __name__ == "__main__":
    main()
