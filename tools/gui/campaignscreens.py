"""The campaign's screens between battles: the battle lost and won menus, the character screen and
the two inventory screens.

Art of its own: a backdrop for each screen (64 x 64, stretched over the screen) and the
placeholder behind a character's name on the inventory screens; the portraits, rings, bars,
shelves, bin and buttons are the other families' (widgets, quick battle, character menu,
in-game).

Models (the model set models/gui/campaignscreens.lod)
- "cs_lost_backdrop", "cs_won_backdrop", "cs_character_backdrop", "cs_inventory_backdrop",
  "cs_party_inventory_backdrop": 640 x 480 plates about the screen's centre;
- "cs_name_placeholder": a name's drop place on the inventory screens, 136 x 26;
- "cs_inventory_button": a party member's inventory button, 40 x 22 in the core button's texture
  (which its open and closed textures replace);
- "cs_scroll": the campaign's parchment for the scroll over a battle and the realm map's title,
  the widgets' scroll in "cs_scroll_b.tga", whose border of 16 texels is brown on its outer 10
  and parchment on its inner 6, so that the text keeps 6 pixels from the brown.

Dialogs (y runs up; the pointer at depth 1, texts 2 to 2.5, buttons and portraits 3, rings 4,
frames 6, shelves and drop places 7 to 8, the backdrop 10)
- "Campaign_Battle_Lost_Menu": the title and the conclusion along the top; four numbered slots
  in a row and the lone player's in the middle, each a portrait in its ring over its framed class
  name and its framed state; Main Menu, Load Game and Retry along the bottom.
- "Campaign_Battle_Won_Menu": the title and the conclusion; the party's portraits on the items
  of three ("_Of_3") or four ("_Of_4") in a row; the milestones in two columns (texts left,
  points right) on a parchment; the experience summary; the released characters' caption with
  their portraits to its right; Continue at the bottom right.
- "Campaign_Character_Screen": the character menu's layout (portrait, name, experience and the
  three bars) with "Experience_Points_Transfer" (25 points every 0.1 s, "xp_tick" every 4
  steps), Inventory at the bottom left and Realm at the bottom right.
- "Campaign_Inventory_Screen" and "Campaign_Inventory_With_Party_Screen": the player's shelf
  (six rows of five) on the left, the party member's on the right (the second only), the hero's
  portrait and name at the bottom left over their drop places, the navigation list under them,
  the bin and Realm in the middle, and three party slots in rows at the bottom right, slot 3 on
  top (portrait button and ring, name list, inventory button; a lone member's portrait is
  "Party_Portrait").
"""

from gui import charactermenu, controls, core, ingame, kit, quickbattle, widgets

FAMILY = "campaignscreens"
MODELS = "models/gui/campaignscreens.lod"
TEXTURES = "gui/campaignscreens/Texture32/"
GROUP = "Campaign"
CAPTION = "gui/fonts/caption_idle.fnt"
TITLE = "gui/fonts/caption_focus.fnt"
NAME_LIMIT = 124
# Escape clicks the way back to the realm map.
ESCAPE = "Keyboard_Shortcut MenuShortcuts 1"
# Texels of parchment between a campaign scroll's text and its brown border.
SCROLL_PADDING = 6

BACKDROPS = [
    ("cs_lost_backdrop", (44, 20, 24)),
    ("cs_won_backdrop", (24, 40, 30)),
    ("cs_character_backdrop", (26, 30, 52)),
    ("cs_inventory_backdrop", (40, 34, 24)),
    ("cs_party_inventory_backdrop", (34, 30, 44)),
]


def texture(name):
    return TEXTURES + name


