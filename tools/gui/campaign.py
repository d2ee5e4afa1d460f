"""The campaign's screens: its two films, the region screens before a battle, the campaign select
menu, the scroll over a paused battle and the summary of a completed campaign; and the main menu's
button that leads to the select menu.

They use the front end's art (the night backdrop, the menu buttons, the watchful head), the quick
battle's map button for the region's picture, the loading screens' hoop, the core's frames and the
multiplayer screens' list boxes and the campaign screens' parchment; they draw no art of their own.

Dialogs
- "Campaign_Intro_Screen", "Campaign_Outro_Screen": the films' dialogs, as the start-up films'.
- "Start_Campaign_Screen", "Enter_Region_Screen": the title at the top; the region's picture on
  the left with its prompt under it and the four difficulties below; the hoop on the right with
  the text shown while the battle is built under it; Cancel and Enter at the bottom.
- "Campaign_Select_Menu": the list's caption and the campaign files' list, OK and Cancel at the
  bottom, the head on the right.
- "Scroll_Display_Menu": a parchment ("cs_scroll", a margin inside its border) centred on the
  screen that fits its text.
- "Campaign_Summary_Screen": the title, the hero's portrait in its ring with the class's name on a
  frame below, the score on a frame and the conclusion on the right, Main Menu at the bottom.

Depths as in the front end: captions 2.5, buttons 3, labels and entries 5, frames 6, the backdrop
900 under a far depth of 1000.
"""

from gui import campaignscreens, controls, core, frontend, kit, loading, multiplayer, quickbattle, widgets

FAMILY = "campaign"

TITLE_FONT = frontend.font("focus")
# Enter clicks a screen's default button wherever the focus is; Escape clicks its way back.
ENTER = "Is_Default_Button"
ESCAPE = "Keyboard_Shortcut MenuShortcuts 1"


def main_menu_button():
    """The main menu's way to the campaign select menu, under its other buttons."""
    return frontend.button("Campaign_Select_Button", "Campaign_Select_Caption", 320, 30, "IDS_MENU_CAMPAIGNS")


def text(tag, x, y, font=multiplayer.ENTRY_FONT, align="centre", extra=()):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth 2.5", "font " + font, "halign " + align,
                                "not_solid"] + list(extra))


def screen_lines(models=(), groups=()):
    """A full screen over the night backdrop."""
    lines = frontend.scaffold_lines(["model_file " + widgets.MODELS] + ["model_file " + m for m in models]
                                    + ["texture_group " + g for g in groups] + ["camera_yon_clip 1000"])
    return lines + [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model menu_backdrop", "position 320 240", "depth 900"]),
    ]


def head(x, y):
    return kit.item("Watchful_Head", None, ["model watchful_head", "position %d %d" % (x, y), "depth 400",
                                            "VirtualCursorDepth 0"])


