"""The game GUI's core: what every screen shares.

Prototype items
- "cursor": the dialogs' pointer, an arrow whose tip is the model's origin.
- "button": a bevelled violet plate of 128 x 32 in a bronze rim, as the front end's menu buttons,
  with the click and focus sounds. Its model plays the widget states: On_Idle as modelled; On_Focus
  lighter, with a yellow rim; On_Disable grey at half
  opacity; On_Execute sunk to 0.92 of its size and darker.
- "caption": a button's text, in the DejaVu caption fonts of the four states: white, yellow, grey
  and orange.
- "frame": a bevelled frame of the widgets' canvas, bevel and edge tiles (widgets.py), the tiles
  every 16 pixels, with gutters of 6.
- "board": a text board on the widgets' plate, in the DejaVu text font.

Dialogs
- "Preload_Screen" (data/Preload_Dialog.dat): the loading screen, a backdrop, the loading bar's
  trough and bar, and the pointer.
- "Big_Message_Popup", "Big_Message_Popup_Yes_Or_No", "Big_Message_Only_Popup" (no button, closed
  after 3 s): the message popups, a frame with the message text and their buttons; they name the
  widgets' model file too.
- "Widget_Test": a 640 x 480 screen, lit by default (no environment file, so it clears to white),
  with one of each widget; here a flat backdrop of 600 x 440 in the middle (a white margin of 20
  pixels around it), the caption "Velmora" in yellow centred at (320, 400), a captioned button,
  the "Pointer", a needle that turns to point at the mouse pointer, and "Tooltip", a board in the
  idle caption font placed 48 pixels above its owner, sounding "select" as it is made; an edit box
  in a frame of 240 x 28 at (320, 90) over the "edit_canvas" (dark, lit blue while focused, grey and
  half clear while disabled), its text left-aligned in the idle caption font; and "Wrap_Text", a
  left-aligned wrapping text from (40, 190), 200 wide and of at most 3 lines.

Depths run from the camera: the pointer at 1, captions at 2.5, buttons at 3, frames at 6 and
backdrops at 10, all between the dialogs' near (0.25) and far (12) depths.
"""

from gui import kit, widgets

FAMILY = "core"
MODELS = "models/gui/core.lod"
TEXTURES = "gui/core/Texture32/"
GROUP = "permanent"

# The flat colour of Widget_Test's backdrop, one that textures of 16 bits keep exactly.
TEST_BACKDROP = (57, 109, 173)

# The caption fonts: the demo's DejaVu atlas in the colour of each button state.
CAPTION_FONTS = [("idle", (1, 1, 1)), ("focus", (1, 0.9, 0.2)), ("disable", (0.5, 0.5, 0.5)),
                 ("execute", (1, 0.55, 0.1))]
TEXT_FONT = "gui/fonts/dejavu16.fnt"


def texture(name):
    return TEXTURES + name


# Textures


def bevel_shade(x, y, width, height, edge):
    """Lighter toward the top left edge, darker toward the bottom right one."""
    if x < edge or y < edge:
        return 50 if x + y < width + height - 2 * edge else -50
    if x >= width - edge or y >= height - edge:
        return -50
    return 0


def plate_colour(width, height, base, rim=None, edge=3):
    def colour(x, y):
        if rim and (x < 2 or y < 2 or x >= width - 2 or y >= height - 2):
            return rim + (255,)
        shade = bevel_shade(x, y, width, height, edge) + ((x * 3 + y * 5) % 7)
        return tuple(c + shade for c in base) + (255,)
    return colour


def pointer(x, y):
    """An arrow pointing up and left from the top left corner: white, outlined in black."""
    inside = x <= y and x + y < 36 and y < 26
    edge = inside and (x == y or x + y >= 34 or x == 0 or y == 25)
    if not inside:
        return (0, 0, 0, 0)
    return (0, 0, 0, 255) if edge else (255, 255, 255, 255)


