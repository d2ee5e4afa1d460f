"""The chat line and the message display on a screen of their own.

No art of its own: the core's pointer, test backdrop and caption fonts, and the battle overlay's
dark plate (models/gui/cursors.lod, "league_table_back") as the messages' panel.

Dialog "Chat_Test": a 640 x 480 screen over the flat test backdrop. "Messages" shows its lines
from (40, 440) downward in the idle caption font, 400 wide, at most 5 lines, each for 10 s,
checked every second, on the plate "Chat_Messages_Back" (three quarters opaque) with a border of
6 all round; its chat line is the prompt "Chat_Prompt" and the edit box "Chat_Edit_Box", whose
text item "Chat_Edit_Text" gives the line's width (400) and the box's height. The line's items
stand anywhere: the display places the open line under its lines. "Name_Box", an edit box in the
frame "Name_Frame" (200 x 26 at (140, 40)), takes the focus from the line when the pointer enters it.
"""

from gui import core, ingame, kit, widgets

FAMILY = "chat"
FONT = "font gui/fonts/caption_idle.fnt"


def chat_test():
    # The overlay's model set takes textures of the overlay's groups.
    lines = ["viewport_rect 0 0 640 480", "texture_group " + core.GROUP, "texture_group " + ingame.GROUP,
             "texture_group portmanteau", "texture_group QuickBattle"] + [
        "model_file " + m for m in (core.MODELS, widgets.MODELS, ingame.MODELS)] + [
        kit.item("Cursor", "cursor"),
        kit.item("Backdrop", None, ["model test_backdrop", "position 320 240", "depth 10"]),
        kit.item("Messages", None, ["MessageDisplayItemTag Chat_Messages_Text",
                                    "MessageDisplayBackgroundItemTag Chat_Messages_Back",
                                    "ChatPromptItemTag Chat_Prompt", "ChatEditBoxItemTag Chat_Edit_Box"]),
        kit.item("Chat_Messages_Text", None, ["position 40 440", "depth 2.5", FONT, "halign left", "not_solid",
                                              "Width 400", "MaxLines 5", "MessageDuration 10", "UpdateInterval 1",
                                              "WidthBorder 6"]),
        kit.item("Chat_Messages_Back", None, ["model league_table_back", "position 240 400", "depth 4",
                                              "SafeMeshAlpha 0.75"]),
        kit.item("Chat_Prompt", None, ["position 40 100", "depth 2.5", FONT, "halign left", "not_solid"]),
        kit.item("Chat_Edit_Box", None, ["TextItemTag Chat_Edit_Text", "Key_Stroke_Sound click",
                                         "Enter_Text_Sound select"]),
        kit.item("Chat_Edit_Text", None, ["position 240 100", "depth 2.5", FONT, "halign left", "Width 400",
                                          "Height 20"]),
        kit.item("Name_Box", None, ["TextItemTag Name_Text", "FrameItemTag Name_Frame"]),
        kit.item("Name_Frame", "frame", ["position 140 40", "Width 200", "Height 26", "Canvas_Model edit_canvas"]),
        kit.item("Name_Text", None, ["position 140 40", "depth 5", FONT, "halign left"]),
    ]
    return ("// The chat line and the message display alone, for their tests.\n"
            + kit.block("dialog Chat_Test", lines))


def preload_dialogs():
    return ""


def dialogs():
    return chat_test()


def widget_test():
    return None, []


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []
