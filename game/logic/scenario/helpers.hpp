#pragma once
// Small free functions that the whole logic shares: its clock, the two starting values of every
// actor implementation, and the scripts' readers of a list of type names and of a reference to an
// actor by name and race.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>

class UtlLineTokeniser;

// The logic's clock: the world manager's time in seconds, its frozen time while the world is frozen.
double worldTimeNow();

// The two starting values that every actor implementation takes when it is built.
int actorDefaultSetting5();
int actorDefaultSetting3();

// Reads a block of type names from the current line on: lines beginning with "{", "type", "types"
// or "if_morphed_deactivate_types" are skipped, any other line appends all its tokens in order, and
// a line beginning with "}" ends the block and stays current. The end of the file ends it too.
// Always true.
bool readTypeList(ctl_vector<string>& names, UtlLineTokeniser& tokeniser);

// Reads the named values "name" and "race" of the current block. With both, the name is given out
// and, when the scenario knows the race, its number: true. An unknown race gives false (the name
// still given out); a missing value gives nothing and false.
bool readActorReference(string& name, std::int32_t& race, UtlLineTokeniser& tokeniser);
