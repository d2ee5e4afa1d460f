/*
 * Lets through to its listeners the entry of one figure, picked by number.
 */
#include "game/screens/campaign/realmmaptriggerzone.hpp"

VLGuiRealmMapTriggerZone::VLGuiRealmMapTriggerZone(const MexCircle2d& circle, NavManager& space)
    : NavCircleRegionWatcher(circle, space)
{
}

VLGuiRealmMapTriggerZone::~VLGuiRealmMapTriggerZone() = default;

void VLGuiRealmMapTriggerZone::arm(std::uint32_t identity)
{
    armed_ = identity;
    forget();
}

void VLGuiRealmMapTriggerZone::entered(NavLogicObject object)
{
    // 0 means unarmed, so it is ruled out before the numbers are compared; figure numbers start at
    // 1.
    if (armed_ != 0 && object == armed_)
        listeners_.notifyListeners(this);
}
