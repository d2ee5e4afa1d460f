"""The quick battle's character menu: the chosen wizard in its ring, the experience points left,
three statistic bars and the talisman box, each with its decrement and increment buttons and the
price of the next step, and the countdown of the selection time.

No textures of its own: the bar is the loading bar's fill (core), its trough and the slots'
backgrounds the sliders' groove (controls, lit blue while focused), the buttons the quick battle
set-up's gold arrows, the talismans the portmanteau's and their marks the widgets' radio face.

Models (the model set models/gui/charactermenu.lod)
- "stat_bar": the bar, one unit wide and 14 high with its origin at its left edge: an item scales
  it to the bar's full width;
- "stat_bar_back": the bar's trough, 212 x 22 about its centre, with On_Idle and On_Focus;
- "spender_dec", "spender_inc": the buttons, arrows of 20 x 20; On_Focus larger, On_Execute
  smaller, On_Disable grey and half clear;
- "talisman_slot": a talisman, 22 x 22; "talisman_mark": its spell mark, 8 x 8;
  "talisman_slot_back": a slot's background, 30 x 30, with On_Idle and On_Focus.

Dialog "Quick_Battle_Character_Menu" (y runs up): the title along the top; on the left the
portrait in its ring, the framed wizard name and experience text and the countdown clock on its
background; on the right "Health_Stat_Bar", "Mana_Stat_Bar" and "Control_Limit_Stat_Bar" in rows
(label, decrement, bar with its value above, increment, price) under the price column's caption,
and "Talisman_Box", 6 columns by 3 rows; the notice of talismans that come with the wizard under
the box; Cancel and Portmanteau at the bottom and the needle of the widgets as the head that
follows the pointer.

Depths: the pointer at 1, texts at 2 to 2.5, buttons and bars at 3, the bars' troughs and the
slots' backgrounds at 4, frames at 6 and the backdrop at 10.
"""

from gui import controls, core, ingame, kit, multiplayer, quickbattle, widgets

FAMILY = "charactermenu"
MODELS = "models/gui/charactermenu.lod"

BAR_LEFT, BAR_WIDTH, BAR_HEIGHT = 350, 200, 14
BAR_ROWS = [("Health_Stat_Bar", "Health", "IDS_CM_HEALTH", 390),
            ("Mana_Stat_Bar", "Mana", "IDS_CM_MANA", 330),
            ("Control_Limit_Stat_Bar", "Control_Limit", "IDS_CM_CONTROL_LIMIT", 270)]
LABEL_X, DEC_X, INC_X, COST_X = 215, 325, 575, 615
TALISMAN_FIRST = (365, 205)
TALISMAN_COLUMNS, TALISMAN_ROWS, TALISMAN_PITCH = 6, 3, 34
CAPTION = "gui/fonts/caption_idle.fnt"


def textures():
    return []


# Models

def button_states(arrow):
    """Larger while focused, smaller while pressed, grey and half clear while disabled."""
    return [("On_Idle", [kit.steady_scale(1)]), ("On_Focus", [kit.steady_scale(1.2)]),
            ("On_Execute", [kit.steady_scale(0.85)]),
            ("On_Disable", [kit.fade(quickbattle.texture(arrow), (110, 110, 110), 0.5)])]


def lit(mesh_file, comment):
    """The groove's texture, lit blue while the control has the focus."""
    return kit.edf(comment, mesh_file, [
        ("On_Idle", [kit.glow(controls.texture("controls_trough_idle"), (255, 255, 255))]),
        ("On_Focus", [kit.glow(controls.texture("controls_trough_focus"), (255, 255, 255))])])


