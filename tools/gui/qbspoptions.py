"""The rules, quantities and map of the quick battle options screen ("Quick_Battle_Options_Menu"),
beside the player slots of quickbattle.py, which take the upper left of the screen.

- Upper right: the title, the change map button (the chosen map's picture, "Change Map" above it,
  the map's name under it), then Proceed (the default) and Cancel.
- Lower left: the three rule lists, each under its label: magic items, statistics and talismans,
  win conditions.
- Lower middle and right: the eleven sliders in two columns, each under its caption ("label :
  value"): experience, magic items, lives, game time and selection time; the chaos, neutral and law
  talismans, mana, health and the control limit.
- The needle of the widgets follows the pointer from the right edge.

Depths as in quickbattle.py: texts at 2.5, buttons at 3, lists and sliders at 4 to 5.
"""

from gui import core, kit

CAPTION_FONT = "gui/fonts/caption_idle.fnt"

# A slider's row: its caption's top this far above the groove, so that the caption's descenders
# clear the thumb and its capitals the thumb of the row above.
SLIDER_PITCH, CAPTION_RISE = 33, 24

# (caption x, groove ends x, top row's y, item name stem, caption string name, unit string name or
# None) per slider, by column.
SLIDER_COLUMNS = [
    (248, 268, 410, 12 + 4 * SLIDER_PITCH, [
        ("Experience_Points", "IDS_QB_EXPERIENCE_POINTS", None),
        ("Magic_Items", "IDS_QB_MAGIC_ITEMS", None),
        ("Lives", "IDS_QB_LIVES", None),
        ("Game_Time", "IDS_QB_GAME_TIME", "IDS_QB_MINUTES"),
        ("Selection_Time", "IDS_QB_SELECTION_TIME", "IDS_QB_MINUTES"),
    ]),
    (446, 466, 604, 12 + 5 * SLIDER_PITCH, [
        ("No_Of_Chaos_Talisman", "IDS_QB_CHAOS_TALISMANS", None),
        ("No_Of_Neutral_Talisman", "IDS_QB_NEUTRAL_TALISMANS", None),
        ("No_Of_Law_Talisman", "IDS_QB_LAW_TALISMANS", None),
        ("Mana_Level", "IDS_QB_MANA_LEVEL", None),
        ("Health_Level", "IDS_QB_HEALTH_LEVEL", None),
        ("Control_Limit", "IDS_QB_CONTROL_LIMIT", None),
    ]),
]

# The nudge of a slider in its setting's units, so that each click moves the thumb a few pixels of
# its groove of about 140 (data/parmdata.dat's ranges: experience 0 to 1000, game time 5 to 60,
# selection time 10 to 120, mana and health 50 to 300); the others' ranges take the default of one.
NUDGE_STEPS = {"Experience_Points": 25, "Game_Time": 5, "Selection_Time": 5, "Mana_Level": 10, "Health_Level": 10}

# (list box stem, frame top y, entries): each frame holds its entries between its gutters.
LISTS = [("Magic_Items", 186, 3), ("Statistics_And_Talisman", 118, 2), ("Win_Conditions", 62, 2)]
LIST_X, LIST_WIDTH, LABEL_X = 180, 112, 10
ENTRY_HEIGHT, GUTTER = 16, 6


def text(tag, x, y, halign="left", font=CAPTION_FONT):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + font, "halign " + halign])


def list_box(stem, top, entries):
    tag = stem + "_List_Box"
    height = entries * ENTRY_HEIGHT + 2 * GUTTER
    y = top - height // 2
    return [
        text(tag + "_Static_Text", LABEL_X, top - GUTTER),
        kit.item(tag, None, ["Frame_Data %s_Frame" % tag, "Text_Data %s_Text" % tag, "Selection_Sound select"]),
        kit.item(tag + "_Frame", "frame", ["position %d %d" % (LIST_X, y), "depth 4.8", "Width %d" % LIST_WIDTH,
                                           "Height %d" % height, "Canvas_Model edit_canvas",
                                           "Canvas_Relative_Depth 0.5", "Bevel_Relative_Depth -0.1",
                                           "Edge_Tile_Relative_Depth -0.1"]),
        kit.item(tag + "_Text", None, ["position %d %d" % (LIST_X, y), "depth 4", "font " + CAPTION_FONT,
                                       "halign left", "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                       "Font_Selected gui/fonts/caption_execute.fnt"]),
    ]


def slider(stem, label, unit, caption_x, x0, x1, y, parts):
    caption = ["position %d %d" % (caption_x, y + CAPTION_RISE), "depth 2.5", "font " + CAPTION_FONT, "halign left",
               "LabelString " + label] + (["UnitString " + unit] if unit else [])
    return [
        kit.item(stem + "_Caption", None, caption),
        kit.item(stem + "_Slider", None, ["Min_Position %d %d" % (x0, y), "Max_Position %d %d" % (x1, y), "depth 5",
                                          "AttachedTextItemTag %s_Caption" % stem, "Trough_Hit_Action page",
                                          "Non_Dragged_Move_Sound click"]
                 + (["Nudge_Step %d" % NUDGE_STEPS[stem]] if stem in NUDGE_STEPS else []) + parts),
    ]


def items(slider_parts):
    """The screen's items beyond the player slots; slider_parts names a slider's models."""
    lines = [
        text("Menu_Title_Static_Text", 520, 456, "centre", "gui/fonts/caption_focus.fnt"),
        kit.item("Change_Map_Button", None, [
            "model map_button", "position 520 360", "depth 3", "AttachedTextItemTag Change_Map_Caption",
            "Preview_Texture_Override_Key qb_map_button_blank", "gain_focus_sound select",
            "Button_Press_Sound click"]),
        kit.item("Change_Map_Caption", "caption", ["position 520 424", "DisplayString IDS_QB_CHANGE_MAP"]),
        text("Change_Map_Current_Selection_Text", 520, 296, "centre"),
    ]
    lines += core.captioned_button("Proceed_Button", "Proceed_Caption", 520, 262, "IDS_QB_PROCEED", True)
    lines += core.captioned_button("Cancel_Button", "Cancel_Caption", 520, 222, "IDS_CANCEL")
    for stem, top, entries in LISTS:
        lines += list_box(stem, top, entries)
    for caption_x, x0, x1, top, rows in SLIDER_COLUMNS:
        for index, (stem, label, unit) in enumerate(rows):
            lines += slider(stem, label, unit, caption_x, x0, x1, top - SLIDER_PITCH * index, slider_parts)
    lines.append(kit.item("Watchful_Head", None, ["model needle", "position 615 456", "depth 5",
                                                  "VirtualCursorDepth 1"]))
    return lines