def night_sky(x, y):
    """The loading screen's backdrop, 256 x 256: the main menu's night sky without its land, dark
    blue at the top to dusky violet at the foot, a few stars in the upper half."""
    t = (y / 255) ** 1.6
    sky = tuple(p + (q - p) * t for p, q in zip((8, 10, 36), (88, 54, 104)))
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    if y < 128 and ((n ^ (n >> 16)) & 0xFFFF) / 65535.0 > 0.996:
        return (210, 214, 240, 255)
    return sky + (255,)


def textures():
    return [
        ("core_backdrop.tga", 256, 256, night_sky),
        ("core_bar_trough.tga", 128, 16, plate_colour(128, 16, (40, 40, 50))),
        ("core_bar_fill.tga", 128, 16, lambda x, y: (200 - 4 * abs(8 - y), 150 - 4 * abs(8 - y), 40, 255)),
        ("core_pointer_a.tga", 32, 32, pointer),
        # The front end's menu buttons' violet in a bronze rim, so that small buttons match them.
        ("core_button.tga", 128, 32, plate_colour(128, 32, (62, 40, 84), rim=(168, 124, 58))),
        ("core_button_focus.tga", 128, 32, plate_colour(128, 32, (110, 76, 146), rim=(255, 220, 40))),
        ("core_button_disable.tga", 128, 32, plate_colour(128, 32, (110, 110, 110))),
        ("core_test_backdrop.tga", 16, 16, lambda x, y: TEST_BACKDROP + (255,)),
        ("core_needle.tga", 32, 8, lambda x, y: (250, 120 + 4 * x, 30, 255)),
    ] + edit_box_textures()


# Models

# Meshes that are models only through their descriptions.
MESHES_ONLY = ("button_plate", "field_plate")


def models():
    """(model name, file name, text): one-level meshes, and the button's description with its
    state animations over its plate (a mesh file only, no model of its own: None)."""
    plates = [
        ("cursor", "the pointer: an arrow whose tip is the origin",
         kit.plate("cursor", texture("core_pointer_a.tga"), 32, 32, origin=(0, 1))),
        ("backdrop", "the loading screen's backdrop, the whole 640 x 480 screen",
         kit.plate("backdrop", texture("core_backdrop.tga"), 640, 480)),
        ("bar_trough", "the loading bar's trough",
         kit.plate("bar_trough", texture("core_bar_trough.tga"), 400, 24)),
        ("bar_fill", "the loading bar, cut to the fraction loaded",
         kit.plate("bar_fill", texture("core_bar_fill.tga"), 392, 16)),
        ("button_plate", "a button's bevelled plate",
         kit.plate("button_plate", texture("core_button.tga"), 128, 32)),
        ("test_backdrop", "Widget_Test's backdrop, one flat colour",
         kit.plate("test_backdrop", texture("core_test_backdrop.tga"), 600, 440)),
    ]
    plates += edit_box_plates()
    result = [(None if name in MESHES_ONLY else name, name + ".tqm", mesh.tqm(comment))
              for name, comment, mesh in plates]
    result.append(("needle", "needle.tqm", needle_mesh().tqm(
        "a needle along the model's x, 48 long from its origin: two crossed blades, so that it shows "
        "however it turns")))

    states = kit.edf(
        "A button: the bevelled plate and its widget state animations.",
        "button_plate.tqm",
        [("On_Idle", [kit.steady_scale(1)]),
         ("On_Focus", [kit.glow(texture("core_button_focus"), (255, 255, 255))]),
         ("On_Disable", [kit.fade(texture("core_button_disable"), (255, 255, 255), 0.5)]),
         ("On_Execute", [kit.steady_scale(0.92), kit.glow(texture("core_button"), (170, 170, 170))])])
    result.append(("button", "button.edf", states))
    result.append(edit_box_canvas())
    return result


def needle_mesh():
    """A blade 48 long and 8 wide from the origin along x, in the x-y and the x-z plane."""
    mesh = kit.SpaceMesh("needle", texture("core_needle.tga"))
    for across in ((0, 4, 0), (0, 0, 4)):
        _, ay, az = across
        corners = [mesh.vertex(0, -ay, -az, 0, 1), mesh.vertex(0, ay, az, 0, 0), mesh.vertex(48, ay, az, 1, 0),
                   mesh.vertex(48, -ay, -az, 1, 1)]
        mesh.quad(*corners)
    return mesh


# Fonts


def fonts(demo):
    """The caption fonts: the DejaVu atlas's font file in each state's colour; (path, bytes)."""
    return [("gui/fonts/caption_%s.fnt" % state,
             kit.tinted_font(demo, "The %s caption: DejaVu Sans in cells of 16 pixels, made by tools/make-gui.py from\n"
                             "dejavu16.fnt." % state, rgb))
            for state, rgb in CAPTION_FONTS]


# Dialogs


def scaffold_lines(viewport=None, models=(MODELS,)):
    lines = ["viewport_rect %s" % " ".join(str(v) for v in viewport)] if viewport else []
    return lines + ["texture_group " + GROUP] + ["model_file " + m for m in models]


def cursor_prototype():
    return kit.block("prototype_item cursor", ["model cursor", "depth 1"])


def preload_dialogs():
    prototype = cursor_prototype()
    screen = kit.block("dialog Preload_Screen", scaffold_lines() + [
        kit.item("Background", None, ["model backdrop", "position 320 240", "depth 10"]),
        kit.item("Back_Art", None, ["model bar_trough", "position 320 80", "depth 5"]),
        kit.item("Progress_Bar", None, ["model bar_fill", "position 320 80", "depth 4"]),
        kit.item("Cursor", "cursor"),
    ])
    return ("// The pointer of every dialog.\n" + prototype
            + "\n// The loading screen of the global preload: its bar grows over the trough.\n" + screen)


def prototypes():
    button = kit.block("prototype_item button", [
        "model button", "depth 3", "gain_focus_sound select", "Button_Press_Sound click"])
    caption = kit.block("prototype_item caption", [
        "font gui/fonts/caption_idle.fnt", "halign centre", "depth 2.5"]
        + ["Font_On_%s gui/fonts/caption_%s.fnt" % (state.capitalize(), state) for state, _ in CAPTION_FONTS])
    frame = kit.block("prototype_item frame", ["depth 6"] + widgets.FRAME_PARTS + [
        "Edge_Tile_Pitch 16", "Vertical_Gutter_Width 6", "Horizontal_Gutter_Height 6"])
    # The text stands in front of the plate: toward the camera is a negative relative depth.
    board = kit.block("prototype_item board", [
        "model board", "font " + TEXT_FONT, "depth 2", "Text_Relative_Depth -0.05"])
    return ("// The pointer of every dialog, as in Preload_Dialog.dat: a file's Cursor items find their model in\n"
            + "// their own file.\n" + cursor_prototype() + "\n"
            + "// Buttons: the model plays the widget states; a caption item names the text.\n" + button + "\n"
            + "// A button's caption, in the font of the button's state.\n" + caption + "\n"
            + "// A bevelled frame; each item gives its Width and Height.\n" + frame + "\n"
            + "// A text board, laid out around its text.\n" + board)


def captioned_button(tag, caption_tag, x, y, string_id, default=False, extra=()):
    """A button item and its caption item, the text centred on the plate."""
    lines = ["position %d %d" % (x, y), "AttachedTextItemTag " + caption_tag]
    if default:
        lines.append("Is_Default_Button")
    lines += list(extra)
    return [kit.item(tag, "button", lines),
            kit.item(caption_tag, "caption", ["position %d %d" % (x, y + 8), "DisplayString " + string_id])]


