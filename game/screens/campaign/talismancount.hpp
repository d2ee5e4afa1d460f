#pragma once
// The adjustment of a portmanteau's talismans to a character's talisman statistic, made before
// the portmanteau screen of a quick battle and when a multiplayer character is fitted.
//
// To add a talisman: a new empty one of its bank's alignment goes to the bank with the fewest
// talismans (the lower position of equal counts). Additions stop when every bank is full.
// To remove talismans: while a bank holds an empty one, the first empty talisman of the bank with
// the most empty ones goes (the higher position of equal counts); then the first talisman of the
// bank with the most talismans (the higher position of equal counts), its ingredient put into the
// shelf's first empty slot. An ingredient that finds the shelf full is deleted, and that is
// reported as information.

#include <cstddef>

class VLLogPortmanteau;

void vlGuiAdjustTalismanCount(VLLogPortmanteau& portmanteau, std::size_t count);
