"""The quick battle's game over menu: every wizard of the battle ranked, the selected one's name,
score, statistics and lives, and the ways out.

No art of its own: the portraits, rings and backdrop are the quick battle set-up's and the
widgets', the countdown clock the in-game family's.

Dialog "Game_Over_Menu" (y runs up)
- the title in gold along the top; the needle of the widgets at the top right as the head that
  follows the pointer;
- eight numbered portrait groups in two rows of four, "Portrait_1" to "Portrait_8" (a quick
  battle portrait inside a race ring, "TextureOverrideKey" naming the texture the wizard's
  portrait replaces), each with its one-line label list "Portrait_Label_<n>" in a small frame
  under it and its score "Portrait_Label_Score_Text_<n>" under that; "Portrait_Label_Text" gives
  the names' length limit and their truncation suffix;
- below, on the left, the framed wizard name, score and lives left, the countdown clock
  ("Countdown_Timer", "Countdown_Timer_Tooltip") and the Exit and Return buttons; on the right
  the statistics frame with the labels left-aligned and the values right-aligned, thirteen lines;
- "ScoreUpdating": the scores are refreshed every "UpdateInterval" (1) seconds.

Depths: the pointer at 1, texts at 2 to 2.5, buttons at 3 (the rings behind the portraits at 4),
the label lists at 4 to 5, frames at 6 and the backdrop at 10.
"""

from gui import controls, core, ingame, kit, qbmpbattle, quickbattle, widgets

FAMILY = "gameover"

COLUMNS = [80, 240, 400, 560]
ROWS = [414, 310]
LABEL_WIDTH = 140
NAME_LIMIT = 128
CAPTION = "gui/fonts/caption_idle.fnt"


def text_item(tag, x, y, align="centre", font=CAPTION, depth=2.5):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth %s" % kit.num(depth), "font " + font,
                                "halign " + align])


def frame_item(tag, x, y, width, height, depth=6):
    return kit.item(tag, "frame", ["position %d %d" % (x, y), "depth %s" % kit.num(depth), "Width %d" % width,
                                   "Height %d" % height])


def portrait_group(n):
    x = COLUMNS[(n - 1) % 4]
    y = ROWS[(n - 1) // 4]
    # The label's frame holds its one line between its gutters, so the list never scrolls it.
    label_y = y - 48
    return [
        kit.item("Portrait_%d" % n, None, [
            "model slot_portrait", "position %d %d" % (x, y), "depth 3", "TextureOverrideKey qb_blank_portrait",
            "RingModel ring", "RingPosition %d %d" % (x, y), "RingScale 0.9 0.9 1", "RingDepth 4",
            "gain_focus_sound select", "Button_Press_Sound click"]),
        kit.item("Portrait_Label_%d" % n, None, [
            "Frame_Data Portrait_Label_Frame_%d" % n, "Text_Data Portrait_Label_Line_%d" % n,
            "Selection_Sound select"]),
        kit.item("Portrait_Label_Frame_%d" % n, "frame", [
            "position %d %d" % (x, label_y), "depth 4.8", "Width %d" % LABEL_WIDTH, "Height 28",
            "Canvas_Model edit_canvas", "Canvas_Relative_Depth 0.5", "Bevel_Relative_Depth -0.1",
            "Edge_Tile_Relative_Depth -0.1"]),
        kit.item("Portrait_Label_Line_%d" % n, None, [
            "position %d %d" % (x, label_y), "depth 4", "font " + CAPTION, "halign centre",
            "Font_Cursor_Over gui/fonts/caption_focus.fnt", "Font_Selected gui/fonts/caption_execute.fnt"]),
        text_item("Portrait_Label_Score_Text_%d" % n, x, label_y - 16),
    ]


def button(tag, caption_tag, x, y, default=False):
    """A button and its caption, whose text the menu sets."""
    lines = ["position %d %d" % (x, y), "AttachedTextItemTag " + caption_tag] + (["Is_Default_Button"] if default else [])
    return [kit.item(tag, "button", lines), kit.item(caption_tag, "caption", ["position %d %d" % (x, y + 8)])]


def game_over_menu():
    lines = quickbattle.scaffold_lines((core.MODELS, widgets.MODELS, controls.MODELS, quickbattle.MODELS,
                                        ingame.MODELS))
    lines.insert(lines.index("texture_group " + quickbattle.GROUP) + 1, "texture_group " + ingame.GROUP)
    lines += [
        # In the top right corner, clear of the chat's lines above the buttons and of the title.
        kit.item("Watchful_Head", None, ["model needle", "position 600 458", "depth 5", "VirtualCursorDepth 1"]),
        text_item("Menu_Title_Static_Text", 320, 470, font="gui/fonts/caption_focus.fnt"),
        kit.item("Portrait_Label_Text", None, ["MaxLengthBeforeTruncation %d" % NAME_LIMIT,
                                               "TruncatedStringEnd IDS_TRUNCATED_END"]),
    ]
    for n in range(1, 9):
        lines += portrait_group(n)
    lines += [
        frame_item("Wizard_Name_Frame_Art", 170, 204, 260, 26),
        text_item("Wizard_Name_Text", 170, 212, font="gui/fonts/caption_focus.fnt"),
        frame_item("Score_Frame_Art", 170, 170, 260, 26),
        text_item("Score_Text", 170, 178),
        frame_item("Lives_Left_Frame_Art", 170, 136, 260, 26),
        text_item("Lives_Left_Text", 170, 144),
        # Thirteen lines inside the bevel, the frame clear of the screen's bottom edge and of the
        # second row's scores above it.
        frame_item("Stats_Frame_Art", 474, 116, 300, 224),
        text_item("Stats_Labels_Text", 334, 221, "left", core.TEXT_FONT, 2),
        text_item("Stats_Values_Text", 614, 221, "right", core.TEXT_FONT, 2),
        kit.item("Countdown_Timer", None, ["position 250 88", "scale 0.4 0.4 1", "Countdown"]
                 + [line for line in ingame.COUNTDOWN_ICON]),
        kit.item("Countdown_Timer_Tooltip", "board", ["position -40 -60", "depth 2", "font " + CAPTION]),
        kit.item("ScoreUpdating", None, ["UpdateInterval 1"]),
    ]
    lines += button("Exit_Button", "Exit_Caption", 90, 24)
    lines += button("Return_Button", "Return_Caption", 240, 24, True)
    # The session's chat over a network battle.
    lines += qbmpbattle.game_over_messages()
    return ("// The quick battle's game over menu: the wizards ranked, the selected one's record and the ways\n"
            "// out.\n" + kit.block("dialog Game_Over_Menu", lines))


def preload_dialogs():
    return ""


def dialogs():
    return game_over_menu()


def widget_test():
    return None, []


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []
