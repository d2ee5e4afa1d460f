"""The option menus: the dialog "Options_Menu" of the four tabs (screen, sound, model, game).

Models (the model set models/gui/options.lod)
- "brightness_preview": a picture of 256 x 32 for judging the brightness: a grey ramp from black
  at the left to white at the right, with a flat band of grey 128 in its middle (x 96 to 160).

Dialog "Options_Menu" (640 x 480, y up), over the main menu's night backdrop at depth 900 (far
depth 1000), dark enough behind every label for white and the tab list's orange to read, with the
watchful head at the top right:
- the frame: the title in gold at the top; the tab list on the left, four entries in a frame of
  150 x 110 at (100, 330) whose bevel the screens hide; Cancel at (240, 40) and OK at (400, 40);
- the screen tab: the resolution list (260, 360) with its label; the brightness label, the picture
  (440, 260), the slider from (300, 200) to (560, 200) with "Dark" and "Light" under its ends, the
  reset button (440, 140); without gamma two texts at (460, 300) and (460, 270) instead;
- the sound tab: three lists at (460, 370), (460, 296), (460, 236) with their labels left of
  them; the music and sound effects sliders at y 180 and 100 with their end texts, each named by
  its caption above it;
- the model tab: the actor and visual effects lists at (460, 350) and (460, 240) with their
  labels;
- the game tab: the game speed, fog of war and lights sliders at y 372, 290 and 208, each named
  by its caption above it, with its end texts under it and its reset button right of it, the first reset button under the
  watchful head; the particle list at (460, 120).

Each slider's nudge buttons move its thumb by a step of a few pixels of its 240-pixel groove over
the range that data/Options.dat gives it ("Nudge_Step", in the option's units).

Depths: the pointer at 1, texts at 2.5, buttons at 3, list frames and sliders at 5, the picture
at 8 and the backdrop at 900.
"""

from gui import controls, core, frontend, kit, qbmpbattle, widgets

FAMILY = "options"
MODELS = "models/gui/options.lod"
TEXTURES = "gui/options/Texture32/"

RAMP_WIDTH, RAMP_HEIGHT = 256, 32
MID_GREY = 128
MID_BAND = (96, 160)


def texture(name):
    return TEXTURES + name


def ramp(x, y):
    if MID_BAND[0] <= x < MID_BAND[1]:
        grey = MID_GREY
    else:
        grey = round(x * 255 / (RAMP_WIDTH - 1))
    return (grey, grey, grey, 255)


def textures():
    return [("brightness_ramp.tga", RAMP_WIDTH, RAMP_HEIGHT, ramp)]


def models():
    mesh = kit.plate("brightness_preview", texture("brightness_ramp.tga"), RAMP_WIDTH, RAMP_HEIGHT)
    return [("brightness_preview", "brightness_preview.tqm", mesh.tqm("the brightness picture: a grey ramp"))]


def fonts(demo):
    return []


def preload_dialogs():
    return ""


def widget_test():
    return None, []


# Dialog


def label(tag, x, y, halign="left", font=core.TEXT_FONT):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + font, "halign " + halign,
                                "not_solid"])


