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
