/*
 * Keeps a fixed row of slots in a vector of owned pointers, where null means empty. The vector is
 * filled with nulls at construction and its size does not change afterwards, so slots are reached
 * by index without growing or checking. Ownership enters through setSlot and putOnShelf, and
 * leaves through takeSlot or deletion.
 */
#include "game/logic/actors/ingredientshelf.hpp"

#include "game/logic/actors/impl/emptyslot.hpp"
#include "game/logic/actors/ingredient.hpp"

#include "base/debugprint.hpp"

#include <algorithm>

VLLogIngredientShelf::VLLogIngredientShelf()
{
    slots_.reserve(capacity());
    slots_.resize(capacity(), nullptr);
}

// Delegates so that the slots exist before perRead fills them by index.
VLLogIngredientShelf::VLLogIngredientShelf(PerConstructor) : VLLogIngredientShelf() {}

VLLogIngredientShelf::~VLLogIngredientShelf()
{
    for (VLLogIngredient* pIngredient : slots_)
        delete pIngredient;
}

void VLLogIngredientShelf::setSlot(std::size_t i, VLLogIngredient* pIngredient)
{
    // Setting a slot to the ingredient it already holds must not delete it.
    if (slots_[i] != pIngredient)
        delete slots_[i];
    slots_[i] = pIngredient;
}

VLLogIngredient* VLLogIngredientShelf::takeSlot(std::size_t i)
{
    VLLogIngredient* pIngredient = slots_[i];
    slots_[i] = nullptr;
    return pIngredient;
}

std::size_t VLLogIngredientShelf::indexOf(const VLLogIngredient& ingredient) const
{
    const auto found = std::find(slots_.begin(), slots_.end(), &ingredient);
    // A result of 0 is ambiguous; compare slot(0) with the ingredient to be sure.
    return found == slots_.end() ? 0 : static_cast<std::size_t>(found - slots_.begin());
}

bool VLLogIngredientShelf::hasFreeSlot() const
{
    return std::find(slots_.begin(), slots_.end(), nullptr) != slots_.end();
}

bool VLLogIngredientShelf::putOnShelf(VLLogIngredient* pIngredient)
{
    const auto free = std::find(slots_.begin(), slots_.end(), nullptr);
    if (free == slots_.end())
        return false;
    *free = pIngredient;
    return true;
}

void VLLogIngredientShelf::removeByName(std::string_view name)
{
    // The name must not point into an ingredient on this shelf, because comparing goes on after a
    // deletion.
    for (VLLogIngredient*& pIngredient : slots_)
        if (pIngredient && pIngredient->name() == name)
        {
            delete pIngredient;
            pIngredient = nullptr;
        }
}

void perWrite(PerOstream& out, const VLLogIngredientShelf& shelf)
{
    for (const VLLogIngredient* pIngredient : shelf.slots_)
        vlLogWriteSlot(out, pIngredient);
}

void perRead(PerIstream& in, VLLogIngredientShelf& shelf)
{
    // If slot 5 fails, slots 0 to 4 hold what was read, 5 becomes empty and 6 to 17 keep their
    // contents.
    for (std::size_t i = 0; i < VLLogIngredientShelf::capacity() && !in.failed(); ++i)
        shelf.setSlot(i, vlLogReadSlot(in).release());
}

std::ostream& operator<<(std::ostream& out, const VLLogIngredientShelf& shelf)
{
    baseWriteDebugStart(out, "VLLogIngredientShelf", &shelf);
    baseWriteDebugEnd(out, "VLLogIngredientShelf", &shelf);
    return out;
}
