"""The multiplayer set-up's first screens: the connection type menu, the game selection menu and
its two popups (the name of a game to host, the address of a host to ask).

They use the front end's art (models/gui/frontend.lod: the dusk backdrop, the menu buttons, the
watchful head), the core's frames, captions and edit box canvas, the controls' slider, and draw no
art of their own.

Dialogs
- "Quick_Battle_Multiplayer_Connection_Type_Menu": the title at the top, the player's name in an
  edit box under its label, the connection list below its label, OK and Back at the bottom, the
  watchful head on the right.
- "Quick_Battle_Multiplayer_Game_Selection_Menu": the title, the list of the games on offer on the
  left with a slider that scrolls it when it is long, the buttons List Games, Join, Create and Back in a column on the right, the head above
  them.
- "Quick_Battle_Multiplayer_Game_Selection_Create_Game_Popup" and
  "Quick_Battle_Multiplayer_TCPIP_Parameters_Popup": a bevelled frame in the middle of the screen
  with a label, an edit box and OK and Cancel; the address popup adds a line on what to type.

Depths as in the front end: captions 2.5, buttons 3, labels and entries 5, frames 6, the popups'
frames 9, the backdrop 900 under a far depth of 1000.

The lobby's own items of "Quick_Battle_Options_Menu" (lobby_items, beside the slots of
quickbattle.py and the rules of qbspoptions.py): the messages under the slots, the open chat line
under them.
"Change_Map_Menu" gets its messages at the top left with the chat line under them
(change_map_messages).
"""

from gui import controls, core, frontend, kit, widgets

FAMILY = "multiplayer"
LABEL_FONT = "gui/fonts/caption_focus.fnt"
ENTRY_FONT = "gui/fonts/caption_idle.fnt"


def menu_lines():
    return frontend.scaffold_lines(["model_file " + widgets.MODELS, "model_file " + controls.MODELS,
                                    "camera_yon_clip 1000"]) + [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model quick_backdrop", "position 320 240", "depth 900"]),
        kit.item("Menu_Title_Static_Text", None, ["position 320 436", "depth 2.5", "font " + frontend.font("focus"),
                                                  "halign centre", "not_solid"]),
    ]


def label(tag, x, y, align="left", font=LABEL_FONT):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 5", "font " + font, "halign " + align,
                                "not_solid"])


def edit_box(x, y, width, align="left"):
    """The items of "Edit_Box": its frame over the edit canvas and its text."""
    return [
        kit.item("Edit_Box", None, ["TextItemTag Edit_Text", "FrameItemTag Edit_Frame", "Key_Stroke_Sound click",
                                    "Enter_Text_Sound select"]),
        kit.item("Edit_Frame", "frame", ["position %d %d" % (x, y), "Width %d" % width, "Height 30",
                                         "Canvas_Model edit_canvas"]),
        kit.item("Edit_Text", None, ["position %d %d" % (x, y), "depth 5", "font " + ENTRY_FONT, "halign " + align]),
    ]


def list_box(x, y, width, height, slider=False, extra=()):
    """The items of "List_Box": its frame over the edit canvas, the tiles in front of the entries,
    and a nudge slider down its right side that scrolls a long list; extra lines of "List_Box"."""
    scroll = []
    if slider:
        right, top, bottom = x + width // 2 + 14, y + height // 2 - 10, y - height // 2 + 10
        scroll = [kit.item("List_Slider", None, ["Min_Position %d %d" % (right, top),
                                                 "Max_Position %d %d" % (right, bottom), "depth 5",
                                                 "Trough_Hit_Action page", "Non_Dragged_Move_Sound click"]
                           + controls.SLIDER_PARTS)]
    return [
        kit.item("List_Box", None, ["Frame_Data List_Frame", "Text_Data List_Text", "Selection_Sound select"]
                 + (["Slider_Data List_Slider"] if slider else []) + list(extra)),
        kit.item("List_Frame", "frame", ["position %d %d" % (x, y), "depth 4.8", "Width %d" % width,
                                         "Height %d" % height, "Canvas_Model edit_canvas",
                                         "Canvas_Relative_Depth 0.5", "Bevel_Relative_Depth -0.1",
                                         "Edge_Tile_Relative_Depth -0.1"]),
        kit.item("List_Text", None, ["position %d %d" % (x, y), "depth 5", "font " + ENTRY_FONT, "halign left",
                                     "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                     "Font_Selected gui/fonts/caption_execute.fnt"]),
    ] + scroll


def popup_lines(frame_height):
    return core.scaffold_lines((0, 0, 640, 480), (core.MODELS, widgets.MODELS)) + [
        kit.item("Cursor", "cursor"),
        # Behind the edit box's frame, so that the pointer picks the box.
        kit.item("Frame_Art", "frame", ["position 320 240", "depth 9", "Width 400", "Height %d" % frame_height]),
    ]


def popup_buttons(y):
    return (core.captioned_button("OK_Button", "OK_Caption", 250, y, "IDS_OK", True)
            + core.captioned_button("Cancel_Button", "Cancel_Caption", 390, y, "IDS_CANCEL"))


def dialogs():
    connection = kit.block("dialog Quick_Battle_Multiplayer_Connection_Type_Menu", menu_lines() + [
        # Each label a few pixels above its frame's bevel; the list shows five whole entries.
        label("Edit_Box_Static_Text", 80, 380),
    ] + edit_box(230, 344, 300) + [
        label("Connection_Type_Static_Text", 80, 306),
    ] + list_box(230, 240, 300, 92)
      + frontend.button("Ok_Button", "Ok_Caption", 150, 70, "IDS_OK")
      + frontend.button("Cancel_Button", "Cancel_Caption", 410, 70, "IDS_MENU_BACK") + [
        kit.item("Watchful_Head", None, ["model watchful_head", "position 520 272", "depth 400",
                                         "VirtualCursorDepth 0"]),
    ])
    selection = kit.block("dialog Quick_Battle_Multiplayer_Game_Selection_Menu", menu_lines()
                          # Sixteen whole entries between the gutters, none cut at the foot.
                          + list_box(200, 250, 320, 268, slider=True)
                          + frontend.button("List_Games_Button", "List_Games_Caption", 500, 300, "IDS_MP_LIST_GAMES")
                          + frontend.button("Join_Button", "Join_Caption", 500, 246, "IDS_MP_JOIN")
                          + frontend.button("Create_Button", "Create_Caption", 500, 192, "IDS_MP_CREATE")
                          + frontend.button("Cancel_Button", "Cancel_Caption", 500, 84, "IDS_MENU_BACK") + [
        kit.item("Watchful_Head", None, ["model watchful_head", "position 500 380", "depth 400",
                                         "VirtualCursorDepth 0"]),
    ])
    create = kit.block("dialog Quick_Battle_Multiplayer_Game_Selection_Create_Game_Popup", popup_lines(160) + [
        label("Edit_Box_Static_Text", 320, 284, "centre"),
    ] + edit_box(320, 246, 320) + popup_buttons(190))
    address = kit.block("dialog Quick_Battle_Multiplayer_TCPIP_Parameters_Popup", popup_lines(200) + [
        label("Edit_Box_Static_Text", 320, 302, "centre"),
    ] + edit_box(320, 266, 320) + [
        label("Usage_Static_Text", 320, 228, "centre", core.TEXT_FONT),
    ] + popup_buttons(172))
    return "\n".join([
        "// The multiplayer set-up: the player's name and the kind of connection.\n" + connection,
        "// The games on offer: list them, join one, host one, or back.\n" + selection,
        "// The name of the game to host.\n" + create,
        "// The address of the host whose games to list.\n" + address,
    ])


# The lobby.

SMALL_FONT = "gui/fonts/caption_idle.fnt"


def small_text(tag, x, y, align="left", extra=()):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + SMALL_FONT, "halign " + align]
                    + list(extra))


def messages(x, y, width, lines, edit_height=18):
    """The "Messages" display: its text growing down from (x, y), width wide, and its chat line,
    which the display places under the text when it opens: the prompt, then the edit box's text
    in what the prompt leaves of the width."""
    return [
        kit.item("Messages", None, ["MessageDisplayItemTag Messages_Text", "ChatPromptItemTag Chat_Prompt",
                                    "ChatEditBoxItemTag Chat_Edit_Box"]),
        small_text("Messages_Text", x, y, extra=["Width %d" % width, "MaxLines %d" % lines, "MessageDuration 30",
                                                 "UpdateInterval 1", "WidthBorder 4"]),
        small_text("Chat_Prompt", x, y),
        kit.item("Chat_Edit_Box", None, ["TextItemTag Chat_Edit_Text", "Key_Stroke_Sound click",
                                         "Enter_Text_Sound select"]),
        small_text("Chat_Edit_Text", x, y, extra=["Width %d" % width, "Height %d" % edit_height]),
    ]


def lobby_items():
    """The lobby's own items of "Quick_Battle_Options_Menu": the messages and the chat line."""
    return messages(10, 228, 390, 2)


def change_map_messages():
    return messages(10, 470, 180, 2, 22)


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
