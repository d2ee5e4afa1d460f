"""The diplomacy set-up screen over a running network battle.

No art of its own: the front end's backdrop, buttons and head, the widgets' portraits, rings,
frames, radio buttons and scroll, the multiplayer screens' chat items (multiplayer.messages).

Dialog "Diplomacy_Setup_Screen" (y runs up)
- The title along the top, the local player's portrait top left beside it.
- The headings over five button columns on the right: party member, ally, neutral, enemy, then
  receive chat.
- Seven rows "Row_0_" to "Row_6_" down the screen: a small portrait and ring on the left, the
  player's name in a frame beside it, the four disposition buttons on a back plate and the
  receive-chat button on its own plate, under their headings.
- Cancel and Accept along the bottom, the watchful head right of them, the session's "Messages"
  over them.
"""

from gui import frontend, kit, multiplayer, quickbattle, saves, widgets

FAMILY = "diplomacy"

COLUMNS = (320, 380, 446, 510)
CHAT_COLUMN = 580
HEADING_Y = 392
ROW_TOP = 356
ROW_PITCH = 38
PORTRAIT_X = 54
LABEL_X = 170
NAME_LIMIT = 150


def text(tag, x, y, align="centre", font=None):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + (font or multiplayer.SMALL_FONT),
                                "halign " + align, "not_solid"])


def portrait(tag, x, y, scale):
    return kit.item(tag, None, [
        "PortraitModel portrait_head", "PortraitPosition %d %d" % (x, y), "PortraitScale %s %s 1" % (scale, scale),
        "PortraitDepth 3", "RingModel ring", "RingPosition %d %d" % (x, y),
        "RingScale %s %s 1" % (kit.num(scale * 0.95), kit.num(scale * 0.95)), "RingDepth 4"])


def truncation(tag, width):
    return kit.item(tag, None, ["MaxLengthBeforeTruncation %d" % width, "TruncatedStringEnd IDS_TRUNCATED_END"])


def plate(tag, x, y, width):
    return kit.item(tag, None, ["model board", "position %d %d" % (x, y), "depth 6",
                                "scale %s 0.5 1" % kit.num(width / 100.0)])


def row_items(index):
    prefix = "Row_%d_" % index
    y = ROW_TOP - ROW_PITCH * index
    names = ("PartyMember", "Ally", "Neutral", "Enemy")
    middle = (COLUMNS[0] + COLUMNS[-1]) // 2
    return [
        portrait(prefix + "Portrait", PORTRAIT_X, y, 0.5),
        kit.item(prefix + "Portrait_Label_Frame_Art", "frame", ["position %d %d" % (LABEL_X, y - 12), "depth 6",
                                                                "Width 170", "Height 24"]),
        text(prefix + "Portrait_Label_Text", LABEL_X, y - 6),
    ] + [kit.item(prefix + name + "_RadioButton", None, widgets.radio_lines(x, y))
         for name, x in zip(names, COLUMNS)] + [
        plate(prefix + "Disposition_RadioButtonGroup_Back_Art", middle, y, COLUMNS[-1] - COLUMNS[0] + 40),
        kit.item(prefix + "Receive_Chat_RadioButton", None, widgets.radio_lines(CHAT_COLUMN, y)),
        plate(prefix + "Receive_Chat_RadioButtonGroup_Back_Art", CHAT_COLUMN, y, 40),
    ]


def setup_screen():
    lines = multiplayer.menu_lines()[:-1] + [
        "texture_group " + quickbattle.GROUP,
        text("Menu_Title_Static_Text", 340, 444, font=frontend.font("focus")),
        truncation("Player_Name_Truncation", 300),
        portrait("Player_Portrait", 60, 430, 1),
        kit.item("Background_Scroll", None, ["position 320 414", "halign centre", "width 610", "height 300"]
                 + widgets.SCROLL_LINES[:1] + ["font " + widgets.SCROLL_FONT, "depth 8", "Text_Relative_Depth -0.1",
                                              "MaxLines 1"]),
        # Right of Accept, below the scroll: whole within the screen.
        saves.head(588, 56),
    ]
    headings = [("PartyMember_Heading_Text", COLUMNS[0]), ("Ally_Heading_Text", COLUMNS[1]),
                ("Neutral_Heading_Text", COLUMNS[2]), ("Enemy_Heading_Text", COLUMNS[3]),
                ("Receive_Chat_Heading_Text", CHAT_COLUMN)]
    # In the scroll's ink: the headings stand on the scroll.
    lines += [text(tag, x, HEADING_Y, font=widgets.SCROLL_FONT) for tag, x in headings]
    for index in range(7):
        lines += row_items(index)
    lines += [
        truncation("Wizard_Name_Truncation", NAME_LIMIT),
        # Above the button and toward the screen's middle, from its point: the texts are long.
        kit.item("Radio_Tooltip", "board", ["position -220 30", "depth 1.5"]),
    ]
    lines += frontend.button("Cancel_Button", "Cancel_Caption", 150, 30, "IDS_CANCEL")
    lines += frontend.button("Accept_Changes_Button", "Accept_Changes_Caption", 420, 30, "IDS_OK",
                             ["Start_With_Focus"])
    # Clear of the head.
    lines += multiplayer.messages(20, 100, 520, 2)
    return kit.block("dialog Diplomacy_Setup_Screen", lines)


def dialogs():
    return ("// The diplomacy set-up screen over a running network battle: one row for each other human player.\n"
            + setup_screen())


def preload_dialogs():
    return ""


def widget_test():
    return None, []


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []
