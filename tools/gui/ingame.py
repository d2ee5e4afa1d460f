"""The in-game interface: the battle's heads-up dialogs.

Dialogs
- "Ingame_Gui_Overlay": the heads-up overlay over the battle, 640 x 480. Its resource banks: a bank
  item's position is the step from one slot to the next, "Row_Stem" names its row items (the stem
  and the row's number), and each row item's position is its first slot, with "Resource_Count"
  slots.
  - "Inventory_Resource_Bank": the spell and inventory icons, one row of 12 along the bottom from
    (40, 30), 44 pixels apart.
  - "Conversation_Resource_Bank": the conversation icons, one column of 4 down the left edge from
    (30, 400), 48 pixels apart.
  - "Player_Alert_Resource_Bank": the wizard-spotted icons of the ten alert slots, two columns of 5
    on the right from (600, 400) and (556, 400), 44 pixels apart; alerts expire after 7 s.
- "Bank_Test": a resource bank for the banks' tests, on Widget_Test's flat backdrop: "Bank" with two
  rows, "Row0" of 3 slots from (100, 200) and "Row1" of 2 from (100, 150), 10 pixels apart; "Entry"
  is the orange caption text that the tests stand on the slots.
"""

from gui import core, kit

FAMILY = "ingame"


def bank(tag, step, stem, rows, extra=()):
    """A resource bank item and its row items: rows are (first slot, slot count)."""
    lines = ["position %d %d" % step, "Row_Count %d" % len(rows), "Row_Stem " + stem] + list(extra)
    items = [kit.item(tag, None, lines)]
    for number, ((x, y), count) in enumerate(rows):
        items.append(kit.item("%s%d" % (stem, number), None, ["position %d %d" % (x, y), "Resource_Count %d" % count]))
    return items


def overlay():
    lines = (bank("Inventory_Resource_Bank", (44, 0), "Inventory_Row", [((40, 30), 12)])
             + bank("Conversation_Resource_Bank", (0, -48), "Conversation_Row", [((30, 400), 4)])
             + bank("Player_Alert_Resource_Bank", (0, -44), "Player_Alert_Row", [((600, 400), 5), ((556, 400), 5)],
                    ["Expiry_Time 7.0"]))
    return "// The heads-up overlay over the battle: its resource banks.\n" + kit.block("dialog Ingame_Gui_Overlay", lines)


def bank_test():
    lines = core.scaffold_lines((0, 0, 640, 480)) + [
        kit.item("Backdrop", None, ["model test_backdrop", "position 320 240", "depth 10"])]
    lines += bank("Bank", (10, 0), "Row", [((100, 200), 3), ((100, 150), 2)])
    lines.append(kit.item("Entry", None, ["depth 2", "font gui/fonts/caption_execute.fnt", "halign centre"]))
    return "// A resource bank of five slots in two rows, for the banks' tests.\n" + kit.block("dialog Bank_Test", lines)


def preload_dialogs():
    return ""


def dialogs():
    return "\n".join([overlay(), bank_test()])


def widget_test():
    return None, []


def textures():
    return []


def models():
    return []


def fonts(demo):
    return []
