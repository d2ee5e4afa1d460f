"""The game GUI's widgets: the models and art that the widget classes lay out or retexture.

Models (models/gui/widgets.lod)
- "board": a text board's plate, eight vertices that the board moves around its text: the outer
  corners 3 bottom left, 5 bottom right, 2 top left, 1 top right and the inner ones 7, 6, 0, 4,
  textured "board_b.tga" (64 x 64) with a light border of 8 texels and 4 texels of the dark plate
  between it and the inner corners, so that a text keeps clear of the border.
- "frame_canvas", "frame_bevel", "frame_edge": a bevelled frame's canvas (one pixel square, scaled
  to the frame), its bevel (one pixel wide, stretched along the top and bottom) and one edge tile
  of the columns down its sides.
- "ring": the wizard ring, a flat annulus of outer radius 32 and inner radius 22 textured
  "quickbattlemenu_wizring_grey_ba.tga"; the ring takes the texture of a race at run time,
  "quickbattlemenu_wizring1_ba.tga" to "quickbattlemenu_wizring8_ba.tga" in the race colours of
  data/parmdata.dat.
- "portrait_head": a wizard's portrait, a quad of 40 x 40 centred on its origin, showing
  "portrait_law_a.tga" until a screen sets another ("portrait_chaos_a.tga").
- "compound_groove", "compound_knob": two parts of a compound control, a groove of 160 x 16 and a
  knob of 24 x 32.
- "scroll": a parchment of sixteen vertices in a 4 x 4 grid that the scroll stretches around its
  text (columns outer left, inner left, inner right, outer right; rows outer top, inner top, inner
  bottom, outer bottom: 12 13 14 15 / 8 9 10 11 / 0 2 4 6 / 1 3 5 7), textured "scroll_b.tga"
  (128 x 128) with a border of 16 texels, brown around a light middle; its text is in the dark
  "gui/fonts/scroll_ink.fnt".
- "toggle": a toggle button's plate of 64 x 32, "toggle_normal_b.tga" (purple), which the button
  shows as "toggle_over_b.tga" (light blue) under the pointer and "toggle_pressed_b.tga" (orange)
  while pressed.
- "radio", "radio_focus": a radio button's face of 24 x 24, "radio_off_b.tga" (dark grey), which
  the button turns into "radio_on_b.tga" (green) when selected and "radio_ghost_b.tga" (pale
  violet) when ghosted, and its focus ring of 32 x 32 ("radio_focus_a.tga", yellow, clear inside),
  which stands behind the face, so that the pointer picks the face and not the ring.

Items of Widget_Test: a board, a frame of 200 x 96 with edge tiles every 32 pixels and no gutters,
a ring, a portrait of radius 20 and the two parts of a compound; a scroll that fits its text,
centred below (300, 340), and one of a fixed 200 x 100 ending at its position and centred on the
dialog's origin; a toggle at (560, 210) with its tooltip below it; a row of four disposition
buttons (party member, ally, neutral, enemy) from (460, 44) and a chat button at (600, 44), with
their tooltips' item above and left of them.
"""

import colorsys
import math
import os

from gui import kit

FAMILY = "widgets"
MODELS = "models/gui/widgets.lod"
TEXTURES = "gui/widgets/Texture32/"

# The board's texture: 64 texels square, its border 8 texels wide; the inner corners sit 4 texels
# inside the border, a dark margin around the text.
BOARD_SIZE = 64
BOARD_BORDER = 8
BOARD_PADDING = 4

RING_OUTER = 32
RING_INNER = 22
RING_SEGMENTS = 32
# The grey of the ring without a race, one that textures of 4 bits a channel keep exactly.
RING_GREY = (136, 136, 136)

# The parchment's texture: 128 texels square, its border 16 wide.
SCROLL_SIZE = 128
SCROLL_BORDER = 16
SCROLL_FONT = "gui/fonts/scroll_ink.fnt"

# The toggle's looks and the radio button's faces: colours that 16-bit textures keep closely.
TOGGLE_LOOKS = [("normal", (128, 48, 128)), ("over", (112, 176, 240)), ("pressed", (240, 128, 32))]
RADIO_FACES = [("off", (64, 64, 64)), ("on", (32, 192, 64)), ("ghost", (192, 160, 224))]
RADIO_SIZE = 24
RADIO_FOCUS_SIZE = 32

PARMDATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "demo", "data", "parmdata.dat")


def texture(name):
    return TEXTURES + name