def list_box(tag, x, y, width, height):
    """A list box item with its frame and its entries' text item, centred at (x, y)."""
    return [
        kit.item(tag, None, ["Frame_Data %s_Frame" % tag, "Text_Data %s_Text" % tag, "Selection_Sound select"]),
        kit.item(tag + "_Frame", "frame", ["position %d %d" % (x, y), "depth 5", "Width %d" % width,
                                           "Height %d" % height, "Canvas_Model edit_canvas",
                                           "Canvas_Relative_Depth 0.5", "Bevel_Relative_Depth -0.1",
                                           "Edge_Tile_Relative_Depth -0.1"]),
        kit.item(tag + "_Text", None, ["position %d %d" % (x, y), "depth 4.9", "font gui/fonts/caption_idle.fnt",
                                       "halign left", "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                       "Font_Selected gui/fonts/caption_execute.fnt"]),
    ]


# The nudge of each slider in its option's units (data/Options.dat's ranges): brightness 500 to
# 2000, volumes 0 to 1000, game speed 250 to 4000, fog of war 50 to 1000; the lights' 0 to 8 take
# the default of one.
NUDGE_STEPS = {"Brightness_Slider": 25, "Music_Volume_Slider": 20, "SoundFX_Volume_Slider": 20,
               "Game_Speed_Slider": 50, "FOW_Updating_Slider": 20}


def slider(tag, x0, x1, y, caption=()):
    nudge = ["Nudge_Step %d" % NUDGE_STEPS[tag]] if tag in NUDGE_STEPS else []
    return kit.item(tag, None, ["Min_Position %d %d" % (x0, y), "Max_Position %d %d" % (x1, y), "depth 5",
                                "Trough_Hit_Action snap", "Non_Dragged_Move_Sound click",
                                "Begin_Drag_Sound select", "End_Drag_Sound click"] + nudge + list(caption)
                    + controls.SLIDER_PARTS)


# A named slider's caption ("name : value") stands this far above its groove, clear of the thumb.
CAPTION_RISE = 24


def ended_slider(tag, low_tag, high_tag, x0, x1, y, name=None, caption_x=None):
    """A slider and the texts under its two ends; with a name, its caption above it from caption_x."""
    caption = []
    items = []
    if name:
        caption_tag = tag.replace("_Slider", "_Caption")
        caption = ["AttachedTextItemTag " + caption_tag]
        items = [kit.item(caption_tag, None, ["position %d %d" % (caption_x, y + CAPTION_RISE), "depth 2.5",
                                              "font gui/fonts/caption_idle.fnt", "halign left", "not_solid",
                                              "LabelString " + name])]
    return [slider(tag, x0, x1, y, caption), label(low_tag, x0, y - 30, "centre"),
            label(high_tag, x1, y - 30, "centre")] + items


def button(tag, x, y, string_name):
    return core.captioned_button(tag, tag.replace("_Button", "_Caption"), x, y, string_name)


def frame_items():
    return [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model menu_backdrop", "position 320 240", "depth 900"]),
        label("Menu_Title_Static_Text", 320, 436, "centre", frontend.font("focus")),
        kit.item("Watchful_Head", None, ["model watchful_head", "position 588 422", "depth 400",
                                         "VirtualCursorDepth 0"]),
    ] + list_box("Navigation_List_Box", 100, 330, 150, 110) + button("Cancel_Button", 240, 40, "IDS_CANCEL") \
        + button("OK_Button", 400, 40, "IDS_OK")


def screen_items():
    return [
        label("Screen_Resolution_List_Box_Static_Text", 200, 400),
    ] + list_box("Screen_Resolution_List_Box", 300, 340, 150, 80) + [
        label("Brightness_Static_Text", 200, 280),
        kit.item("Brightness_Preview_Piccy", None, ["model brightness_preview", "position 440 250", "depth 8"]),
    ] + ended_slider("Brightness_Slider", "Dark_Static_Text", "Light_Static_Text", 320, 560, 200) \
        + button("Reset_Brightness_Button", 440, 120, "IDS_RESET") + [
        # Right of the resolution list.
        label("Brightness_Adjustment_Not_Supported_Static_Text", 460, 300, "centre"),
        label("Brightness_Adjustment_Not_Supported_Explanation_Static_Text", 460, 270, "centre"),
    ]


def sound_items():
    items = []
    for tag, y, height in (("Spatialisation", 370, 80), ("Sound_Samples", 296, 44), ("True3D", 236, 44)):
        items += [label(tag + "_List_Box_Static_Text", 200, y)]
        items += list_box(tag + "_List_Box", 460, y, 150, height)
    # The two volumes, named above their grooves, right of the low end's text.
    items += ended_slider("Music_Volume_Slider", "Music_Volume_Off_Static_Text", "Music_Volume_Max_Static_Text",
                          320, 560, 180, "IDS_OPT_MUSIC_VOLUME", 338)
    items += ended_slider("SoundFX_Volume_Slider", "SoundFX_Volume_Off_Static_Text",
                          "SoundFX_Volume_Max_Static_Text", 320, 560, 100, "IDS_OPT_SOUNDFX_VOLUME", 338)
    return items


def model_items():
    items = []
    for tag, y in (("Actor_Model_Set", 350), ("VisualFX_Model_Set", 240)):
        items += [label(tag + "_List_Box_Static_Text", 200, y)]
        items += list_box(tag + "_List_Box", 460, y, 150, 64)
    return items


def game_items():
    items = []
    for tag, low, high, reset, y, name in (
            ("Game_Speed_Slider", "Low_Game_Speed_Static_Text", "High_Game_Speed_Static_Text",
             "Reset_Game_Speed_Button", 372, "IDS_OPT_GAME_SPEED"),
            ("FOW_Updating_Slider", "Rapid_FOW_Updating_Static_Text", "Slow_FOW_Updating_Static_Text",
             "Reset_FOW_Updating_Button", 290, "IDS_OPT_FOW_INTERVAL"),
            ("Max_Lights_Slider", "Low_Max_Lights_Static_Text", "High_Max_Lights_Static_Text",
             "Reset_Max_Lights_Button", 208, "IDS_OPT_MAXIMUM_LIGHTS")):
        items += ended_slider(tag, low, high, 220, 460, y, name, 200)
        items += button(reset, 560, y - 12, "IDS_RESET")
    items += [label("Particle_Emissions_List_Box_Static_Text", 200, 120)]
    items += list_box("Particle_Emissions_List_Box", 460, 120, 150, 64)
    return items


def dialogs():
    head = (["viewport_rect 0 0 640 480", "camera_yon_clip 1000", "texture_group " + frontend.GROUP,
             "texture_group " + core.GROUP]
            + ["model_file " + m for m in (MODELS, frontend.MODELS, core.MODELS, widgets.MODELS, controls.MODELS)])
    # The session's chat over a network battle.
    menu = kit.block("dialog Options_Menu", head + frame_items() + screen_items() + sound_items() + model_items()
                     + game_items() + qbmpbattle.options_messages())
    return "// The option menus: the tab list, the four tabs' controls, Cancel and OK.\n" + menu