def models():
    """(model name or None for a mesh that only a description uses, file name, text)."""
    meshes = [
        ("stat_bar", "a statistic's bar, one unit wide from its left edge: the item scales it",
         kit.plate("stat_bar", core.texture("core_bar_fill.tga"), 1, BAR_HEIGHT, origin=(0, 0.5))),
        ("talisman_slot", "a talisman of the box, 22 x 22",
         kit.plate("talisman_slot", "gui/portmanteau/Texture32/pm_talisman.tga", 22, 22)),
        ("talisman_mark", "the spell mark on a talisman, 8 x 8",
         kit.plate("talisman_mark", widgets.texture("radio_on_b.tga"), 8, 8)),
    ]
    plates = [
        ("stat_bar_back_plate", "a bar's trough, 212 x 22",
         kit.plate("stat_bar_back_plate", controls.texture("controls_trough_idle.tga"), BAR_WIDTH + 12, 22)),
        ("talisman_slot_back_plate", "a talisman slot's background, 30 x 30",
         kit.plate("talisman_slot_back_plate", controls.texture("controls_trough_idle.tga"), 30, 30)),
        ("spender_dec_plate", "a step down: the gold arrow to the left, 20 x 20",
         kit.plate("spender_dec_plate", quickbattle.texture("qb_arrow_left.tga"), 20, 20)),
        ("spender_inc_plate", "a step up: the gold arrow to the right, 20 x 20",
         kit.plate("spender_inc_plate", quickbattle.texture("qb_arrow_right.tga"), 20, 20)),
    ]
    result = [(name, name + ".tqm", mesh.tqm(comment)) for name, comment, mesh in meshes]
    result += [(None, name + ".tqm", mesh.tqm(comment)) for name, comment, mesh in plates]
    result += [
        ("stat_bar_back", "stat_bar_back.edf", lit("stat_bar_back_plate.tqm", "A bar's trough.")),
        ("talisman_slot_back", "talisman_slot_back.edf",
         lit("talisman_slot_back_plate.tqm", "A talisman slot's background.")),
        ("spender_dec", "spender_dec.edf",
         kit.edf("A spender's step down.", "spender_dec_plate.tqm", button_states("qb_arrow_left"))),
        ("spender_inc", "spender_inc.edf",
         kit.edf("A spender's step up.", "spender_inc_plate.tqm", button_states("qb_arrow_right"))),
    ]
    return result


def fonts(demo):
    return []


# Dialogs


def text_item(tag, x, y, align="centre", font=CAPTION, depth=2.5, extra=()):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth %s" % kit.num(depth), "font " + font,
                                "halign " + align] + list(extra))


def arrow(tag, model, x, y):
    return kit.item(tag, None, ["model " + model, "position %d %d" % (x, y), "depth 3", "gain_focus_sound select"])


