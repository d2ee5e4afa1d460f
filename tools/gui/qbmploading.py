"""The multiplayer quick battle's loading screens: "Quick_Battle_Multiplayer_Game_Loading_Screen_Odd"
for an odd number of human players and "..._Even" for an even one. Both are the loading screen of
loading.py (hoop, head, "Loading_Text", backdrop) with eight player slots
"Loading_Screen_PlayerSlot0" to "7" around the hoop. A slot names, by its properties
"Name_Text_Data", "Portrait_Data" and "Status_Text_Data", its name text, its portrait item (the
"portrait_head" model in a "ring", widgets.py) and its status text.

"_Even": two columns of four, the left column's texts left-aligned right of the portraits, the
right column's right-aligned left of them; slots 0, 2, 4, 6 on the left and 1, 3, 5, 7 on the
right, from the top. "_Odd": slot 0 under the hoop, the others in the columns as in "_Even" by
slot number less one. Along the bottom the "Messages" display over its chat line (multiplayer.py).
Depths: texts 2.5, portraits 3, rings 4.
"""

from gui import ingame, kit, loading, multiplayer, quickbattle, widgets

FAMILY = "qbmploading"
FONT = "gui/fonts/caption_idle.fnt"
ROWS = (420, 340, 260, 180)
LEFT_X, RIGHT_X = 50, 590


def text_item(tag, x, y, align):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + FONT, "halign " + align])


def slot_items(index, x, y, align, text_x):
    slot = "Loading_Screen_PlayerSlot%d" % index
    name, portrait, status = slot + "_Name", slot + "_Portrait", slot + "_Status"
    return [
        kit.item(slot, None, ["Name_Text_Data " + name, "Portrait_Data " + portrait, "Status_Text_Data " + status]),
        text_item(name, text_x, y + 6, align),
        text_item(status, text_x, y - 16, align),
        kit.item(portrait, None, [
            "PortraitModel portrait_head", "PortraitPosition %d %d" % (x, y), "PortraitScale 1 1 1",
            "PortraitDepth 3", "RingModel ring", "RingPosition %d %d" % (x, y), "RingScale 1 1 1", "RingDepth 4"]),
    ]


def column_slot(index, place):
    """The slot of the index at the column place (0 to 7: left, right, left, ...)."""
    y = ROWS[place // 2]
    if place % 2 == 0:
        return slot_items(index, LEFT_X, y, "left", LEFT_X + 40)
    return slot_items(index, RIGHT_X, y, "right", RIGHT_X - 40)


def even_slots():
    lines = []
    for i in range(8):
        lines += column_slot(i, i)
    return lines


def odd_slots():
    lines = slot_items(0, 280, 120, "left", 320)
    for i in range(1, 8):
        lines += column_slot(i, i - 1)
    return lines


def dialog(suffix, slots, comment):
    # The session's chat along the bottom while the screen waits.
    chat = multiplayer.messages(120, 70, 400, 3)
    return loading.loading_dialog("Quick_Battle_Multiplayer_Game_Loading_Screen_" + suffix, comment,
                                  (widgets.MODELS,), (quickbattle.GROUP, ingame.GROUP), slots + chat)


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([
        dialog("Odd", odd_slots(), "// The multiplayer loading screen for an odd number of human players.\n"),
        dialog("Even", even_slots(), "// The multiplayer loading screen for an even number of human players.\n"),
    ])


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []


def widget_test():
    return None, []
