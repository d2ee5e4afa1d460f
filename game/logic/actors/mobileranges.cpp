// The mobile actor's ranges and its follow order.

#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/scenario/strategiczone.hpp"

#include "maths/point2d.hpp"

#include <algorithm>

float VLLogMobileActor::scanRange() const
{
    return physicalData().autoattackScanningRange();
}

float VLLogMobileActor::alertRange() const
{
    // The floor is 16 for the local race and 24 for others, and a longer scan range wins: a scan
    // range of 20 gives 20 and 24.
    return std::max(belongsToLocalRace() ? 16.0f : 24.0f, scanRange());
}

bool VLLogMobileActor::isInScanRange(const VLLogActor& target) const
{
    return isInRangeOf(target, scanRange());
}

bool VLLogMobileActor::isInAlertRange(const VLLogActor& target) const
{
    return isInRangeOf(target, alertRange());
}

bool VLLogMobileActor::isInRangeOf(const VLLogActor& target, float range) const
{
    MexPoint2d centre;
    if (!isReserved())
        position2d(&centre);
    else
    {
        // A reserved actor measures from its own base position while idle. Otherwise the centre
        // moves to the reserving zone, or to the actor it is reserved against if that still
        // exists; with neither, its own position stays.
        VLLogActor::position2d(&centre);
        if (!isIdle())
        {
            if (VLLogIStrategicZone* pZone = reservingZone())
                pZone->centre(centre);
            else if (reservedAgainstActorExists())
                reservedAgainstActor().VLLogActor::position2d(&centre);
        }
    }
    MexPoint2d where;
    target.VLLogActor::position2d(&where);
    const float dx = where.x() - centre.x();
    const float dy = where.y() - centre.y();
    // Squares are compared, so no root is needed, and the edge counts as inside: 24 away at range
    // 24 gives 576 <= 576.
    return dx * dx + dy * dy <= range * range;
}

bool VLLogMobileActor::orderFollow(VLLogActor* pTarget)
{
    return VLLogIOperationsMinister::tryIssue(this, new VLLogFollowOperation(this, pTarget, false), 0);
}
