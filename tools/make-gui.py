#!/usr/bin/env python3
"""Makes the game GUI's demo content, one module per screen family under tools/gui/ (run from anywhere).

    tools/make-gui.py [--out FOLDER]     writes the content into FOLDER, by default demo/
    tools/make-gui.py --families         prints the families, in the order their content is written
    tools/make-gui.py --model-sets       prints the families' model sets
    tools/make-gui.py --entities SET     prints the entitywriter arguments of a model set

Each family writes, under the game root:
- its dialogs into data/Preload_Dialog.dat (the few read before the global preload) and
  data/Dialog.dat (the others), in the order of FAMILIES; the dialog "Widget_Test" is assembled
  from every family's lines (its model files) and items, one of each widget;
- its textures, 32-bit TGA, into gui/<family>/Texture32/, with the atlas layouts (.txw) of its
  texture_files() when it has them;
- its model descriptions (.tqm, and .edf with their animations) into models/gui/<set>/, which
  tools/make-entities.sh packs into models/gui/<set>.mesh_set_low.bin, the model set of the
  models path models/gui/<set>.lod that its dialogs name; the set is the family's MODEL_SET, by
  default its name;
- its fonts into gui/fonts/;
- the other files that its optional files() gives, (path, bytes) under the game root.
Beside the families, previews.py writes the scenario preview pictures of data/db.dat into the
planets' Preview/Texture32/ folders.

A family module offers FAMILY, preload_dialogs(), dialogs(), widget_test(), textures(), models()
and fonts(demo folder); widget_test() gives its Widget_Test lines (or None) and its items. The
output is committed; running this again gives the same bytes.
"""

import argparse
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.normpath(os.path.join(TOOLS, "..", "demo"))
sys.path.insert(0, TOOLS)

from gui import campaign, campaignscreens, charactermenu, chat, controls, conversation, core, diplomacy, frontend, gameover, ingame, kit, loading, multiplayer, options, previews, qbmpbattle, qbmploading, quickbattle, realmmap, saves, widgets  # noqa: E402

FAMILIES = [core, ingame, widgets, frontend, controls, quickbattle, multiplayer, options, gameover, loading, charactermenu,
            saves, conversation, qbmploading, chat, campaignscreens, realmmap, campaign, qbmpbattle,
            diplomacy]

PRELOAD_HEADER = """\
// The dialogs read before the global preload (the loading screen), and the prototype item that
// they use. Made by tools/make-gui.py: edit the screen families' modules under tools/gui/ and run
// it again.
"""

# Dialog files of screens whose content another generator makes, included at the end of
# data/Dialog.dat (after the prototype items they use): the portmanteau's, by
# tools/make-portmanteau-art.py.
DIALOG_INCLUDES = ["data/dialog_portmanteau.dat"]

DIALOG_HEADER = """\
// The dialogs of the game's screens, read by the global preload after Preload_Dialog.dat, and the
// prototype items they use (the pointer's again: the first definition read is kept). Made by
// tools/make-gui.py: edit the screen families' modules under tools/gui/ and run it again.
"""


def model_set(module):
    return getattr(module, "MODEL_SET", module.FAMILY)


def family_of_set(name):
    for module in FAMILIES:
        if model_set(module) == name:
            return module
    sys.exit("make-gui.py: no model set '%s'" % name)


def widget_test():
    head, items = core.widget_test()
    for module in FAMILIES[1:]:
        family_head, family_items = module.widget_test()
        head += family_head or []
        items += family_items
    return "// One of each widget, for the widgets' tests.\n" + kit.block("dialog Widget_Test", head + items)


def files():
    """Every file made: its path under the game root and its bytes."""
    made = []

    def text(path, body):
        made.append((path, body.encode("utf-8")))

    def joined(texts):
        return "".join("\n" + t for t in texts if t)

    text("data/Preload_Dialog.dat", PRELOAD_HEADER + joined(m.preload_dialogs() for m in FAMILIES))
    includes = "".join('#include "%s"\n' % name for name in DIALOG_INCLUDES)
    text("data/Dialog.dat", DIALOG_HEADER + joined(m.dialogs() for m in FAMILIES) + "\n" + widget_test()
         + ("\n" + includes if includes else ""))
    for module in FAMILIES:
        for name, width, height, colour in module.textures():
            made.append(("gui/%s/Texture32/%s" % (module.FAMILY, name),
                         kit.tga(width, height, kit.image(width, height, colour))))
        for name, body in getattr(module, "texture_files", lambda: [])():
            text("gui/%s/Texture32/%s" % (module.FAMILY, name), body)
        for _, file_name, body in module.models():
            text("models/gui/%s/%s" % (model_set(module), file_name), body)
        made += module.fonts(DEMO)
        # Files of a family's own beside its dialogs, art and fonts (an environment).
        if hasattr(module, "files"):
            made += module.files()
    made += previews.files(DEMO)
    return made


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=DEMO, help="the game root to write into (default: demo/)")
    parser.add_argument("--families", action="store_true", help="print the families")
    parser.add_argument("--model-sets", action="store_true", help="print the model sets")
    parser.add_argument("--entities", metavar="SET", help="print a model set's entitywriter arguments")
    arguments = parser.parse_args()
    if arguments.families:
        print(" ".join(m.FAMILY for m in FAMILIES))
        return
    if arguments.model_sets:
        print(" ".join(model_set(m) for m in FAMILIES))
        return
    if arguments.entities:
        module = family_of_set(arguments.entities)
        print(" ".join("%s=models/gui/%s/%s" % (name, arguments.entities, file_name)
                       for name, file_name, _ in module.models() if name))
        return
    kit.write_files(arguments.out, files())


if __name__ == "__main__":
    main()