def control_lines(prefix, label_string, y):
    """The parts of a control whose row is at y: its label, buttons, value text and price."""
    return [
        text_item(prefix + "_Label", LABEL_X, y + 8, "left", extra=["LabelString " + label_string]),
        arrow(prefix + "_Dec_Button", "spender_dec", DEC_X, y),
        arrow(prefix + "_Inc_Button", "spender_inc", INC_X, y),
        text_item(prefix + "_Value_Text", BAR_LEFT + BAR_WIDTH // 2, y + 30, font=core.TEXT_FONT, depth=2),
        text_item(prefix + "_Cost_Text", COST_X, y + 8, font=core.TEXT_FONT, depth=2),
    ]


def tags(prefix):
    return ["LabelItemTag %s_Label" % prefix, "DecButtonItemTag %s_Dec_Button" % prefix,
            "IncButtonItemTag %s_Inc_Button" % prefix, "ValueTextItemTag %s_Value_Text" % prefix,
            "CostTextItemTag %s_Cost_Text" % prefix, "Button_Press_Sound spender_press",
            "GainFocusSound spender_focus"]


def bar_items(tag, prefix, label_string, y):
    return [kit.item(tag, None, ["model stat_bar", "position %d %d" % (BAR_LEFT, y), "depth 3",
                                 "scale %d 1 1" % BAR_WIDTH, "Max_Width %d" % BAR_WIDTH,
                                 "Height %d" % BAR_HEIGHT, "BackgroundItemTag %s_Background" % prefix]
                     + tags(prefix)),
            kit.item(prefix + "_Background", None, ["model stat_bar_back",
                                                    "position %d %d" % (BAR_LEFT + BAR_WIDTH // 2, y), "depth 4"])
            ] + control_lines(prefix, label_string, y)


def talisman_items():
    x0, y0 = TALISMAN_FIRST
    middle = y0 - TALISMAN_PITCH
    centre = x0 + TALISMAN_PITCH * (TALISMAN_COLUMNS - 1) // 2
    lines = [
        kit.item("Talisman_Box", None, [
            "TalismanItemTag Talisman_Slot", "TalismanSpellItemTag Talisman_Mark",
            "TalismanBackgroundItemTag Talisman_Slot_Background", "No_Of_Columns %d" % TALISMAN_COLUMNS,
            "Column_Width %d" % TALISMAN_PITCH, "No_Of_Rows %d" % TALISMAN_ROWS, "Row_Height %d" % TALISMAN_PITCH]
            + tags("Talisman")),
        kit.item("Talisman_Slot", None, ["model talisman_slot", "position %d %d" % (x0, y0), "depth 3"]),
        kit.item("Talisman_Mark", None, ["model talisman_mark", "position %d %d" % (x0, y0), "depth 2.8"]),
        kit.item("Talisman_Slot_Background", None, ["model talisman_slot_back", "position %d %d" % (x0, y0),
                                                    "depth 4"]),
    ]
    lines += [
        text_item("Talisman_Label", LABEL_X, middle + 8, "left", extra=["LabelString IDS_CM_TALISMANS"]),
        arrow("Talisman_Dec_Button", "spender_dec", DEC_X, middle),
        arrow("Talisman_Inc_Button", "spender_inc", INC_X, middle),
        text_item("Talisman_Value_Text", centre, y0 + 30, font=core.TEXT_FONT, depth=2),
        text_item("Talisman_Cost_Text", COST_X, middle + 8, font=core.TEXT_FONT, depth=2),
        text_item("Talisman_As_Selected_Character_Static_Text", centre, y0 - 3 * TALISMAN_PITCH, depth=2),
    ]
    return lines


def frame_item(tag, x, y, width, height):
    return kit.item(tag, "frame", ["position %d %d" % (x, y), "depth 6", "Width %d" % width,
                                   "Height %d" % height])


def character_menu():
    lines = quickbattle.scaffold_lines((core.MODELS, widgets.MODELS, controls.MODELS, quickbattle.MODELS,
                                        ingame.MODELS, MODELS))
    lines.insert(lines.index("texture_group " + quickbattle.GROUP) + 1, "texture_group " + ingame.GROUP)
    lines.insert(lines.index("texture_group " + ingame.GROUP) + 1, "texture_group portmanteau")
    lines += [
        kit.item("Watchful_Head", None, ["model needle", "position 40 80", "depth 5", "VirtualCursorDepth 1"]),
        text_item("Menu_Title_Static_Text", 320, 470, font="gui/fonts/caption_focus.fnt"),
        kit.item("Portrait", None, [
            "PortraitModel portrait_head", "PortraitPosition 110 370", "PortraitScale 1.5 1.5 1",
            "PortraitDepth 3", "RingModel ring", "RingPosition 110 370", "RingScale 1.4 1.4 1", "RingDepth 4"]),
        frame_item("Wizard_Name_Frame_Art", 110, 290, 180, 26),
        text_item("Wizard_Name_Text", 110, 298, font="gui/fonts/caption_focus.fnt"),
        frame_item("Experience_Points_Frame_Art", 110, 250, 180, 26),
        text_item("Experience_Points_Text", 110, 258),
        kit.item("Countdown_Timer", None, ["position 110 160", "scale 0.5 0.5 1", "Countdown"]
                 + ingame.COUNTDOWN_ICON),
        kit.item("Countdown_Timer_Tooltip", "board", ["position -40 -60", "depth 2", "font " + CAPTION]),
        kit.item("Countdown_Timer_Background", None, ["model talisman_slot_back", "position 110 160", "depth 6",
                                                      "scale 3 3 1"]),
        text_item("Bar_Cost_Text_Label", COST_X, 430),
    ]
    for tag, prefix, label_string, y in BAR_ROWS:
        lines += bar_items(tag, prefix, label_string, y)
    lines += talisman_items()
    lines += core.captioned_button("Cancel_Button", "Cancel_Caption", 100, 30, "IDS_CANCEL")
    lines += core.captioned_button("Portmanteau_Button", "Portmanteau_Caption", 540, 30, "IDS_CM_PORTMANTEAU",
                                   default=True)
    # The multiplayer form's chat (it has no cancel button): the messages over the chat line at the
    # bottom left.
    lines += multiplayer.messages(10, 70, 400, 3)
    return ("// The quick battle's character menu: the wizard, its experience and the statistics it buys.\n"
            + kit.block("dialog Quick_Battle_Character_Menu", lines))


def preload_dialogs():
    return ""


def dialogs():
    return character_menu()


def widget_test():
    return None, []
