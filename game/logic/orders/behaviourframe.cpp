/*
 * Builds the trigger circles of immobile actors, turns their "aim" links toward targets and sends
 * their target changes to the other players. The functions keep no state: circleAround and
 * regionHeight supply what makeRegion takes, and the caller owns the region it gets back.
 * startAiming and stopAiming work as a pair through the animation id, so both need the same one.
 */
#include "game/logic/orders/behaviourframe.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/trap.hpp"
#include "game/logic/scenario/traptrigger.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"
#include "world/tracktargetplan.hpp"

#include <cmath>
#include <limits>

namespace vllogbehaviour
{
MexCircle2d circleAround(const VLLogImmobileActor& actor, float distance)
{
    MexPoint3d at;
    actor.position(&at);
    return MexCircle2d(MexPoint2d(at.x(), at.y()), distance);
}

float regionHeight(const VLLogImmobileActor& actor)
{
    const VLPhysObjectData& data = actor.physicalData();
    if (data.hasHeight())
        return 2.0f * data.height();
    // A composite's box is gathered from its links on demand.
    actor.pEntity()->updateBoundingVolume();
    // Only the top corner's z counts, however far the box reaches below zero: a top at 1.5 gives
    // 3.0.
    return 2.0f * actor.pEntity()->boundingVolume().box().maxCorner().z();
}

std::unique_ptr<VLLogTrapTriggerCircle> makeRegion(const MexCircle2d& circle, float height,
                                                   VLLogTrapTriggerCircleClient* pClient)
{
    auto pRegion =
        std::make_unique<VLLogTrapTriggerCircle>(circle, VLLogScenario::instance().navigation(), pClient);
    pRegion->setMaxAltitude(height);
    return pRegion;
}

bool isRegionValid(float x, float y, float radius, float height)
{
    // An infinite radius would pass the sign tests alone, and x and y have no other test. A radius
    // or height of 0 is accepted.
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(radius) && std::isfinite(height) && radius >= 0.0f &&
           height >= 0.0f;
}

void startAiming(VLLogImmobileActor& actor, VLLogActor& target, MexRadians turnRate, std::uint32_t animationId)
{
    // A target without an entity queues no plan and leaves an aim already running as it is.
    if (target.hasEntity())
        startAiming(actor, *target.pEntity(), turnRate, animationId);
}

void startAiming(VLLogImmobileActor& actor, W4dEntity& target, MexRadians turnRate, std::uint32_t animationId)
{
    W4dEntity* pAim = nullptr;
    if (!actor.pEntity()->findLink("aim", &pAim))
        return;
    // The plan starts from the link's present local transform and follows the target entity by
    // pointer.
    W4dEntityPlan::MotionPlanPtr plan(new W4dTrackTargetPlan(pAim, &target, pAim->localTransform(),
                                                             W4dTrackTargetPlan::Z_AXIS, W4dTrackTargetPlan::X_AXIS,
                                                             turnRate.asScalar(),
                                                             std::numeric_limits<double>::infinity()));
    pAim->entityPlanForEdit().motionPlan(plan, W4dManager::instance().time(), 1, animationId);
}

void stopAiming(VLLogImmobileActor& actor, std::uint32_t animationId)
{
    W4dEntity* pAim = nullptr;
    if (actor.pEntity()->findLink("aim", &pAim))
        pAim->clearAnimation(animationId);
}

void announceTargetSet(const VLLogImmobileActor& actor, const VLLogActor& target)
{
    announceTargetSet(actor, target.clientData());
}

void announceTargetSet(const VLLogImmobileActor& actor, std::uint32_t targetId)
{
    // Without a session broker nothing is sent. The message carries 16-bit ids, so only the low 16
    // bits of each world id travel: 65,537 would arrive as 1.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && actor.isNetworkDriver())
        pBroker->sendBehaviourTargetSet(static_cast<std::uint16_t>(actor.clientData()),
                                        static_cast<std::uint16_t>(targetId));
}

void announceTargetCleared(const VLLogImmobileActor& actor)
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && actor.isNetworkDriver())
        pBroker->sendBehaviourTargetCleared(static_cast<std::uint16_t>(actor.clientData()));
}
} // namespace vllogbehaviour
