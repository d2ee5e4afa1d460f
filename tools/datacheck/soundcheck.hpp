#pragma once
// The check of the game's sounds, in the current game root on disk: every sound that the dialog
// files, the game's own controls, the classes' voice messages, the models' sound animations, the
// scenarios' conversations and level sound sources ask for by name is defined by a sound
// definition file that the game reads then (the GUI's and both effect sets; a scenario's own
// catalogues for its level), every sound file of a definition gives something to play, and every
// track of the GUI's and the scenarios' track lists decodes. Writes a count line, the names asked
// for, and one line for each name or file missing; true when none is.

#include <iosfwd>

bool checkSoundData(std::ostream& out);
