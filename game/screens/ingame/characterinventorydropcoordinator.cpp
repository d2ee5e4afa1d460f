/*
 * Holds the current drop target and a drag depth copied from the dialog item at construction.
 */
#include "game/screens/ingame/characterinventorydropcoordinator.hpp"

#include "game/screens/core/dialogitemdata.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiCharacterInventoryDropCoordinator::VLGuiCharacterInventoryDropCoordinator(
    const VLGuiDialogItemData& dragOperations, std::uint32_t dropTag)
    : dragDepth_(dragOperations.depth()), dropTag_(dropTag)
{
}

// A target may report the cursor leaving after another was entered; comparing the pointers keeps
// that late call from erasing the newer target.
void VLGuiCharacterInventoryDropCoordinator::clearCurrentTarget(const VLGuiInventoryDropTarget* pTarget)
{
    if (pCurrent_ == pTarget)
        pCurrent_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiCharacterInventoryDropCoordinator& coordinator)
{
    baseWriteDebugStart(out, "VLGuiCharacterInventoryDropCoordinator", &coordinator);
    baseWriteDebugEnd(out, "VLGuiCharacterInventoryDropCoordinator", &coordinator);
    return out;
}
