#pragma once
// The saved text of a spell book's talisman or shelf slot that holds no ingredient, and the
// reading and writing of such a slot: the ingredient's name, or that text, as a raw 32-bit
// length and the characters.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <memory>

class VLLogIngredient;

inline constexpr const char* vlLogEmptySlotText = "*empty*";

void vlLogWriteSlot(PerOstream& out, const VLLogIngredient* pIngredient);
// A new ingredient of the name read; null for "*empty*" and for a failed read.
std::unique_ptr<VLLogIngredient> vlLogReadSlot(PerIstream& in);
