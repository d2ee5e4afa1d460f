"""The overlays of a playing conversation.

No art of its own: the fonts are the core family's.

Dialog "Ingame_Subtitles_Overlay": the whole screen (y runs up); "Subtitles_Text", the line of
subtitles, centred in the bottom bar of the widescreen band, in the idle caption font.
"""

from gui import core, kit

FAMILY = "conversation"


def subtitles_overlay():
    lines = core.scaffold_lines((0, 0, 640, 480)) + [
        kit.item("Subtitles_Text", None, ["position 320 40", "depth 2", "font gui/fonts/caption_idle.fnt",
                                          "halign centre", "not_solid"])]
    return ("// The subtitles over a playing conversation: one line near the bottom edge.\n"
            + kit.block("dialog Ingame_Subtitles_Overlay", lines))


def preload_dialogs():
    return ""


def dialogs():
    return subtitles_overlay()


def widget_test():
    return None, []


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []


# ---------------------------------------------------------------------------------------------
# The conversation icon on the battle overlay, which the in-game family's overlay dialog, model
# set and texture folder take in (gui/ingame/Texture32/):
# - "Conversation_Icon": the model "conversation_icon", a 36 x 36 plate in "speech_placeholder_a.tga",
#   whose texture the speech picture of the conversation's prime actor replaces
#   ("Placeholder_Texture_Key speech_placeholder"); "Conversation_Icon_Tooltip" to its right, clear
#   of the window's left edge.
# - The speech pictures "speech_wizard_law_a.tga" (blue) and "speech_wizard_chaos_a.tga" (red): a
#   speech bubble with a tail, one-bit alpha; the placeholder's bubble is grey.

def bubble(rgb):
    def colour(x, y):
        inside = (x - 15.5) ** 2 / 14.0 ** 2 + (y - 13.0) ** 2 / 10.0 ** 2 <= 1.0
        tail = 20 <= y <= 29 and 6 <= x <= 6 + (29 - y)
        return rgb + (255,) if inside or tail else (0, 0, 0, 0)
    return colour


def icon_textures():
    return [("speech_placeholder_a.tga", 32, 32, bubble((136, 136, 136))),
            ("speech_wizard_law_a.tga", 32, 32, bubble((68, 136, 255))),
            ("speech_wizard_chaos_a.tga", 32, 32, bubble((221, 51, 51)))]


def icon_models(textures):
    return [("conversation_icon", "conversation_icon.tqm",
             kit.plate("conversation_icon", textures + "speech_placeholder_a.tga", 36, 36).tqm(
                 "a conversation icon: a speech bubble that the prime actor's speech picture replaces"))]


def icon_items(tooltip):
    return [kit.item("Conversation_Icon", None, ["model conversation_icon", "depth 5",
                                                 "Placeholder_Texture_Key speech_placeholder"]),
            kit.item("Conversation_Icon_Tooltip", "board", ["position 110 8"] + tooltip)]
