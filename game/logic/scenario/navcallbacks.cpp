#include "game/logic/scenario/navcallbacks.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

VLLogNavCallbacks::VLLogNavCallbacks() = default;

VLLogNavCallbacks::~VLLogNavCallbacks() = default;

NavLogicCallbacks::Resolution VLLogNavCallbacks::resolveBlockage(NavLogicObject, const ctl_vector<NavLogicObject>&,
                                                                 const ctl_vector<MexVec2>&)
{
    return NOT_RESOLVED;
}

bool VLLogNavCallbacks::moveActorAside(std::uint16_t, const MexPoint3d&)
{
    return false;
}

void VLLogNavCallbacks::motionModeChanged(NavLogicObject id, NavMotionMode mode)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasActor(id))
        return;
    VLLogActor& actor = scenario.actor(id);
    actor.notifyObservers(motionModeEvent, motionModeData);
    if (actor.isNetworkDriver())
        announceMotionMode(static_cast<std::uint16_t>(id), mode);
}

void VLLogNavCallbacks::announceMotionMode(std::uint16_t worldId, NavMotionMode mode)
{
    VLLogNetwork& network = VLLogNetwork::instance();
    if (network.hasMessageBroker())
        network.messageBroker()->sendHoldMotionMode(worldId, mode);
}

bool VLLogNavCallbacks::isAggressionTargetOf(NavLogicObject a, NavLogicObject b) const
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasActor(a) || !scenario.hasActor(b))
        return false;
    const VLLogActor& actor = scenario.actor(a);
    return actor.isMobile() && actor.hasAggressionTarget() && actor.isAggressionTarget(scenario.actor(b));
}
