"""The quick battle set-up on this machine: the player slots of the options screen and the change
map menu.

Textures (gui/quickbattle/Texture32/, the texture group "QuickBattle")
The slots' pictures stand on the backdrop's violet (no transparency).
- "qb_blank_portrait.tga": an empty slot's portrait, a grey hooded shadow; "wizard_law_portrait.tga"
  and "wizard_chaos_portrait.tga", the portraits that the wizard classes of data/parmdata.dat name:
  a pale face over a blue robe, a green one over a red robe.
- "qb_lock_unlocked.tga", "qb_lock_locked.tga": a slot's lock, an open green one and a shut red one.
- "qb_arrow_left.tga", "qb_arrow_right.tga": the previous and next wizard buttons, gold arrows.
- "qb_map_button_blank.tga": the change map button's picture until a map's own takes its place.
- "qb_backdrop.tga": the screens' backdrop, a dark violet ground.

Models (the model set models/gui/quickbattle.lod); each button plays the widget states by its size:
On_Focus larger, On_Execute smaller (its texture is the slot's, so no state changes it). The slot's
buttons play the select sound as they gain the focus and the click as they are pressed.
- "slot_portrait": a portrait of 40 x 40 about its centre; "slot_ring": the wizard ring of the
  widgets (radii 32 and 22) in the grey of no race; "slot_lock": a lock of 20 x 24;
  "slot_previous", "slot_next": arrows of 20 x 20.
- "map_button": the change map button, a picture of 128 x 96.
- "qb_backdrop": a 640 x 480 backdrop.

Dialogs
- "Quick_Battle_Options_Menu": the eight player slots in two rows of four in the upper left,
  "PlayerSlot1" (the player, without a lock) to "PlayerSlot8", each naming its portrait, ring,
  lock, arrows and name line, and "PlayerSlotTextures" naming the textures that the slots share;
  the rest of the screen is qbspoptions.py's.
- "Change_Map_Menu": the title, the maps' list in a frame on the left, the map button (the chosen
  map's picture, its description below it) on the right, the four map options' sliders in rows
  under the prompt, each with its caption on the left and its low (or zero) and high texts at its
  ends, Cancel and Select (the default) at the bottom and the needle of the widgets as the head
  that follows the pointer.

Fonts: "slot_name", the 13-pixel DejaVu atlas (dejavu13.fnt, from tools/fontatlas) in white, for
the slots' name lines, so that the wizards' whole names fit side by side in the slots' pitch.

Depths: the pointer at 1, texts at 2.5, buttons at 3 (the ring behind the portrait at 4), the list
and sliders at 4 to 5 and the backdrop at 10.
"""

from gui import controls, core, kit, multiplayer, qbspoptions, widgets

FAMILY = "quickbattle"
MODELS = "models/gui/quickbattle.lod"
TEXTURES = "gui/quickbattle/Texture32/"
GROUP = "QuickBattle"

# Slot layout: four columns of 100 pixels, two rows, in the upper left.
SLOT_COLUMNS = [50, 150, 250, 350]
SLOT_ROWS = [425, 290]
PORTRAIT_SIZE = 40
# Names up to the slots' pitch less a small gap, so that a cut name still tells the wizards apart;
# in the slot name font the demo's wizards' names ("Wizard of Law", "Wizard of Chaos") fit whole,
# with room between two neighbours.
NAME_WIDTH = 98
NAME_FONT = "gui/fonts/slot_name.fnt"


def texture(name):
    return TEXTURES + name


# Textures


# The ground of the slots' pictures: the backdrop's violet, so that they need no transparency.
GROUND = (36, 24, 52, 255)


def portrait(skin, robe, hood=None):
    """A round face (or a hood's shadow) over a robe, on the ground, 32 x 32."""
    def colour(x, y):
        dx, dy = x - 15.5, y - 13.5
        if dx * dx + dy * dy < 100:
            if hood:
                return hood + (255,)
            eye = y in (11, 12) and x in (11, 12, 19, 20)
            mouth = y == 18 and 13 <= x <= 18
            return (20, 20, 20, 255) if eye or mouth else skin + (255,)
        if y >= 24 and abs(dx) < 14:
            return robe + (255,)
        return GROUND
    return colour


def lock(body, shackle_open):
    """A padlock, 16 x 16: a body with a keyhole under a steel shackle, whose left leg is lifted out
    of the body when open."""
    steel = (200, 200, 210, 255)

    def colour(x, y):
        if y >= 8 and 2 <= x <= 13:
            return (20, 20, 20, 255) if 7 <= x <= 8 and 10 <= y <= 12 else body + (255,)
        if 1 <= y <= 2 and 4 <= x <= 11:
            return steel
        if x in (10, 11) and 1 <= y < 8:
            return steel
        if x in (4, 5) and 1 <= y < (5 if shackle_open else 8):
            return steel
        return GROUND
    return colour


def arrow(pointing_left):
    """A gold arrow head, 16 x 16."""
    def colour(x, y):
        along = x if pointing_left else 15 - x
        inside = abs(y - 7.5) <= along / 2 and 2 <= along <= 14
        return (240, 190, 60, 255) if inside else GROUND
    return colour


def map_blank(x, y):
    edge = x < 2 or y < 2 or x >= 62 or y >= 46
    return (120, 110, 80, 255) if edge else (30, 32, 44, 255)


def textures():
    return [
        ("qb_blank_portrait.tga", 32, 32, portrait(None, (90, 90, 100), hood=(60, 60, 70))),
        ("wizard_law_portrait.tga", 32, 32, portrait((235, 200, 165), (40, 70, 210))),
        ("wizard_chaos_portrait.tga", 32, 32, portrait((160, 200, 130), (190, 30, 30))),
        ("qb_lock_unlocked.tga", 16, 16, lock((60, 170, 70), True)),
        ("qb_lock_locked.tga", 16, 16, lock((200, 50, 40), False)),
        ("qb_arrow_left.tga", 16, 16, arrow(True)),
        ("qb_arrow_right.tga", 16, 16, arrow(False)),
        ("qb_map_button_blank.tga", 64, 48, map_blank),
        ("qb_backdrop.tga", 64, 64, lambda x, y: (34 + (x * 5 + y * 3) % 6, 24, 48 + y // 8, 255)),
    ]


# Models

SIZES = [("On_Idle", 1), ("On_Focus", 1.2), ("On_Disable", 1), ("On_Execute", 0.85)]


def button(name, mesh_file, comment):
    return (name, name + ".edf", kit.edf(comment, mesh_file,
                                          [(state, [kit.steady_scale(size)]) for state, size in SIZES]))


def ring_mesh():
    mesh = widgets.ring_mesh()
    mesh.name = "slot_ring_mesh"
    return mesh


def models():
    """(model name or None for a mesh that only a description uses, file name, text)."""
    meshes = [
        ("slot_portrait_plate", "a slot's portrait, 40 x 40 about its centre",
         kit.plate("slot_portrait_plate", texture("qb_blank_portrait.tga"), PORTRAIT_SIZE, PORTRAIT_SIZE)),
        ("slot_ring_mesh", "a slot's ring: the widgets' annulus of radii 32 and 22", ring_mesh()),
        ("slot_lock_plate", "a slot's lock, 20 x 24",
         kit.plate("slot_lock_plate", texture("qb_lock_unlocked.tga"), 20, 24)),
        ("slot_previous_plate", "the previous wizard's arrow, 20 x 20",
         kit.plate("slot_previous_plate", texture("qb_arrow_left.tga"), 20, 20)),
        ("slot_next_plate", "the next wizard's arrow, 20 x 20",
         kit.plate("slot_next_plate", texture("qb_arrow_right.tga"), 20, 20)),
        ("map_button_plate", "the change map button's picture, 128 x 96",
         kit.plate("map_button_plate", texture("qb_map_button_blank.tga"), 128, 96)),
    ]
    result = [(None, name + ".tqm", mesh.tqm(comment)) for name, comment, mesh in meshes]
    result += [
        button("slot_portrait", "slot_portrait_plate.tqm", "A slot's portrait button."),
        button("slot_ring", "slot_ring_mesh.tqm", "A slot's race ring button."),
        button("slot_lock", "slot_lock_plate.tqm", "A slot's lock button."),
        button("slot_previous", "slot_previous_plate.tqm", "A slot's previous wizard button."),
        button("slot_next", "slot_next_plate.tqm", "A slot's next wizard button."),
        button("map_button", "map_button_plate.tqm", "The change map button."),
        ("qb_backdrop", "qb_backdrop.tqm",
         kit.plate("qb_backdrop", texture("qb_backdrop.tga"), 640, 480).tqm("the quick battle screens' backdrop")),
    ]
    return result


def fonts(demo):
    return [(NAME_FONT, kit.tinted_font(demo, "A slot's name line: DejaVu Sans in cells of 13 pixels, made by tools/make-gui.py\n"
                                             "from dejavu13.fnt.", (1, 1, 1), "dejavu13"))]


# Dialogs


def scaffold_lines(models=(core.MODELS, MODELS)):
    return (core.scaffold_lines((0, 0, 640, 480), models) + ["texture_group " + GROUP]
            + [kit.item("Cursor", "cursor"),
               kit.item("Background_Art", None, ["model qb_backdrop", "position 320 240", "depth 10"])])


def slot_items(number):
    """The items of PlayerSlot<number> (1 to 8) and its parts."""
    x = SLOT_COLUMNS[(number - 1) % 4]
    y = SLOT_ROWS[(number - 1) // 4]
    tag = "Slot%d_" % number
    parts = [("PortraitButtonItemTag", "Portrait"), ("RingButtonItemTag", "Ring")]
    if number > 1:
        parts.append(("LockButtonItemTag", "Lock"))
    parts += [("DecMeshButtonItemTag", "Previous"), ("IncMeshButtonItemTag", "Next"), ("NameTextItemTag", "Name")]
    items = [kit.item("PlayerSlot%d" % number, None, ["%s %s%s" % (name, tag, part) for name, part in parts])]
    items.append(kit.item(tag + "Portrait", None, [
        "model slot_portrait", "position %d %d" % (x, y), "depth 3", "TextureOverrideKey qb_blank_portrait",
        "Box3DSideLength %d" % PORTRAIT_SIZE, "gain_focus_sound select", "Button_Press_Sound click"]))
    items.append(kit.item(tag + "Ring", None, [
        "model slot_ring", "position %d %d" % (x, y), "depth 4",
        "TextureOverrideKey quickbattlemenu_wizring_grey_ba", "gain_focus_sound select", "Button_Press_Sound click"]))
    if number > 1:
        items.append(kit.item(tag + "Lock", None, [
            "model slot_lock", "position %d %d" % (x + 46, y + 34), "depth 3", "TextureOverrideKey qb_lock_unlocked",
            "Box3DSideLength 24", "gain_focus_sound select", "Button_Press_Sound click"]))
    items.append(kit.item(tag + "Previous", None, ["model slot_previous", "position %d %d" % (x - 24, y - 50),
                                                   "depth 3", "gain_focus_sound select", "Button_Press_Sound click"]))
    items.append(kit.item(tag + "Next", None, ["model slot_next", "position %d %d" % (x + 24, y - 50),
                                               "depth 3", "gain_focus_sound select", "Button_Press_Sound click"]))
    items.append(kit.item(tag + "Name", None, [
        "position %d %d" % (x, y - 72), "depth 2.5", "font " + NAME_FONT, "halign centre",
        "MaxLengthBeforeTruncation %d" % NAME_WIDTH, "TruncatedStringEnd IDS_TRUNCATED_END"]))
    return items


def slot_textures():
    rings = ["Race%dRingTexture quickbattlemenu_wizring%d_ba.tga" % (race, race) for race in range(1, 9)]
    return kit.item("PlayerSlotTextures", None, [
        "BlankPortraitTexture qb_blank_portrait.tga", "NoRaceRingTexture quickbattlemenu_wizring_grey_ba.tga"]
        + rings + ["LockLockedTexture qb_lock_locked.tga", "LockUnlockedTexture qb_lock_unlocked.tga"])


def options_menu():
    lines = scaffold_lines((core.MODELS, widgets.MODELS, controls.MODELS, MODELS))
    for number in range(1, 9):
        lines += slot_items(number)
    lines.append(slot_textures())
    lines += qbspoptions.items(controls.SLIDER_PARTS)
    lines += multiplayer.lobby_items()
    return ("// The quick battle's options: the eight player slots, the player's first, the rules, their\n"
            "// quantities and the map.\n"
            + kit.block("dialog Quick_Battle_Options_Menu", lines))


SLIDER_ROWS = [("Places_Of_Power", "Low", "IDS_PLACES_OF_POWER"), ("Food", "Zero", "IDS_FOOD"),
               ("Enchanted_Items", "Zero", "IDS_ENCHANTED_ITEMS"), ("Mana_Sprites", "Zero", "IDS_MANA_SPRITES")]
SLIDER_LEFT, SLIDER_RIGHT = 300, 440
SLIDER_TOP, SLIDER_PITCH = 170, 34


def text_item(tag, x, y, align="centre", font="gui/fonts/caption_idle.fnt"):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + font, "halign " + align])


def change_map_menu():
    lines = scaffold_lines((core.MODELS, widgets.MODELS, controls.MODELS, MODELS)) + [
        text_item("Menu_Title", 320, 440, font="gui/fonts/caption_focus.fnt"),
        text_item("List_Box_Prompt", 130, 400),
        kit.item("Maps_List_Box", None, ["Frame_Data Maps_Frame", "Text_Data Maps_Text", "Selection_Sound select"]),
        kit.item("Maps_Frame", "frame", ["position 130 330", "depth 4.8", "Width 200", "Height 100",
                                         "Canvas_Model edit_canvas", "Canvas_Relative_Depth 0.5",
                                         "Bevel_Relative_Depth -0.1", "Edge_Tile_Relative_Depth -0.1"]),
        kit.item("Maps_Text", None, ["position 130 330", "depth 4", "font gui/fonts/caption_idle.fnt", "halign left",
                                     "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                     "Font_Selected gui/fonts/caption_execute.fnt"]),
        kit.item("Cycle_Map_Button", None, [
            "model map_button", "position 440 340", "depth 3", "AttachedTextItemTag Cycle_Map_Caption",
            "Preview_Texture_Override_Key qb_map_button_blank", "gain_focus_sound select",
            "Button_Press_Sound click"]),
        kit.item("Cycle_Map_Caption", "caption", ["position 440 276"]),
        text_item("Sliders_Prompt", 320, 206),
    ]
    for index, (name, low, label) in enumerate(SLIDER_ROWS):
        y = SLIDER_TOP - SLIDER_PITCH * index
        lines += [
            kit.item(name + "_Caption", None, ["position 40 %d" % (y + 8), "depth 2.5", "font gui/fonts/caption_idle.fnt",
                                               "halign left", "LabelString " + label]),
            text_item("%s_%s_Static_Text" % (low, name), SLIDER_LEFT - 24, y + 8, "right"),
            kit.item(name + "_Slider", None, ["Min_Position %d %d" % (SLIDER_LEFT, y),
                                              "Max_Position %d %d" % (SLIDER_RIGHT, y), "depth 5",
                                              "AttachedTextItemTag %s_Caption" % name, "Trough_Hit_Action page",
                                              "Non_Dragged_Move_Sound click"] + controls.SLIDER_PARTS),
            text_item("High_%s_Static_Text" % name, SLIDER_RIGHT + 24, y + 8, "left"),
        ]
    lines += core.captioned_button("Cancel_Button", "Cancel_Caption", 240, 24, "IDS_CANCEL")
    lines += core.captioned_button("Select_Button", "Select_Caption", 400, 24, "IDS_SELECT", True)
    lines.append(kit.item("Watchful_Head", None, ["model needle", "position 600 440", "depth 5",
                                                  "VirtualCursorDepth 1"]))
    lines += multiplayer.change_map_messages()
    return "// The change map menu: the maps, their picture and their options.\n" + kit.block(
        "dialog Change_Map_Menu", lines)


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([options_menu(), change_map_menu()])


def widget_test():
    return None, []
