/*
 * Remembers the latest change as one slot and kind, which listeners read back through changeFor.
 */
#include "game/screens/frontend/qbspplayerselectionbase.hpp"

bool VLGuiQBSPPlayerSelectionBase::changeFor(int slot, int* pKind) const
{
    if (slot != changedSlot_ || changeKind_ == NO_CHANGE)
        return false;
    *pKind = changeKind_;
    return true;
}

void VLGuiQBSPPlayerSelectionBase::notifyChange(int slot, ChangeKind kind)
{
    // Stored before the listeners run, since they ask changeFor; the next change overwrites it.
    changedSlot_ = slot;
    changeKind_ = kind;
    listeners_.notifyListeners(this);
}
