"""The front end: the main menu, the quick battle menu and the dialogs of the start-up films.

Models (the model set models/gui/frontend.lod)
- "menu_backdrop": the main menu's 640 x 480 backdrop, a night over the hills of Greenvale with a
  castle on the far ridge, the moon and stars (none behind the campaign screens' title and prompt).
- "quick_backdrop": the quick battle menu's backdrop, the same hills at dusk under a red sky, two
  banners facing each other across the vale.
- "menu_ornament": a golden crest of 320 x 120 with a red stone, above the main menu's buttons.
- "menu_button": a button of 232 x 44, a dark violet plate in a bronze rim. Its model plays the
  widget states: On_Idle as modelled; On_Focus lighter, in a bright gold rim; On_Execute sunk to
  0.95 of its size, darker and shaded from below; On_Disable grey at half opacity.
- "watchful_head": an owl's head, a box of 64 pixels with its face toward the camera, which the
  quick battle menu turns to follow the pointer.

Fonts: "menu_idle", "menu_focus", "menu_disable" and "menu_execute", the 24-pixel DejaVu atlas
(dejavu24.fnt, from tools/fontatlas) in a button state's colour: cream, gold, grey and orange.

Dialogs
- "Main_Menu": the backdrop, the crest at the top, five captioned buttons down the middle (New
  Game, Load Game, Quick Battle, Options, Quit), the campaign family's Campaigns button under them
  and the version line at the bottom right.
- "Quick_Battle_Menu": the backdrop, the title in gold at the top, the buttons Single Player,
  Multiplayer and Cancel (which starts with the focus), and the watchful head on the right. Its far depth is 1000, so that the
  head, at depth 400, turns only a little toward the pointer at depth 0.
- "Zare_Brenwick_Ident_Screen", "Zare_Orvane_Screen", "Zare_Screen", "Zare_Team_Photo": the films'
  dialogs, each the item "Zare" whose "Movie" names the film, lit by data/environments/films.env,
  whose background is black.

Depths run from the camera: the pointer at 1, captions at 2.5, buttons at 3, the crest at 8 and the
backdrops at 10 (900 in the quick battle menu).
"""

import math

from gui import core, kit

FAMILY = "frontend"
MODELS = "models/gui/frontend.lod"
TEXTURES = "gui/frontend/Texture32/"
GROUP = "Menu"
FILM_ENVIRONMENT = "data/environments/films.env"

BUTTON_WIDTH = 232
BUTTON_HEIGHT = 44

# The menu fonts: the 24-pixel DejaVu atlas in the colour of each button state.
MENU_FONTS = [("idle", (1, 0.94, 0.82)), ("focus", (1, 0.84, 0.3)), ("disable", (0.55, 0.55, 0.55)),
              ("execute", (1, 0.6, 0.2))]


def texture(name):
    return TEXTURES + name


def font(state):
    return "gui/fonts/menu_%s.fnt" % state


def noise(x, y, seed=0):
    """A repeatable value 0 to 1 for a texel."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(p + (q - p) * t for p, q in zip(a, b))


# Textures (y runs down from the top row)


def ridge(x, base, waves):
    return base + sum(amplitude * math.sin(x / length + phase) for amplitude, length, phase in waves)


# Boxes of the 640 x 480 screen (left, top, right, bottom, y down) that the night sky keeps free of
# stars: the campaign screens' title and their region prompt below the preview.
STARLESS = [(180, 36, 460, 74), (60, 242, 300, 270)]


def starless(x, y):
    """Whether the texel (x, y) of the 256 x 256 night sky shows within a STARLESS box (a texel's
    margin for the filtering)."""
    sx, sy = x * 640 / 256, y * 480 / 256
    return any(left - 5 <= sx <= right + 3 and top - 4 <= sy <= bottom + 2 for left, top, right, bottom in STARLESS)


def night(x, y):
    """The main menu's backdrop, 256 x 256."""
    far = ridge(x, 176, [(9, 23, 0.5), (4, 7, 1.0)])
    near = ridge(x, 206, [(12, 37, 2.0), (5, 11, 0.3)])
    castle = (58 <= x <= 92 and y >= far - 22) or any(abs(x - tx) <= 4 and y >= far - 36 for tx in (60, 90)) \
        or (72 <= x <= 78 and y >= far - 46)
    window = castle and (x in (62, 88) and far - 30 <= y <= far - 27 or x == 75 and far - 40 <= y <= far - 37)
    if y >= near:
        return mix((26, 22, 40), (12, 10, 20), (y - near) / 50) + (255,)
    if window:
        return (250, 210, 110, 255)
    if castle or y >= far:
        return mix((44, 34, 70), (30, 24, 50), (y - far) / 30) + (255,)
    moon = (x - 196) ** 2 + (y - 52) ** 2
    if moon <= 15 ** 2:
        return mix((248, 244, 220), (214, 208, 180), ((x - 196) + (y - 52)) / 30 + 0.5) + (255,)
    sky = mix((8, 10, 36), (88, 54, 104), (y / far) ** 1.6)
    glow = max(0.0, 1 - math.sqrt(moon) / 60) * 40
    sky = tuple(c + glow for c in sky)
    if y < 150 and noise(x, y) > 0.994 and not starless(x, y):
        return (230, 232, 255, 255)
    return sky + (255,)


