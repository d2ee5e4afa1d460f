"""The saved games' screens and the single-player escape menus: the save menu, the load menu, the
quick save's notice, the quick battle's escape menu and the campaign's two (over a battle, and
between battles).

They use the front end's art (the dusk backdrop, the menu buttons, the watchful head), the core's
frames, captions and edit box canvas and the multiplayer screens' list and edit boxes; they draw no
art of their own.

Dialogs
- "Save_Game_Menu": the title at the top, the saves' list on the left with the name's edit box
  under it, Save, Delete and Cancel in a column on the right, the head above them.
- "Load_Saved_Game_Menu": the list's caption and the list of the quick save and the saves, OK and
  Cancel at the bottom, the head on the right.
- "Game_Saving_Screen": the message alone, in the middle.
- "QBSP_Escape_Menu": Load Game, Return, Save Game, Options and Quit Game down the middle, the head
  on the right.
- "Campaign_Escape_Menu": the same with Retry under Load Game; "Campaign_Options_Menu" without it.

Depths as in the front end: captions 2.5, buttons 3, labels and entries 5, frames 6, the backdrop
900 under a far depth of 1000.
"""

from gui import core, frontend, kit, multiplayer

FAMILY = "saves"

# A row wider than its list ends with this where it is cut.
ROW_END = ["TruncatedStringEnd IDS_TRUNCATED_END"]


def head(x, y):
    return kit.item("Watchful_Head", None, ["model watchful_head", "position %d %d" % (x, y), "depth 400",
                                            "VirtualCursorDepth 0"])


def save_game_menu():
    # The saves' lists show fourteen whole entries between their gutters.
    return kit.block("dialog Save_Game_Menu", multiplayer.menu_lines()
                     + multiplayer.list_box(210, 260, 300, 236, slider=True, extra=ROW_END)
                     + multiplayer.edit_box(210, 110, 300)
                     + frontend.button("Save_Button", "Save_Caption", 500, 246, "IDS_SAVE")
                     + frontend.button("Delete_Button", "Delete_Caption", 500, 192, "IDS_DELETE")
                     + frontend.button("Cancel_Button", "Cancel_Caption", 500, 84, "IDS_CANCEL")
                     + [head(500, 350)])


def load_saved_game_menu():
    return kit.block("dialog Load_Saved_Game_Menu", multiplayer.menu_lines() + [
        multiplayer.label("List_Box_Static_Text", 70, 392),
    ] + multiplayer.list_box(250, 250, 380, 236, slider=True, extra=ROW_END)
      + frontend.button("OK_Button", "OK_Caption", 150, 70, "IDS_LOAD")
      + frontend.button("Cancel_Button", "Cancel_Caption", 410, 70, "IDS_CANCEL")
      + [head(560, 300)])


def game_saving_screen():
    return kit.block("dialog Game_Saving_Screen", core.scaffold_lines((0, 0, 640, 480)) + [
        kit.item("Cursor", "cursor"),
        kit.item("Message", None, ["position 320 240", "depth 2", "font " + multiplayer.LABEL_FONT,
                                   "halign centre", "not_solid"]),
    ])


def escape_menu(name, retry):
    rows = [("Load_Game_Button", "Load_Game_Caption", "IDS_MENU_LOAD_GAME")]
    if retry:
        rows.append(("Retry_Button", "Retry_Caption", "IDS_MENU_RETRY"))
    rows += [("Return_Button", "Return_Caption", "IDS_MENU_RETURN"),
             ("Save_Game_Button", "Save_Game_Caption", "IDS_MENU_SAVE_GAME"),
             ("Options_Button", "Options_Caption", "IDS_MENU_OPTIONS"),
             ("Quit_Game_Button", "Quit_Game_Caption", "IDS_MENU_QUIT_GAME")]
    lines = multiplayer.menu_lines()[:-1]
    for n, (tag, caption, string_name) in enumerate(rows):
        extra = ["Start_With_Focus"] if tag == "Return_Button" and name == "QBSP_Escape_Menu" else []
        lines += frontend.button(tag, caption, 260, 390 - 58 * n, string_name, extra)
    return kit.block("dialog " + name, lines + [head(530, 272)])


def dialogs():
    return "\n".join([
        "// The save menu: the saves, the name to save under, Save, Delete and Cancel.\n" + save_game_menu(),
        "// The load menu: the quick save and the saves, OK and Cancel.\n" + load_saved_game_menu(),
        "// The quick save's notice, shown while the battle is written.\n" + game_saving_screen(),
        "// The escape menu over a paused quick battle.\n" + escape_menu("QBSP_Escape_Menu", False),
        "// The campaign's escape menu over its paused battle.\n" + escape_menu("Campaign_Escape_Menu", True),
        "// The campaign's escape menu between battles.\n" + escape_menu("Campaign_Options_Menu", False),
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