def race_colours():
    """The colours of races 1 to 8 from the "colours" block of parmdata.dat (hue in degrees,
    saturation, value) as (r, g, b) of 0 to 255."""
    with open(PARMDATA, encoding="latin-1") as f:
        lines = [line.split() for line in f.read().split("\n")]
    start = lines.index(["colours"])
    colours = {}
    for words in lines[start + 2:]:
        if words == ["}"]:
            break
        hue, saturation, value = (float(w) for w in words[1:4])
        colours[words[0]] = tuple(round(255 * c) for c in colorsys.hsv_to_rgb(hue / 360, saturation, value))
    return [colours["race_%d" % race] for race in range(1, 9)]


def ring_texture(rgb):
    """Radial rows: a dark rim of 2 texels at the outer and the inner edge, the colour between."""
    def colour(x, y):
        rim = y < 2 or y >= 14
        return tuple(c // 3 for c in rgb) + (255,) if rim else rgb + (255,)
    return colour


def board(x, y):
    """A dark plate with a light border."""
    edge = BOARD_BORDER
    border = x < edge or y < edge or x >= BOARD_SIZE - edge or y >= BOARD_SIZE - edge
    return (200, 190, 150, 255) if border else (20, 20, 30, 255)


def portrait(skin, robe):
    """A round face with two eyes over a robe, on a clear ground."""
    def colour(x, y):
        dx, dy = x - 15.5, y - 13.5
        if dx * dx + dy * dy < 100:
            eye = y in (11, 12) and x in (11, 12, 19, 20)
            return (20, 20, 20, 255) if eye else skin + (255,)
        if y >= 24 and abs(dx) < 14:
            return robe + (255,)
        return (0, 0, 0, 0)
    return colour


def parchment(padding):
    """A light parchment in a brown border whose inner `padding` texels are parchment too: room
    that a scroll keeps between its text and the brown."""
    edge = SCROLL_BORDER - padding

    def colour(x, y):
        border = x < edge or y < edge or x >= SCROLL_SIZE - edge or y >= SCROLL_SIZE - edge
        return (120, 72, 32, 255) if border else (236, 220, 176, 255)
    return colour


scroll = parchment(0)


def radio_focus(x, y):
    """A yellow ring 3 texels wide, clear inside."""
    ring = min(x, y, RADIO_FOCUS_SIZE - 1 - x, RADIO_FOCUS_SIZE - 1 - y) < 3
    return (255, 224, 32, 255) if ring else (0, 0, 0, 0)


def flat(rgb):
    return lambda x, y: rgb + (255,)


def textures():
    rings = [("quickbattlemenu_wizring%d_ba.tga" % (race + 1), 64, 16, ring_texture(rgb))
             for race, rgb in enumerate(race_colours())]
    return [
        ("board_b.tga", BOARD_SIZE, BOARD_SIZE, board),
        ("frame_canvas.tga", 64, 64, lambda x, y: (30 + (x * 7 + y * 3) % 9, 35 + (x + y) % 5, 60, 255)),
        ("frame_bevel.tga", 64, 8, lambda x, y: (150 - 12 * y, 140 - 12 * y, 110 - 10 * y, 255)),
        ("frame_edge.tga", 8, 16, lambda x, y: (120 + (10 if y % 8 < 4 else -10) - 8 * x, 110, 80, 255)),
        ("quickbattlemenu_wizring_grey_ba.tga", 64, 16, ring_texture(RING_GREY)),
    ] + rings + [
        ("portrait_law_a.tga", 32, 32, portrait((230, 190, 150), (40, 60, 200))),
        ("portrait_chaos_a.tga", 32, 32, portrait((170, 200, 140), (180, 30, 30))),
        ("compound_groove.tga", 64, 16, lambda x, y: (60 - 3 * abs(8 - y), 60 - 3 * abs(8 - y), 70, 255)),
        ("compound_knob.tga", 16, 32, lambda x, y: (220 - 4 * abs(8 - x), 160, 60, 255)),
        ("scroll_b.tga", SCROLL_SIZE, SCROLL_SIZE, scroll),
    ] + [("toggle_%s_b.tga" % look, 16, 16, flat(rgb)) for look, rgb in TOGGLE_LOOKS] + [
        ("radio_%s_b.tga" % face, 16, 16, flat(rgb)) for face, rgb in RADIO_FACES] + [
        ("radio_focus_a.tga", RADIO_FOCUS_SIZE, RADIO_FOCUS_SIZE, radio_focus),
    ]


def board_mesh():
    """The plate around a text 64 wide and 16 high hanging below the origin."""
    mesh = kit.FlatMesh("board", texture("board_b.tga"))
    inner = (BOARD_BORDER + BOARD_PADDING) / BOARD_SIZE
    # In the board's vertex numbering: (x, y, u, v).
    m = BOARD_BORDER + BOARD_PADDING
    corners = [(-32, 0, inner, inner), (32 + m, m, 1, 0), (-32 - m, m, 0, 0), (-32 - m, -16 - m, 0, 1),
               (32, 0, 1 - inner, inner), (32 + m, -16 - m, 1, 1), (32, -16, 1 - inner, 1 - inner),
               (-32, -16, inner, 1 - inner)]
    for corner in corners:
        mesh.vertex(*corner)
    # The text area, then the border's left, top, right and bottom strips.
    for quad in ((7, 0, 4, 6), (3, 2, 0, 7), (0, 2, 1, 4), (6, 4, 1, 5), (3, 7, 6, 5)):
        mesh.quad(*quad)
    return mesh


def scroll_mesh(name="scroll", texture_path=None):
    """The parchment around a text box of 96 x 32 whose top left is the origin, the border 16
    pixels wide; its vertices numbered by the scroll's grid."""
    inner, outer = SCROLL_BORDER / SCROLL_SIZE, 1
    # (x, u) of the columns outer left, inner left, inner right, outer right; (y, v) of the rows
    # outer top, inner top, inner bottom, outer bottom.
    columns = [(-16, 0), (0, inner), (96, outer - inner), (112, outer)]
    rows = [(16, 0), (0, inner), (-32, outer - inner), (-48, outer)]
    grid = [[12, 13, 14, 15], [8, 9, 10, 11], [0, 2, 4, 6], [1, 3, 5, 7]]
    at = {grid[r][c]: (columns[c][0], rows[r][0], columns[c][1], rows[r][1]) for r in range(4) for c in range(4)}
    mesh = kit.FlatMesh(name, texture_path or texture("scroll_b.tga"))
    for n in range(16):
        mesh.vertex(*at[n])
    for r in range(3):
        for c in range(3):
            mesh.quad(grid[r + 1][c], grid[r][c], grid[r][c + 1], grid[r + 1][c + 1])
    return mesh


def ring_mesh():
    """The annulus in segments: u runs round it, v from the outer edge (0) to the inner (1)."""
    mesh = kit.FlatMesh("ring", texture("quickbattlemenu_wizring_grey_ba.tga"))
    outer, inner = [], []
    for i in range(RING_SEGMENTS + 1):
        a = 2 * math.pi * i / RING_SEGMENTS
        c, s = round(math.cos(a), 6), round(math.sin(a), 6)
        u = i / RING_SEGMENTS
        outer.append(mesh.vertex(RING_OUTER * c, RING_OUTER * s, u, 0))
        inner.append(mesh.vertex(RING_INNER * c, RING_INNER * s, u, 1))
    for i in range(RING_SEGMENTS):
        mesh.quad(inner[i], outer[i], outer[i + 1], inner[i + 1])
    return mesh


def models():
    """(model name, file name, text) of each one-level mesh."""
    plates = [
        ("frame_canvas", "a frame's canvas, one pixel square: the frame scales it to its size",
         kit.plate("frame_canvas", texture("frame_canvas.tga"), 1, 1)),
        ("frame_bevel", "a frame's bevel, one pixel wide: the frame stretches it along an edge",
         kit.plate("frame_bevel", texture("frame_bevel.tga"), 1, 6)),
        ("frame_edge", "a frame's edge tile, one of a column down each side",
         kit.plate("frame_edge", texture("frame_edge.tga"), 6, 16)),
        ("portrait_head", "a wizard's portrait, 40 x 40 about its centre",
         kit.plate("portrait_head", texture("portrait_law_a.tga"), 40, 40)),
        ("compound_groove", "the groove of a compound control",
         kit.plate("compound_groove", texture("compound_groove.tga"), 160, 16)),
        ("compound_knob", "the knob of a compound control",
         kit.plate("compound_knob", texture("compound_knob.tga"), 24, 32)),
        ("toggle", "a toggle button's plate, textured as the button's state is",
         kit.plate("toggle", texture("toggle_normal_b.tga"), 64, 32)),
        ("radio", "a radio button's face, textured as the button is selected, ghosted or neither",
         kit.plate("radio", texture("radio_off_b.tga"), RADIO_SIZE, RADIO_SIZE)),
        ("radio_focus", "a radio button's focus ring, clear inside",
         kit.plate("radio_focus", texture("radio_focus_a.tga"), RADIO_FOCUS_SIZE, RADIO_FOCUS_SIZE)),
    ]
    result = [(name, name + ".tqm", mesh.tqm(comment)) for name, comment, mesh in plates]
    result.append(("board", "board.tqm", board_mesh().tqm(
        "a text board: outer corners 3, 5, 2, 1 and inner corners 7, 6, 0, 4, laid out around its text")))
    result.append(("scroll", "scroll.tqm", scroll_mesh().tqm(
        "a scroll's parchment: a 4 x 4 grid of vertices around its text box, the borders 16 texels wide")))
    result.append(("ring", "ring.tqm", ring_mesh().tqm(
        "the wizard ring: an annulus of radii 32 and 22, retextured in the colour of a race")))
    return result


def fonts(demo):
    """The scrolls' dark ink."""
    return [(SCROLL_FONT, kit.tinted_font(
        demo, "A scroll's ink: DejaVu Sans in cells of 16 pixels, made by tools/make-gui.py from\ndejavu16.fnt.",
        (0.25, 0.14, 0.06)))]


# Dialogs

FRAME_PARTS = ["Canvas_Model frame_canvas", "Canvas_Relative_Depth 0.2",
               "Bevel_Model frame_bevel", "Bevel_Relative_Depth 0.1",
               "Edge_Tile_Model frame_edge", "Edge_Tile_Relative_Depth 0.1"]


def preload_dialogs():
    return ""


def dialogs():
    return ""


def widget_test():
    """Widget_Test's model file lines, then this family's items of it."""
    items = [
        kit.item("Board", "board", ["position 140 430"]),
        kit.item("Frame", None, ["position 480 380", "depth 6", "Width 200", "Height 96",
                                 "Edge_Tile_Pitch 32"] + FRAME_PARTS),
        kit.item("Ring", None, ["RingModel ring", "RingPosition 110 250", "RingScale 1 1 1", "RingDepth 5"]),
        kit.item("Portrait", None, ["PortraitModel portrait_head", "PortraitPosition 220 250",
                                    "PortraitScale 1 1 1", "PortraitDepth 5", "PortraitRadius 20"]),
        kit.item("Compound_Groove", None, ["model compound_groove", "position 470 250", "depth 5"]),
        kit.item("Compound_Knob", None, ["model compound_knob", "position 430 250", "depth 4"]),
    ] + scroll_items() + toggle_items() + radio_items()
    return ["model_file " + MODELS], items


# The scrolls, the toggle and the radio buttons of Widget_Test

# Property names are read in lower case: "width" is the text's wrapping width as well, and a scroll
# with "height" too keeps its size.
SCROLL_LINES = ["model scroll", "font " + SCROLL_FONT, "depth 5", "Text_Relative_Depth -0.1", "MaxLines 6"]


def scroll_items():
    return [
        kit.item("Scroll", None, ["position 300 340", "halign centre", "width 240"] + SCROLL_LINES),
        kit.item("Fixed_Scroll", None, ["position 320 240", "halign right", "width 200", "height 100",
                                        "autocentre 0 0"] + SCROLL_LINES),
    ]


def toggle_items():
    return [
        kit.item("Toggle", None, ["model toggle", "position 560 210", "depth 4"]
                 + ["%s toggle_%s_b.tga" % (name, look)
                    for name, (look, _) in zip(("Tex_Normal", "Tex_Cursor_Over", "Tex_Pressed"), TOGGLE_LOOKS)]),
        # Below the toggle, clear of the pointer on it, from the toggle's point.
        kit.item("Toggle_Tooltip", "board", ["position 0 -40", "depth 1.5"]),
    ]


def radio_lines(x, y):
    return ["position %d %d" % (x, y), "depth 4", "SelectionModel radio", "FocusModel radio_focus",
            "Focus_Model_Relative_Depth 0.5", "Unselected_Texture radio_off_b.tga",
            "Selected_Texture radio_on_b.tga", "Ghosted_Texture radio_ghost_b.tga",
            "Texture_Override_Key radio_off_b", "Tooltip_Data Radio_Tooltip"]


def radio_items():
    dispositions = ["Party_Member", "Ally", "Neutral", "Enemy"]
    return [kit.item("Disposition_%s" % name, None, radio_lines(460 + 32 * i, 44))
            for i, name in enumerate(dispositions)] + [
        kit.item("Chat_Button", None, radio_lines(600, 44)),
        # Above the button and toward the screen's middle, from its point: the texts are long.
        kit.item("Radio_Tooltip", "board", ["position -220 44", "depth 1.5"]),
    ]