def dusk(x, y):
    """The quick battle menu's backdrop, 256 x 256: red sky, green hills, two banners."""
    far = ridge(x, 168, [(10, 29, 1.5), (4, 9, 0.2)])
    near = ridge(x, 204, [(8, 41, 0.7), (4, 13, 2.1)])
    for pole, flag in ((56, (60, 110, 220)), (200, (210, 40, 40))):
        top = near - 60
        if abs(x - pole) <= 1 and top <= y < near + 4:
            return (40, 30, 20, 255)
        side = 1 if pole < 128 else -1
        dx = (x - pole) * side
        if 2 <= dx <= 30 and top + 2 <= y <= top + 18 + 2 * math.sin(dx / 5):
            return mix(flag, tuple(c * 0.6 for c in flag), dx / 30) + (255,)
    if y >= near:
        return mix((36, 70, 34), (16, 36, 18), (y - near) / 50) + (255,)
    if y >= far:
        return mix((70, 74, 50), (46, 56, 40), (y - far) / 36) + (255,)
    sun = (x - 128) ** 2 + (y - far + 16) ** 2
    if sun <= 22 ** 2:
        return (255, 214, 120, 255)
    sky = mix((70, 16, 30), (236, 120, 50), (y / far) ** 1.3)
    return tuple(c + max(0.0, 1 - math.sqrt(sun) / 90) * 30 for c in sky) + (255,)


GOLD = (232, 184, 72)


def ornament(x, y):
    """The crest, 256 x 96: a gilded diamond with a red stone and two tapering bars."""
    dx, dy = abs(x - 127.5), y - 47.5
    shade = 1.15 - (y / 96) * 0.5
    gold = tuple(min(255, c * shade) for c in GOLD)
    if dx / 20 + abs(dy) / 20 <= 1:
        return mix((255, 90, 96), (150, 16, 30), (x - 108 + y - 28) / 40) + (255,)
    if dx / 44 + abs(dy) / 44 <= 1:
        rim = dx / 44 + abs(dy) / 44 > 0.9 or dx / 20 + abs(dy) / 20 <= 1.12
        return (tuple(c * 0.7 for c in gold) if rim else gold) + (255,)
    if 40 <= dx <= 118 and abs(dy) <= 6 * (1 - (dx - 40) / 100):
        return gold + (255,)
    if (dx - 118) ** 2 + dy ** 2 <= 7 ** 2:
        return gold + (255,)
    return (0, 0, 0, 0)


BUTTON_LOOKS = {
    # (top colour, bottom colour, rim colour, lit from below)
    "idle": ((74, 46, 96), (36, 22, 52), (168, 124, 58), False),
    "focus": ((118, 80, 150), (66, 42, 98), (255, 214, 90), False),
    "execute": ((16, 8, 24), (38, 24, 54), (140, 100, 44), True),
    "disable": ((100, 100, 100), (66, 66, 66), (128, 128, 128), False),
}


def menu_button(look):
    top, bottom, rim, from_below = BUTTON_LOOKS[look]

    def colour(x, y):
        if x < 3 or y < 3 or x >= 253 or y >= 61:
            edge = 0.75 if (x < 1 or y < 1 or x >= 255 or y >= 63) else 1.0
            return tuple(c * edge for c in rim) + (255,)
        body = mix(top, bottom, (y - 3) / 58)
        light = 24 if (y < 6) != from_below and (y < 6 or y >= 58) else 0
        return tuple(c + light + noise(x, y, 3) * 6 for c in body) + (255,)
    return colour


