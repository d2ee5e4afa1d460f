#pragma once
// The check of the game GUI's dialog files, in the current game root: both files load, and every
// texture group, model set, model, font and IDS_ name that a dialog or prototype item names
// exists, the textures of the models and fonts loading from the dialogs' texture groups (on a
// hidden device). Writes a count line and one line for each name missing; true when none is.

#include <iosfwd>

bool checkGuiData(std::ostream& out);
