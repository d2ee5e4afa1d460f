"""The screens over a running network battle: its escape menu and the chat line's screen, and the
session's chat that the game over menu and the option tabs show over such a battle.

No art of their own: the front end's buttons, head and backdrop, the multiplayer screens' chat
items (multiplayer.messages).

Dialogs (y runs up)
- "QBMP_Escape_Menu": Load Game, Return, Save Game, Options and Quit Game down the middle as in the
  single-player escape menus, the head on the right, the session's "Messages" along the bottom
  (two lines, the chat line under them when it opens).
- "QBMP_Chat_Editing_Screen": nothing but the pointer: the chat line it shows is laid out by the
  battle's own message display.
"""

from gui import frontend, kit, multiplayer, saves, widgets

FAMILY = "qbmpbattle"


def escape_menu_messages():
    """The "Messages" of "QBMP_Escape_Menu": under the buttons on the left, four lines (a line wraps
    to three of them)."""
    return multiplayer.messages(20, 110, 400, 4)


def game_over_messages():
    """The "Messages" of "Game_Over_Menu": under the lives, left of the statistics, three lines (a
    line wraps to two of them)."""
    return multiplayer.messages(14, 118, 200, 3)


def options_messages():
    """The "Messages" of "Options_Menu": in the left column under the tab list."""
    return multiplayer.messages(14, 240, 190, 4)


def escape_menu():
    rows = [("Load_Game_Button", "Load_Game_Caption", "IDS_MENU_LOAD_GAME"),
            ("Return_Button", "Return_Caption", "IDS_MENU_RETURN"),
            ("Save_Game_Button", "Save_Game_Caption", "IDS_MENU_SAVE_GAME"),
            ("Options_Button", "Options_Caption", "IDS_MENU_OPTIONS"),
            ("Quit_Game_Button", "Quit_Game_Caption", "IDS_MENU_QUIT_GAME")]
    lines = multiplayer.menu_lines()[:-1]
    for n, (tag, caption, string_name) in enumerate(rows):
        extra = ["Start_With_Focus"] if tag == "Return_Button" else []
        lines += frontend.button(tag, caption, 260, 410 - 58 * n, string_name, extra)
    return kit.block("dialog QBMP_Escape_Menu", lines + [saves.head(530, 292)] + escape_menu_messages())


def chat_editing_screen():
    lines = frontend.scaffold_lines(["model_file " + widgets.MODELS]) + [kit.item("Cursor", "cursor")]
    return kit.block("dialog QBMP_Chat_Editing_Screen", lines)


def dialogs():
    return "\n".join([
        "// The escape menu over a running network battle, with the session's chat.\n" + escape_menu(),
        "// The chat line's screen over a running network battle: the battle's display lays the line out.\n"
        + chat_editing_screen(),
    ])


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