def owl_head(x, y):
    """The head's texture, 128 x 64: the face on the left half (feathers, two round eyes and a
    beak), the feathers of its sides on the right half."""
    if x >= 64:
        base = mix((120, 88, 54), (80, 58, 36), y / 64)
        return tuple(c - 16 * ((x * 3 + y) % 11 < 2) for c in base) + (255,)
    feathers = mix((150, 112, 70), (96, 70, 44), y / 64)
    feathers = tuple(c - 18 * ((x + 2 * y) % 9 == 0) for c in feathers)
    for ex in (20, 44):
        d2 = (x - ex) ** 2 + (y - 26) ** 2
        if d2 <= 5 ** 2:
            return (16, 12, 10, 255)
        if d2 <= 11 ** 2:
            return (252, 196, 40, 255)
        if d2 <= 13 ** 2:
            return (60, 40, 24, 255)
    if abs(x - 31.5) <= (y - 34) / 2 + 0.5 and 34 <= y <= 46:
        return (220, 150, 40, 255)
    return feathers + (255,)


def textures():
    result = [
        ("menu_backdrop.tga", 256, 256, night),
        ("quick_backdrop.tga", 256, 256, dusk),
        ("menu_ornament_a.tga", 256, 96, ornament),
        ("owl_head.tga", 128, 64, owl_head),
    ]
    result += [("menu_button_%s.tga" % look, 256, 64, menu_button(look)) for look in BUTTON_LOOKS]
    return result


# Models


def head_mesh(size):
    """A box of the size centred on its origin: the face on its +x side toward the camera, the
    feathered sides around it (the right half of the texture); the back is never seen."""
    h = size / 2
    mesh = kit.SpaceMesh("watchful_head", texture("owl_head.tga"))
    # The dialog's x runs along the model's -y and its y along +z; v runs down the picture.
    face = [mesh.vertex(h, h, -h, 0, 1), mesh.vertex(h, h, h, 0, 0), mesh.vertex(h, -h, h, 0.5, 0),
            mesh.vertex(h, -h, -h, 0.5, 1)]
    mesh.quad(*face)
    for y in (h, -h):
        mesh.quad(mesh.vertex(h, y, -h, 0.5, 1), mesh.vertex(h, y, h, 0.5, 0), mesh.vertex(-h, y, h, 1, 0),
                  mesh.vertex(-h, y, -h, 1, 1))
    for z in (h, -h):
        mesh.quad(mesh.vertex(h, h, z, 0.5, 1), mesh.vertex(h, -h, z, 1, 1), mesh.vertex(-h, -h, z, 1, 0),
                  mesh.vertex(-h, h, z, 0.5, 0))
    return mesh


def models():
    plates = [
        ("menu_backdrop", "the main menu's backdrop, the whole 640 x 480 screen",
         kit.plate("menu_backdrop", texture("menu_backdrop.tga"), 640, 480)),
        ("quick_backdrop", "the quick battle menu's backdrop, the whole 640 x 480 screen",
         kit.plate("quick_backdrop", texture("quick_backdrop.tga"), 640, 480)),
        ("menu_ornament", "the main menu's crest",
         kit.plate("menu_ornament", texture("menu_ornament_a.tga"), 320, 120)),
        ("menu_button_plate", "a menu button's plate",
         kit.plate("menu_button_plate", texture("menu_button_idle.tga"), BUTTON_WIDTH, BUTTON_HEIGHT)),
    ]
    result = [(None if name == "menu_button_plate" else name, name + ".tqm", mesh.tqm(comment))
              for name, comment, mesh in plates]
    result.append(("watchful_head", "watchful_head.tqm", head_mesh(64).tqm(
        "the watchful head: a box with the face toward the camera")))
    result.append(("menu_button", "menu_button.edf", kit.edf(
        "A menu button: the plate in its rim and its widget state animations.",
        "menu_button_plate.tqm",
        [("On_Idle", [kit.steady_scale(1)]),
         ("On_Focus", [kit.glow(texture("menu_button_focus"), (255, 255, 255))]),
         ("On_Disable", [kit.fade(texture("menu_button_disable"), (255, 255, 255), 0.5)]),
         ("On_Execute", [kit.steady_scale(0.95), kit.glow(texture("menu_button_execute"), (255, 255, 255))])])))
    return result


# Fonts


def fonts(demo):
    return [(font(state), kit.tinted_font(
        demo, "A menu button's %s caption: DejaVu Sans in cells of 24 pixels, made by tools/make-gui.py\n"
        "from dejavu24.fnt." % state, rgb, "dejavu24")) for state, rgb in MENU_FONTS]


def files():
    """Other files of the family: the films' environment."""
    env = ("// The films' dialogs: a black ground behind the film, made by tools/make-gui.py.\n"
           "w4dsimpleenvironment\n{\n    light ( 1 0 0 )\n    colour ( 128 128 128 )\n"
           "    ambient ( 128 128 128 )\n    background_colour ( 0 0 0 )\n}\n")
    return [(FILM_ENVIRONMENT, env.encode("utf-8"))]


# Dialogs


def scaffold_lines(extra=()):
    return (["viewport_rect 0 0 640 480", "texture_group " + GROUP, "texture_group " + core.GROUP,
             "model_file " + MODELS, "model_file " + core.MODELS] + list(extra))


def button(tag, caption_tag, x, y, string_name, extra=()):
    """A menu button item and its caption item, the text centred on the plate."""
    return [kit.item(tag, "menu_button", ["position %d %d" % (x, y), "AttachedTextItemTag " + caption_tag]
                     + list(extra)),
            kit.item(caption_tag, "menu_caption", ["position %d %d" % (x, y + 13), "DisplayString " + string_name])]


def prototypes():
    menu_button_item = kit.block("prototype_item menu_button", [
        "model menu_button", "depth 3", "gain_focus_sound select", "Button_Press_Sound click"])
    caption = kit.block("prototype_item menu_caption", [
        "font " + font("idle"), "halign centre", "depth 2.5"]
        + ["Font_On_%s %s" % (state.capitalize(), font(state)) for state, _ in MENU_FONTS])
    return ("// The front end's buttons and their captions in the 24-pixel menu fonts.\n"
            + menu_button_item + "\n" + caption)


def film_dialog(name, movie):
    return kit.block("dialog " + name, [
        "texture_group " + core.GROUP, "environment_file " + FILM_ENVIRONMENT,
        kit.item("Zare", None, ["Movie " + movie]),
    ])


def dialogs():
    from gui import campaign  # it builds on this family
    main_menu = kit.block("dialog Main_Menu", scaffold_lines() + [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model menu_backdrop", "position 320 240", "depth 10"]),
        kit.item("Ornament_Art", None, ["model menu_ornament", "position 320 404", "depth 8"]),
    ] + button("New_Game_Button", "New_Game_Caption", 320, 300, "IDS_MENU_NEW_GAME", ["Start_With_Focus"])
      + button("Load_Game_Button", "Load_Game_Caption", 320, 246, "IDS_MENU_LOAD_GAME")
      + button("Quick_Battle_Button", "Quick_Battle_Caption", 320, 192, "IDS_MENU_QUICK_BATTLE")
      + button("Options_Button", "Options_Caption", 320, 138, "IDS_MENU_OPTIONS")
      + button("Quit_Button", "Quit_Caption", 320, 84, "IDS_MENU_QUIT")
      + campaign.main_menu_button() + [
        kit.item("Version_Text", None, ["position 628 26", "depth 2.5", "font " + core.TEXT_FONT,
                                        "halign right", "not_solid"]),
    ])
    quick = kit.block("dialog Quick_Battle_Menu", scaffold_lines(["camera_yon_clip 1000"]) + [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model quick_backdrop", "position 320 240", "depth 900"]),
        kit.item("Menu_Title_Static_Text", None, ["position 320 436", "depth 2.5", "font " + font("focus"),
                                                  "halign centre", "not_solid"]),
    ] + button("Single_Player_Button", "Single_Player_Caption", 250, 300, "IDS_MENU_SINGLE_PLAYER")
      + button("Multiplayer_Button", "Multiplayer_Caption", 250, 246, "IDS_MENU_MULTIPLAYER")
      # Back has the focus while Single Player stays disabled.
      + button("Cancel_Button", "Cancel_Caption", 250, 120, "IDS_MENU_BACK", ["Start_With_Focus"]) + [
        kit.item("Watchful_Head", None, ["model watchful_head", "position 500 272", "depth 400",
                                         "VirtualCursorDepth 0"]),
    ])
    films = [film_dialog("Zare_Brenwick_Ident_Screen", "movies/ident.avi"),
             film_dialog("Zare_Orvane_Screen", "movies/publisher.avi"),
             film_dialog("Zare_Screen", "movies/intro.4xm"),
             film_dialog("Zare_Team_Photo", "movies/photo.avi")]
    return "\n".join([
        prototypes(),
        "// The main menu: the crest above five buttons, the version line at the bottom right.\n" + main_menu,
        "// The quick battle menu: a battle on this machine or over the network, or back.\n" + quick,
        "// The films of the start-up and the photo of the main menu.\n" + "\n".join(films),
    ])


def preload_dialogs():
    return ""


def widget_test():
    return None, []
