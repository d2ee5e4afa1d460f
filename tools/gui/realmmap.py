"""The campaign's realm map between battles: the dialog over the realm's landscape.

No art of its own: the buttons are core's plate, the portmanteau's character button and the quick
battle's portrait slot; the title is the campaign screens' parchment; the tooltips are core's boards.

Dialog "Realm_Map" (y runs up)
- "Title_Scroll": the realm's name on a scroll at the top, centred;
- "Options_Button" (caption "Options", Escape its key) at the bottom right; "Character_Button" (its preview
  texture "pm_character_preview" dressed with the wizard's portrait) and "Wizard_Portrait_Button"
  (the slot portrait "qb_blank_portrait", dressed the same) at the bottom left; each with its
  tooltip board above it;
- "Region_Tooltip" and "Realm_Portal_Tooltip": boards 50 pixels below the locator's ground point,
  clear of the model that the pointer rests on (a board under the pointer would take the picking);
- "landscape_camera": the camera's values: it starts 20 above the middle of the level looking
  down at 50 degrees, 45 degrees of field of view, between 8 and 30 high; the tour waits 1 s, the
  camera turns at up to 90 degrees a second and flies at 1.745 units a second ("linear_speed"
  100, taken in hundredths of a turn as the angles are); the zoom leaves the leader a half of the
  view's height.

Depths: the pointer at 1, tooltips at 2, captions at 2.5, buttons at 3, the scroll at 5.
"""

from gui import campaignscreens, core, kit, quickbattle, widgets

FAMILY = "realmmap"

PORTMANTEAU_MODELS = "models/gui/portmanteau.lod"
PORTMANTEAU_GROUP = "portmanteau"

CAMERA = [
    ("initial_height", "20"), ("initial_elevation", "50"), ("initial_azimuth", "90"), ("vertical_fov", "45"),
    ("min_height", "8"), ("max_height", "30"),
    ("Min_Ear_Height", "2"), ("Max_Ear_Height", "10"), ("Near_Ear_Distance", "5"), ("Far_Ear_Distance", "30"),
    ("dwell_time", "1.0"),
    ("rotation_speed", "90"), ("rotation_acceleration", "180"), ("rotation_decceleration", "180"),
    ("linear_speed", "100"), ("linear_acceleration", "200"), ("linear_decceleration", "200"),
    ("zoom_hither_clip", "0.1"), ("zoom_factor", "0.5"),
]


def tooltip(tag, x, y):
    return kit.item(tag, "board", ["position %d %d" % (x, y), "depth 2", "font gui/fonts/caption_idle.fnt",
                                   "Tooltip_Sound select"])


def realm_map():
    lines = ["viewport_rect 0 0 640 480", "texture_group " + core.GROUP, "texture_group " + quickbattle.GROUP,
             "texture_group " + PORTMANTEAU_GROUP, "model_file " + core.MODELS, "model_file " + widgets.MODELS,
             "model_file " + quickbattle.MODELS, "model_file " + PORTMANTEAU_MODELS,
             "texture_group " + campaignscreens.GROUP, "model_file " + campaignscreens.MODELS]
    return kit.block("dialog Realm_Map", lines + [
        kit.item("Cursor", "cursor"),
        kit.item("landscape_camera", None, ["%s %s" % pair for pair in CAMERA]),
        kit.item("Title_Scroll", None, ["position 320 462", "halign centre", "width 200", "model cs_scroll",
                                        "font " + widgets.SCROLL_FONT, "depth 5", "Text_Relative_Depth -0.1",
                                        "MaxLines 1"]),
        kit.item("Options_Button", "button", ["position 570 30", "AttachedTextItemTag Options_Caption",
                                              "Keyboard_Shortcut MenuShortcuts 1"]),
        kit.item("Options_Caption", "caption", ["position 570 38", "DisplayString IDS_MENU_OPTIONS"]),
        tooltip("Options_Button_Tooltip", 0, 40),
        kit.item("Character_Button", None, ["model pm_character_button", "position 44 40", "depth 3",
                                            "gain_focus_sound select", "Button_Press_Sound click",
                                            "Preview_Texture_Override_Key pm_character_preview"]),
        tooltip("Character_Button_Tooltip", 60, 40),
        kit.item("Wizard_Portrait_Button", None, ["model slot_portrait", "position 110 34", "depth 3",
                                                  "gain_focus_sound select", "Button_Press_Sound click",
                                                  "Portrait_Texture_Override_Key qb_blank_portrait"]),
        tooltip("Wizard_Portrait_Button_Tooltip", 60, 40),
        tooltip("Region_Tooltip", 0, -50),
        tooltip("Realm_Portal_Tooltip", 0, -50),
    ])


def dialogs():
    return "// The realm map between battles, over the realm's landscape.\n" + realm_map()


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
