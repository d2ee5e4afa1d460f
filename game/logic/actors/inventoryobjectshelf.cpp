/*
 * Keeps a fixed row of owned pointers in which null marks an empty slot. Access by index first
 * passes one shared range check, which reports a bad index and lets the caller return a harmless
 * answer. Searches go through indexOf, where looking for null finds the first gap and nSlots means
 * not found. Ownership moves in with a successful store and out with takeSlot; whatever is left is
 * deleted by clear.
 */
#include "game/logic/actors/inventoryobjectshelf.hpp"

#include "game/logic/actors/characterinventoryentry.hpp"

#include "base/usererror.hpp"

#include <ostream>

namespace
{
bool isSlotIndex(std::size_t index, const char* operation)
{
    // The index is unsigned, so a negative number converted to it becomes huge and is refused as
    // well.
    if (index < VLLogInventoryObjectShelf::nSlots)
        return true;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << "The inventory shelf's " << operation << " was given slot " << index << " of "
                    << VLLogInventoryObjectShelf::nSlots << "; nothing is done" << std::endl;
    return false;
}
} // namespace

VLLogInventoryObjectShelf::~VLLogInventoryObjectShelf()
{
    clear();
}

bool VLLogInventoryObjectShelf::isSlotEmpty(std::size_t index) const
{
    // A bad index counts as empty: isSlotEmpty(30) answers true, yet setSlot(30, ...) stores
    // nothing.
    return !isSlotIndex(index, "isSlotEmpty") || slots_[index] == nullptr;
}

VLLogCharacterInventoryEntry* VLLogInventoryObjectShelf::slot(std::size_t index)
{
    return isSlotIndex(index, "slot") ? slots_[index] : nullptr;
}

const VLLogCharacterInventoryEntry* VLLogInventoryObjectShelf::slot(std::size_t index) const
{
    return isSlotIndex(index, "slot") ? slots_[index] : nullptr;
}

bool VLLogInventoryObjectShelf::setSlot(std::size_t index, VLLogCharacterInventoryEntry* pEntry)
{
    if (!isSlotIndex(index, "setSlot"))
        return false;
    // Overwriting would lose the only pointer by which the shelf deletes the old entry.
    if (slots_[index])
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "The inventory shelf's slot " << index << " is taken; the entry is not stored" << std::endl;
        return false;
    }
    slots_[index] = pEntry;
    return true;
}

VLLogCharacterInventoryEntry* VLLogInventoryObjectShelf::takeSlot(std::size_t index)
{
    if (!isSlotIndex(index, "takeSlot"))
        return nullptr;
    VLLogCharacterInventoryEntry* pEntry = slots_[index];
    // Without this, clear would later delete an entry that now belongs to the caller.
    slots_[index] = nullptr;
    return pEntry;
}

bool VLLogInventoryObjectShelf::addToFirstEmptySlot(VLLogCharacterInventoryEntry* pEntry)
{
    const std::size_t index = indexOf(nullptr);
    if (index == nSlots)
        return false;
    slots_[index] = pEntry;
    return true;
}

bool VLLogInventoryObjectShelf::hasEmptySlot() const
{
    return indexOf(nullptr) != nSlots;
}

bool VLLogInventoryObjectShelf::contains(const VLLogCharacterInventoryEntry* pEntry) const
{
    // Null is found as long as a slot is empty, so contains(nullptr) is true on a shelf with a
    // gap.
    return indexOf(pEntry) != nSlots;
}

std::size_t VLLogInventoryObjectShelf::indexOf(const VLLogCharacterInventoryEntry* pEntry) const
{
    for (std::size_t i = 0; i < nSlots; ++i)
        if (slots_[i] == pEntry)
            return i;
    return nSlots;
}

void VLLogInventoryObjectShelf::clear()
{
    // The loop variable is a reference, so the null lands in the slot itself and the shelf can be
    // filled again. Empty slots need no test, as deleting null does nothing.
    for (VLLogCharacterInventoryEntry*& pEntry : slots_)
    {
        delete pEntry;
        pEntry = nullptr;
    }
}

std::ostream& operator<<(std::ostream& out, const VLLogInventoryObjectShelf& shelf)
{
    const void* pAddress = &shelf;
    return out << "VLLogInventoryObjectShelf " << pAddress << " start\n"
               << "VLLogInventoryObjectShelf " << pAddress << " end\n";
}