def difficulty_list(x, y, width, height):
    return [
        kit.item("Difficulty_Level_List_Box", None, ["Frame_Data Difficulty_Frame", "Text_Data Difficulty_Text",
                                                     "Selection_Sound select"]),
        kit.item("Difficulty_Frame", "frame", ["position %d %d" % (x, y), "depth 4.8", "Width %d" % width,
                                               "Height %d" % height, "Canvas_Model edit_canvas",
                                               "Canvas_Relative_Depth 0.5", "Bevel_Relative_Depth -0.1",
                                               "Edge_Tile_Relative_Depth -0.1"]),
        kit.item("Difficulty_Text", None, ["position %d %d" % (x, y), "depth 5", "font " + multiplayer.ENTRY_FONT,
                                           "halign left", "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                           "Font_Selected gui/fonts/caption_execute.fnt"]),
    ]


def region_screen(name, title):
    hoop_x, hoop_y = 470, 300
    lines = screen_lines((controls.MODELS, quickbattle.MODELS, loading.MODELS),
                         (quickbattle.GROUP, loading.GROUP)) + [
        text("Title_Static_Text", 320, 436, TITLE_FONT, extra=["DisplayString " + title]),
        kit.item("Region_Preview", None, ["model map_button", "position 180 320", "depth 3", "scale 1.5 1.5 1",
                                          "Preview_Texture_Override_Key qb_map_button_blank"]),
        text("Prompt_Static_Text", 180, 232),
        kit.item("Progress_Hoop", None, ["Ring_Texture_FileName hoop_lit.tga", "Lack_Texture_FileName hoop_lack.tga",
                                         "Progress_Hoop_Back_Data Hoop_Back", "Progress_Hoop_Front_Data Hoop_Front"]),
        kit.item("Hoop_Back", None, ["model hoop_back", "position %d %d" % (hoop_x, hoop_y), "depth 6"]),
        kit.item("Hoop_Front", None, ["model hoop_ring", "position %d %d" % (hoop_x, hoop_y), "depth 5"]),
        text("Enter_Region_Button_Text", hoop_x, 200),
    ] + difficulty_list(180, 150, 200, 110) \
      + frontend.button("Cancel_Button", "Cancel_Caption", 170, 40, "IDS_CANCEL", [ESCAPE]) \
      + frontend.button("Enter_Region_Button", "Enter_Region_Caption", 470, 40, "IDS_CAMPAIGN_ENTER", [ENTER]) \
      + [head(570, 410)]
    return kit.block("dialog " + name, lines)


def select_menu():
    lines = screen_lines((controls.MODELS,)) + [
        multiplayer.label("List_Box_Static_Text", 70, 392),
    ] + multiplayer.list_box(280, 250, 420, 230, slider=True) \
      + frontend.button("OK_Button", "OK_Caption", 150, 70, "IDS_OK", [ENTER]) \
      + frontend.button("Cancel_Button", "Cancel_Caption", 410, 70, "IDS_CANCEL", [ESCAPE]) + [head(580, 300)]
    return kit.block("dialog Campaign_Select_Menu", lines)


def scroll_display():
    lines = core.scaffold_lines((0, 0, 640, 480), (core.MODELS, widgets.MODELS, campaignscreens.MODELS)) + [
        "texture_group " + campaignscreens.GROUP,
        kit.item("Cursor", "cursor"),
        kit.item("Scroll", None, ["model cs_scroll", "font " + widgets.SCROLL_FONT, "depth 5",
                                  "Text_Relative_Depth -0.1", "MaxLines 16", "position 320 400", "halign left",
                                  "width 460", "autocentre 320 240"]),
    ]
    return kit.block("dialog Scroll_Display_Menu", lines)


def summary_screen():
    lines = screen_lines((controls.MODELS, quickbattle.MODELS),
                         (quickbattle.GROUP,)) + [
        text("Menu_Title_Static_Text", 320, 436, TITLE_FONT),
        kit.item("Portrait", None, ["PortraitModel portrait_head", "PortraitPosition 170 310",
                                    "PortraitScale 2 2 1", "PortraitDepth 3", "RingModel ring",
                                    "RingPosition 170 310", "RingScale 1.9 1.9 1", "RingDepth 4"]),
        kit.item("Portrait_Label_Frame_Art", "frame", ["position 170 210", "Width 200", "Height 30"]),
        text("Portrait_Label_Text", 170, 218, multiplayer.LABEL_FONT),
        kit.item("Score_Frame_Art", "frame", ["position 450 330", "Width 260", "Height 40"]),
        text("Score_Text", 450, 338, multiplayer.LABEL_FONT),
        text("Summary_Text", 450, 260),
    ] + frontend.button("Main_Menu_Button", "Main_Menu_Caption", 320, 60, "IDS_MENU_MAIN_MENU", [ENTER]) \
      + [head(570, 410)]
    return kit.block("dialog Campaign_Summary_Screen", lines)


def dialogs():
    return "\n".join([
        "// The campaign's films: the introduction of a new campaign and the close of a completed one.\n"
        + frontend.film_dialog("Campaign_Intro_Screen", "movies/campaign_intro.avi") + "\n"
        + frontend.film_dialog("Campaign_Outro_Screen", "movies/campaign_outro.avi"),
        "// The first region of a new campaign: its picture, the difficulty, the hoop, Cancel and Enter.\n"
        + region_screen("Start_Campaign_Screen", "IDS_CAMPAIGN_START_TITLE"),
        "// A later region, built as the first.\n" + region_screen("Enter_Region_Screen", "IDS_CAMPAIGN_ENTER_TITLE"),
        "// The campaign files of the data base, OK and Cancel.\n" + select_menu(),
        "// The scroll over a paused battle: a parchment that fits its text.\n" + scroll_display(),
        "// The end of a completed campaign: the hero, the score and the conclusion.\n" + summary_screen(),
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
