#pragma once
// The check of the game data base "data/db.dat", in the current game root (no cache is read or
// written): the file reads to its end with no line refused, every scenario is valid, and every
// planet, environment, scenario and conditions file, preview picture, button picture (loading
// from the scenario's preview set, on a hidden device), IDS_ name with its text and campaign
// definition file that it names exists. Writes a count line and one line for each name missing;
// true when none is.

#include <iosfwd>

bool checkDataBase(std::ostream& out);
