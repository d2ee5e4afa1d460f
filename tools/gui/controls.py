"""The game GUI's controls that move along a line or scroll: sliders and list boxes.

Models (models/gui/controls.lod), each playing the widget states in its colour: On_Idle as
modelled, On_Focus lit, On_Disable grey at half opacity, and
- "slider_trough": a slider's groove, one pixel long and 10 across: the slider stretches it along
  its line; dark, lit blue while focused;
- "slider_thumb": the thumb, 12 along the line and 18 across, gold; yellow while focused and
  orange while dragged (On_Drag);
- "slider_nudge": a nudge button, an arrow pointing along the model's -x from 3 to 17 pixels
  beyond its origin, 16 across; green, lit while focused and dark while pressed (On_Execute).

Items of Widget_Test
- "List_Box": a list box in "List_Frame", a frame of 200 x 120 at (200, 260) with gutters of 6
  over the edit box's canvas (core.py), its bevel and edge tiles in front of the entries, its entries left-aligned in "List_Text" (the idle caption
  font; the focus caption's font under the pointer, the execute caption's when selected), scrolled
  by "List_Slider", a vertical nudge slider right of the frame from (314, 306) down to (314, 214)
  that pages on a trough click; "select" on selection moves.
- "Volume_Slider": a horizontal value slider from (400, 150) to (560, 150) whose trough click
  pages (written PAGE), with the caption "Volume_Caption" left-aligned above its start: "Volume"
  and the unit "dB".
"""

from gui import kit

FAMILY = "controls"
MODELS = "models/gui/controls.lod"
TEXTURES = "gui/controls/Texture32/"

# The meshes of the descriptions, models only through them.
PLATES = ("trough_plate", "thumb_plate", "nudge_arrow")

TROUGH = {"idle": (40, 40, 56), "focus": (60, 80, 170), "disable": (128, 128, 128)}
THUMB = {"idle": (200, 170, 80), "focus": (255, 230, 60), "disable": (128, 128, 128), "drag": (255, 120, 30)}
NUDGE = {"idle": (60, 150, 70), "focus": (110, 230, 120), "disable": (128, 128, 128), "execute": (20, 70, 30)}

TROUGH_ACROSS = 10
THUMB_ALONG, THUMB_ACROSS = 12, 18
NUDGE_NEAR, NUDGE_FAR, NUDGE_ACROSS = 3, 17, 16


def texture(name):
    return TEXTURES + name


def flat(rgb):
    return lambda x, y: rgb + (255,)


def textures():
    made = []
    for part, states in (("trough", TROUGH), ("thumb", THUMB), ("nudge", NUDGE)):
        made += [("controls_%s_%s.tga" % (part, state), 8, 8, flat(rgb)) for state, rgb in states.items()]
    return made


def nudge_mesh():
    """A triangle whose tip points along -x, away from the line that the button ends."""
    mesh = kit.FlatMesh("nudge_arrow", texture("controls_nudge_idle.tga"))
    half = NUDGE_ACROSS / 2
    tip = mesh.vertex(-NUDGE_FAR, 0, 0, 0.5)
    upper = mesh.vertex(-NUDGE_NEAR, half, 1, 0)
    lower = mesh.vertex(-NUDGE_NEAR, -half, 1, 1)
    mesh.triangle(tip, upper, lower)
    return mesh


def states(part, extra):
    """The state animations of a part: its texture of each state, the disabled one faded."""
    lines = [("On_Idle", [kit.glow(texture("controls_%s_idle" % part), (255, 255, 255))]),
             ("On_Focus", [kit.glow(texture("controls_%s_focus" % part), (255, 255, 255))]),
             ("On_Disable", [kit.fade(texture("controls_%s_disable" % part), (255, 255, 255), 0.5)])]
    return lines + [(name, [kit.glow(texture("controls_%s_%s" % (part, state)), (255, 255, 255))])
                    for name, state in extra]


def models():
    plates = [
        ("trough_plate", "a slider's groove, one pixel long: the slider stretches it along its line",
         kit.plate("trough_plate", texture("controls_trough_idle.tga"), 1, TROUGH_ACROSS)),
        ("thumb_plate", "a slider's thumb, its length along the line",
         kit.plate("thumb_plate", texture("controls_thumb_idle.tga"), THUMB_ALONG, THUMB_ACROSS)),
        ("nudge_arrow", "a nudge button's arrow, pointing along -x beyond its origin", nudge_mesh()),
    ]
    result = [(None, name + ".tqm", mesh.tqm(comment)) for name, comment, mesh in plates]
    result += [
        ("slider_trough", "slider_trough.edf", kit.edf(
            "A slider's groove: dark, lit blue while focused, grey and half clear while disabled.",
            "trough_plate.tqm", states("trough", []))),
        ("slider_thumb", "slider_thumb.edf", kit.edf(
            "A slider's thumb: gold, yellow while focused, orange while dragged, grey while disabled.",
            "thumb_plate.tqm", states("thumb", [("On_Drag", "drag")]))),
        ("slider_nudge", "slider_nudge.edf", kit.edf(
            "A nudge button: green, lit while focused, dark while pressed, grey while disabled.",
            "nudge_arrow.tqm", states("nudge", [("On_Execute", "execute")]))),
    ]
    return result


def fonts(demo):
    return []


def preload_dialogs():
    return ""


def dialogs():
    return ""


# The parts of a slider item: models and depths, in front of its item's depth.
SLIDER_PARTS = ["Trough_Model slider_trough", "Trough_Relative_Depth 0.5",
                "Thumb_Model slider_thumb", "Thumb_Relative_Depth -0.5",
                "Nudge_Model slider_nudge", "Nudge_Relative_Depth 0"]


def widget_test():
    """Widget_Test's model file line, then this family's items of it."""
    items = [
        kit.item("List_Box", None, ["Frame_Data List_Frame", "Text_Data List_Text", "Slider_Data List_Slider",
                                    "Selection_Sound select"]),
        # The bevel and edge tiles in front of the entries, the canvas behind them: an entry
        # scrolled half out of the view hides under the frame's edge.
        kit.item("List_Frame", "frame", ["position 200 260", "depth 4.8", "Width 200", "Height 120",
                                         "Canvas_Model edit_canvas", "Canvas_Relative_Depth 0.5",
                                         "Bevel_Relative_Depth -0.1", "Edge_Tile_Relative_Depth -0.1"]),
        kit.item("List_Text", None, ["position 200 260", "depth 5", "font gui/fonts/caption_idle.fnt", "halign left",
                                     "Font_Cursor_Over gui/fonts/caption_focus.fnt",
                                     "Font_Selected gui/fonts/caption_execute.fnt"]),
        kit.item("List_Slider", None, ["Min_Position 314 306", "Max_Position 314 214", "depth 5",
                                       "Trough_Hit_Action page", "Non_Dragged_Move_Sound click"] + SLIDER_PARTS),
        kit.item("Volume_Slider", None, ["Min_Position 400 150", "Max_Position 560 150", "depth 5",
                                         "AttachedTextItemTag Volume_Caption", "Trough_Hit_Action PAGE",
                                         "Non_Dragged_Move_Sound click", "Begin_Drag_Sound select",
                                         "End_Drag_Sound click"] + SLIDER_PARTS),
        kit.item("Volume_Caption", None, ["position 390 186", "depth 5", "font gui/fonts/caption_idle.fnt",
                                          "halign left", "LabelString IDS_VOLUME", "UnitString IDS_DB"]),
    ]
    return ["model_file " + MODELS], items