def popup(name, comment, buttons, extra=()):
    # A frame of 320 x 160 in the middle of the screen, the message in its upper half and the
    # buttons in its lower one: the dialog covers the screen, since its viewport's height fills the
    # window.
    lines = scaffold_lines((0, 0, 640, 480), (MODELS, widgets.MODELS)) + list(extra) + [
        kit.item("Cursor", "cursor"),
        kit.item("Frame_Art", "frame", ["position 320 240", "Width 320", "Height 160"]),
        kit.item("Text", None, ["position 320 280", "depth 2", "font " + TEXT_FONT, "halign centre"]),
    ]
    for button in buttons:
        lines += captioned_button(*button)
    return "// %s\n" % comment + kit.block("dialog " + name, lines)


def dialogs():
    return "\n".join([
        prototypes(),
        popup("Big_Message_Popup", "A message with an OK button; closed after 4 s when its owner asks.",
              [("OK_Button", "OK_Caption", 320, 190, "IDS_OK", True)], ["timeout 4"]),
        popup("Big_Message_Popup_Yes_Or_No", "A question with a Yes and a No button.",
              [("Yes_Button", "Yes_Caption", 240, 190, "IDS_YES", True),
               ("No_Button", "No_Caption", 400, 190, "IDS_NO")]),
        popup("Big_Message_Only_Popup", "A message without buttons, closed after 3 s.", [], ["timeout 3"]),
    ])


def widget_test():
    """The Widget_Test dialog's own lines, then this family's items of it."""
    head = scaffold_lines((0, 0, 640, 480))
    items = [
        kit.item("Cursor", "cursor"),
        kit.item("Backdrop", None, ["model test_backdrop", "position 320 240", "depth 10"]),
        kit.item("Caption", "caption", ["position 320 400", "font gui/fonts/caption_focus.fnt",
                                        "DisplayString IDS_VELMORA"]),
        kit.item("Pointer", None, ["model needle", "position 560 120", "depth 5", "VirtualCursorDepth 1"]),
    ] + captioned_button("Test_Button", "Test_Caption", 320, 160, "IDS_VELMORA", True)
    # A tooltip 48 pixels above its owner's point, in the idle caption font, in front of buttons
    # and captions; made with the focus sound.
    items.append(kit.item("Tooltip", "board", ["position 0 48", "depth 2",
                                               "font gui/fonts/caption_idle.fnt", "Tooltip_Sound select"]))
    items += edit_box_items()
    return head, items


# The edit box and the wrapping text of Widget_Test


EDIT_FIELD = {"idle": (20, 24, 48), "focus": (48, 64, 140), "disable": (128, 128, 128)}


def edit_box_textures():
    return [("core_field_%s.tga" % state, 16, 16, lambda x, y, rgb=rgb: rgb + (255,))
            for state, rgb in EDIT_FIELD.items()]


def edit_box_plates():
    return [("field_plate", "an edit box's field, one pixel square: its frame scales it",
             kit.plate("field_plate", texture("core_field_idle.tga"), 1, 1))]


def edit_box_canvas():
    """The edit box frame's canvas: the field lit in the colour of each widget state."""
    return ("edit_canvas", "edit_canvas.edf", kit.edf(
        "An edit box's field: dark, lit blue while focused, grey and half clear while disabled.",
        "field_plate.tqm",
        [("On_Idle", [kit.glow(texture("core_field_idle"), (255, 255, 255))]),
         ("On_Focus", [kit.glow(texture("core_field_focus"), (255, 255, 255))]),
         ("On_Disable", [kit.fade(texture("core_field_disable"), (255, 255, 255), 0.5)])]))


def edit_box_items():
    return [
        kit.item("Edit_Box", None, ["TextItemTag Edit_Text", "FrameItemTag Edit_Frame", "Key_Stroke_Sound click",
                                    "Enter_Text_Sound select"]),
        kit.item("Edit_Frame", "frame", ["position 320 90", "Width 240", "Height 28", "Canvas_Model edit_canvas"]),
        kit.item("Edit_Text", None, ["position 320 90", "depth 5", "font gui/fonts/caption_idle.fnt",
                                     "halign left"]),
        kit.item("Wrap_Text", None, ["position 40 190", "depth 5", "font gui/fonts/caption_idle.fnt", "halign left",
                                     "Width 200", "MaxLines 3"]),
    ]
