/*
 * Remembers one drop target, not owned, together with the depth copied from the dialog item at
 * construction.
 */
#include "game/screens/campaign/portmanteaudropcoordinator.hpp"

#include "game/screens/core/dialogitemdata.hpp"

#include "base/debugprint.hpp"

#include <ostream>

VLGuiPortmanteauDropCoordinator::VLGuiPortmanteauDropCoordinator(const VLGuiDialogItemData& dragOperations)
    : depth_(dragOperations.depth())
{
}

VLGuiPortmanteauDropCoordinator::~VLGuiPortmanteauDropCoordinator() = default;

void VLGuiPortmanteauDropCoordinator::setTarget(VLGuiPortmanteauDropTarget* pTarget)
{
    pTarget_ = pTarget;
}

// The comparison makes the order of enter and leave harmless: if B has set itself before A clears
// itself, A's call leaves B in place.
void VLGuiPortmanteauDropCoordinator::clearTarget(const VLGuiPortmanteauDropTarget* pTarget)
{
    if (pTarget_ == pTarget)
        pTarget_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteauDropCoordinator& coordinator)
{
    baseWriteDebugStart(out, "VLGuiPortmanteauDropCoordinator", &coordinator);
    baseWriteDebugEnd(out, "VLGuiPortmanteauDropCoordinator", &coordinator);
    return out;
}