def backdrop(base):
    r, g, b = base
    return lambda x, y: (r + (x * 3 + y * 5) % 7, g + y // 10, b + (x // 16) * 2, 255)


def textures():
    result = [(name + ".tga", 64, 64, backdrop(base)) for name, base in BACKDROPS]
    result.append(("cs_name_placeholder.tga", 32, 8, lambda x, y: (60, 52, 40, 255)))
    result.append(("cs_scroll_b.tga", widgets.SCROLL_SIZE, widgets.SCROLL_SIZE, widgets.parchment(SCROLL_PADDING)))
    return result


# A party member's inventory button: larger while focused, smaller while pressed or disabled (it
# keeps the open or closed texture it shows).
BUTTON_STATES = [("On_Idle", [kit.steady_scale(1)]), ("On_Focus", [kit.steady_scale(1.15)]),
                 ("On_Execute", [kit.steady_scale(0.9)]), ("On_Disable", [kit.steady_scale(0.8)])]


def models():
    """(model name or None for a mesh that only a description uses, file name, text)."""
    result = [(None, "cs_inventory_button_plate.tqm", kit.plate(
        "cs_inventory_button_plate", core.texture("core_button.tga"), 40, 22).tqm("a party member's inventory button")),
        ("cs_inventory_button", "cs_inventory_button.edf",
         kit.edf("A party member's inventory button.", "cs_inventory_button_plate.tqm", BUTTON_STATES))]
    result += [(name, name + ".tqm", kit.plate(name, texture(name + ".tga"), 640, 480).tqm(
        "a campaign screen's backdrop")) for name, _ in BACKDROPS]
    result.append(("cs_name_placeholder", "cs_name_placeholder.tqm", kit.plate(
        "cs_name_placeholder", texture("cs_name_placeholder.tga"), 136, 26).tqm("a name's drop place")))
    result.append(("cs_scroll", "cs_scroll.tqm", widgets.scroll_mesh("cs_scroll", texture("cs_scroll_b.tga")).tqm(
        "the campaign's parchment: the widgets' scroll with a margin of parchment inside its brown border")))
    return result


def fonts(demo):
    return []


# Dialogs

def text_item(tag, x, y, align="centre", font=CAPTION, depth=2.5):
    return kit.item(tag, None, ["position %d %d" % (x, y), "depth %s" % kit.num(depth), "font " + font,
                                "halign " + align])


def frame_item(tag, x, y, width, height):
    return kit.item(tag, "frame", ["position %d %d" % (x, y), "depth 6", "Width %d" % width,
                                   "Height %d" % height])


def scaffold_lines(backdrop_model, models=(), groups=(), head=(30, 450)):
    lines = core.scaffold_lines((0, 0, 640, 480), (core.MODELS, widgets.MODELS) + tuple(models) + (MODELS,))
    lines += ["texture_group " + quickbattle.GROUP] + ["texture_group " + g for g in groups]
    lines += ["texture_group " + GROUP]
    return lines + [
        kit.item("Cursor", "cursor"),
        kit.item("Background_Art", None, ["model " + backdrop_model, "position 320 240", "depth 10"]),
        kit.item("Watchful_Head", None, ["model needle", "position %d %d" % head, "depth 5", "VirtualCursorDepth 1"]),
    ]


def portrait_item(tag, x, y, scale=1.2):
    return kit.item(tag, None, [
        "PortraitModel portrait_head", "PortraitPosition %d %d" % (x, y), "PortraitScale %s %s 1" % (scale, scale),
        "PortraitDepth 3", "RingModel ring", "RingPosition %d %d" % (x, y),
        "RingScale %s %s 1" % (kit.num(scale * 0.95), kit.num(scale * 0.95)), "RingDepth 4"])


def truncation():
    return kit.item("Wizard_Name_Truncation", None, ["MaxLengthBeforeTruncation %d" % NAME_LIMIT,
                                                     "TruncatedStringEnd IDS_TRUNCATED_END"])


def label_items(portrait, x, y):
    """A portrait's framed class name under it."""
    return [frame_item(portrait + "_Label_Frame_Art", x, y - 52, 132, 24),
            text_item(portrait + "_Label_Text", x, y - 46)]


# The battle lost menu

LOST_COLUMNS = [110, 250, 390, 530]
LOST_ROW = 290


def lost_slot(number, x):
    portrait = "Portrait_%d" % number
    return ([portrait_item(portrait, x, LOST_ROW),
             frame_item("Portrait_Label_%d_Frame_Art" % number, x, LOST_ROW - 52, 132, 24),
             text_item("Portrait_Label_%d_Text" % number, x, LOST_ROW - 46)]
            + [frame_item("Status_%d_Frame_Art" % number, x, LOST_ROW - 84, 132, 24),
               text_item("Status_%d_Text" % number, x, LOST_ROW - 78)])


def lost_menu():
    lines = scaffold_lines("cs_lost_backdrop") + [
        text_item("Menu_Title_Static_Text", 320, 450, font=TITLE),
        text_item("Defeat_Conclusion_Static_Text", 320, 410, font=core.TEXT_FONT, depth=2),
        truncation(),
    ]
    for number, x in enumerate(LOST_COLUMNS, 1):
        lines += lost_slot(number, x)
    x, y = 320, 140
    lines += [portrait_item("No_Party_Portrait", x, y),
              frame_item("No_Party_Portrait_Label_Frame_Art", x, y - 52, 132, 24),
              text_item("No_Party_Portrait_Label_Text", x, y - 46),
              frame_item("No_Party_Status_Frame_Art", x, y - 84, 132, 24),
              text_item("No_Party_Status_Text", x, y - 78)]
    # Both defaults: Retry, made after Main Menu, takes Enter over from it when the menu has one.
    lines += core.captioned_button("Main_Menu_Button", "Main_Menu_Caption", 110, 24, "IDS_CS_MAIN_MENU", default=True)
    lines += core.captioned_button("Load_Game_Button", "Load_Game_Caption", 320, 24, "IDS_LOAD")
    lines += core.captioned_button("Retry_Button", "Retry_Caption", 530, 24, "IDS_CS_RETRY", default=True)
    return ("// A campaign battle lost: the party's state, then the main menu, a saved game or the battle again.\n"
            + kit.block("dialog Campaign_Battle_Lost_Menu", lines))


# The battle won menu

WON_ROW = 350
WON_OF_3 = [180, 320, 460]
WON_OF_4 = [110, 250, 390, 530]


def won_menu():
    lines = scaffold_lines("cs_won_backdrop") + [
        text_item("Menu_Title_Static_Text", 320, 455, font=TITLE),
        text_item("Victory_Conclusion_Static_Text", 320, 428, font=core.TEXT_FONT, depth=2),
        truncation(),
    ]
    for n, x in enumerate(WON_OF_3, 1):
        lines += [portrait_item("Portrait_%d_Of_3" % n, x, WON_ROW)] + label_items("Portrait_%d_Of_3" % n, x, WON_ROW)
    for n, x in enumerate(WON_OF_4, 1):
        lines += [portrait_item("Portrait_%d_Of_4" % n, x, WON_ROW)] + label_items("Portrait_%d_Of_4" % n, x, WON_ROW)
    lines += [
        # The parchment's text box hangs below its position; the columns lie on it.
        kit.item("Milestone_Background_Scroll", None, ["position 320 258", "halign centre", "width 380",
                                                       "height 72"] + widgets.SCROLL_LINES[:1]
                 + ["font " + widgets.SCROLL_FONT, "depth 4", "Text_Relative_Depth -0.1", "MaxLines 4"]),
        text_item("Milestone_Description_Static_Text", 150, 246, "left", core.TEXT_FONT, 2),
        text_item("Milestone_XPS_Static_Text", 490, 246, "right", core.TEXT_FONT, 2),
        text_item("Experience_Points_Static_Text", 320, 140),
        text_item("Released_For_Quick_Battle_Text", 60, 90, "left"),
        kit.item("Released_For_Quick_Battle_Portrait", None, [
            "PortraitModel portrait_head", "PortraitPosition 30 6", "PortraitScale 0.9 0.9 1", "PortraitDepth 3",
            "NextPortraitHorizontalDisplacement 46"]),
    ]
    lines += core.captioned_button("Continue_Button", "Continue_Caption", 540, 24, "IDS_CS_CONTINUE", default=True)
    return ("// A campaign battle won: the party, the milestones and their experience, the characters released\n"
            "// for quick battles.\n" + kit.block("dialog Campaign_Battle_Won_Menu", lines))


# The character screen

def character_screen():
    lines = scaffold_lines("cs_character_backdrop", (controls.MODELS, quickbattle.MODELS, charactermenu.MODELS),
                           (ingame.GROUP, "portmanteau"))
    lines += [
        text_item("Menu_Title_Static_Text", 320, 465, font=TITLE),
        portrait_item("Portrait", 110, 370, 1.5),
        frame_item("Wizard_Name_Frame_Art", 110, 290, 180, 26),
        text_item("Wizard_Name_Text", 110, 298, font=TITLE),
        frame_item("Experience_Points_Frame_Art", 110, 250, 180, 26),
        text_item("Experience_Points_Text", 110, 258),
        kit.item("Experience_Points_Transfer", None, ["UpdateInterval 0.1", "XPSTransferredPerInterval 25",
                                                      "IntervalsPerTransferSound 4", "TransferSound xp_tick"]),
        text_item("Bar_Cost_Text_Label", charactermenu.COST_X, 430),
    ]
    for tag, prefix, label_string, y in charactermenu.BAR_ROWS:
        lines += charactermenu.bar_items(tag, prefix, label_string, y)
    lines += core.captioned_button("Inventory_Button", "Inventory_Caption", 100, 30, "IDS_CS_INVENTORY")
    lines += core.captioned_button("Realm_Button", "Realm_Caption", 540, 30, "IDS_CS_REALM", default=True,
                                   extra=[ESCAPE])
    return ("// The campaign's character screen: the hero's experience counted up and spent on three statistics.\n"
            + kit.block("dialog Campaign_Character_Screen", lines))


# The inventory screens

SHELF_TOP = 420
# The party's slots in rows at the bottom right, slot 3 (the first member's) on top.
SLOT_ROWS = [55, 110, 165]
SLOT_PORTRAIT_X, SLOT_NAME_X, SLOT_BUTTON_X = 410, 508, 610


def shelf_items(prefix, x, frame_x):
    items = [kit.item("%s_Shelf_Frame_Art" % prefix, "frame", ["position %d %d" % (frame_x, SHELF_TOP - 100),
                                                                 "Width 232", "Height 256", "depth 8"])]
    for row in range(6):
        y = SHELF_TOP - 40 * row
        items.append(kit.item("%s_First_Inventory_Object_Shelf_%d" % (prefix, row), None, ["position %d %d" % (x, y)]))
        items.append(kit.item("%s_Shelf_Placeholder_%d" % (prefix, row), None,
                              ["model inventory_shelf", "position %d %d" % (x + 80, y), "depth 7"]))
    return items


def inventory_lines(backdrop_model):
    # The head stands between the shelves, clear of the objects it would hide from the pointer.
    lines = scaffold_lines(backdrop_model, (quickbattle.MODELS, ingame.MODELS), (ingame.GROUP, "portmanteau"),
                           head=(320, 330))
    lines += [
        text_item("Menu_Title_Static_Text", 320, 462, font=TITLE),
        kit.item("Next_Inventory_Object", None, ["position 40 0"]),
        kit.item("All_Inventory_Objects", None, [
            "model inventory_object", "depth 5", "TXW_Placeholder_Texture inventory_ba.tga placeholder picture",
            "Pickup_Sound select", "Drop_Sound click", "Discard_Sound click", "Reject_Drop_Sound warning"]),
        kit.item("Inventory_Object_Tooltip", "board", ["position 64 28", "depth 2", "font " + CAPTION]),
        kit.item("Drag_Operations", None, ["depth 1.5"]),
        portrait_item("Portrait", 50, 140),
        kit.item("Portrait_Placeholder", None, ["model inventory_portrait", "position 50 140", "depth 7"]),
        frame_item("Wizard_Name_Frame_Art", 165, 140, 136, 26),
        text_item("Wizard_Name_Text", 165, 148, font=TITLE),
        kit.item("Wizard_Name_Placeholder", None, ["model cs_name_placeholder", "position 165 140", "depth 7.5"]),
        kit.item("Inventory_Bin", None, ["model inventory_bin", "position 320 130", "depth 7"]),
        kit.item("Bin_Label", None, ["position 320 86", "depth 2", "font gui/fonts/caption_execute.fnt",
                                     "halign centre"]),
    ]
    lines += shelf_items("Player", 60, 140)
    lines += navigation_list(110, 60)
    lines += core.captioned_button("Realm_Button", "Realm_Caption", 320, 30, "IDS_CS_REALM", default=True,
                                   extra=[ESCAPE])
    return lines


def navigation_list(x, y):
    tag = "Navigation_List_Box"
    return [
        kit.item(tag, None, ["Frame_Data %s_Frame" % tag, "Text_Data %s_Text" % tag, "Selection_Sound select"]),
        kit.item(tag + "_Frame", "frame", ["position %d %d" % (x, y), "depth 5", "Width 160", "Height 56",
                                           "Canvas_Model edit_canvas", "Canvas_Relative_Depth 0.5",
                                           "Bevel_Relative_Depth -0.1", "Edge_Tile_Relative_Depth -0.1"]),
        kit.item(tag + "_Text", None, ["position %d %d" % (x, y), "depth 4.9", "font " + CAPTION, "halign centre",
                                       "Font_Cursor_Over " + TITLE, "Font_Selected gui/fonts/caption_execute.fnt"]),
    ]


def party_slot(number, portrait_tag=None):
    n = str(number)
    portrait = portrait_tag or "Party_Portrait_" + n
    name = "Party_Wizard_%s_Name" % n
    y = SLOT_ROWS[number - 1]
    return [
        kit.item(portrait, None, [
            "model slot_portrait", "position %d %d" % (SLOT_PORTRAIT_X, y), "depth 3",
            "TextureOverrideKey qb_blank_portrait", "RingModel ring", "RingPosition %d %d" % (SLOT_PORTRAIT_X, y),
            "RingScale 0.75 0.75 1", "RingDepth 4", "gain_focus_sound select", "Button_Press_Sound click"]),
        kit.item("Party_Portrait_Placeholder_" + n, None, ["model inventory_portrait",
                                                           "position %d %d" % (SLOT_PORTRAIT_X, y), "depth 7"]),
        kit.item(name, None, ["Frame_Data %s_Frame" % name, "Text_Data %s_Text" % name, "Selection_Sound select"]),
        kit.item(name + "_Frame", "frame", ["position %d %d" % (SLOT_NAME_X, y), "depth 5", "Width 136", "Height 26",
                                            "Canvas_Model edit_canvas", "Canvas_Relative_Depth 0.5",
                                            "Bevel_Relative_Depth -0.1", "Edge_Tile_Relative_Depth -0.1"]),
        kit.item(name + "_Text", None, ["position %d %d" % (SLOT_NAME_X, y), "depth 4.9", "font " + CAPTION,
                                        "halign centre", "Font_Cursor_Over " + TITLE,
                                        "Font_Selected gui/fonts/caption_execute.fnt"]),
        kit.item("Party_Wizard_Name_Placeholder_" + n, None, ["model cs_name_placeholder",
                                                              "position %d %d" % (SLOT_NAME_X, y), "depth 7.5"]),
        kit.item("Party_Wizard_%s_Inventory_Button" % n, "button", [
            "model cs_inventory_button", "position %d %d" % (SLOT_BUTTON_X, y), "Texture_Override_Key core_button",
            "Open_Texture_FileName inventory_open.tga", "Closed_Texture_FileName inventory_closed.tga"]),
    ]


def inventory_screen():
    return ("// The campaign's inventory screen of a hero without a party: one shelf, the bin and the way out.\n"
            + kit.block("dialog Campaign_Inventory_Screen", inventory_lines("cs_inventory_backdrop")))


def party_inventory_screen():
    lines = inventory_lines("cs_party_inventory_backdrop") + shelf_items("Party_Member", 420, 500)
    for number in (1, 2, 3):
        lines += party_slot(number)
    # A lone member stands on slot 3's place under its own name.
    lines += party_slot(3, "Party_Portrait")[:1]
    return ("// The campaign's inventory screen with a party: the hero's shelf, the selected member's, and the\n"
            "// members' slots.\n" + kit.block("dialog Campaign_Inventory_With_Party_Screen", lines))


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([lost_menu(), won_menu(), character_screen(), inventory_screen(), party_inventory_screen()])


def widget_test():
    return None, []
