/*
 * Answers navigation's callbacks by turning world ids into scenario actors and issuing orders or
 * notices for them. resolveBlockage sorts the blockers into one mover, followers and one enemy in
 * a single pass, then acts on the first of these groups that is not empty. moveActorAside issues a
 * move directly, and motionModeChanged goes on to announceMotionMode only after the observers have
 * been told. Ids are tested with hasActor before an actor is fetched.
 */
#include "game/logic/scenario/navcallbacks.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"

VLLogNavCallbacks::VLLogNavCallbacks() = default;

VLLogNavCallbacks::~VLLogNavCallbacks() = default;

namespace
{
// The actor of the id when it is a mobile actor of the scenario.
VLLogMobileActor* mobileActor(NavLogicObject id)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasActor(id))
        return nullptr;
    return dynamic_cast<VLLogMobileActor*>(&scenario.actor(id));
}
} // namespace

NavLogicCallbacks::Resolution VLLogNavCallbacks::resolveBlockage(NavLogicObject blocked,
                                                                 const ctl_vector<NavLogicObject>& blockers,
                                                                 const ctl_vector<MexVec2>& directions)
{
    VLLogMobileActor* pMe = mobileActor(blocked);
    if (blockers.empty() || !pMe)
        return NOT_RESOLVED;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const VLLogNetwork& network = VLLogNetwork::instance();
    VLLogMobileActor* pMover = nullptr;
    MexPoint3d moverSpot;
    ctl_pvector<VLLogMobileActor> followers;
    VLLogActor* pEnemy = nullptr;
    // Blockers and directions are paired by index, so entries beyond the shorter vector are
    // ignored. The pass ends at the first blocker that can step aside; an enemy met earlier is
    // then left alone.
    for (std::size_t i = 0; i < blockers.size() && i < directions.size() && !pMover; ++i)
    {
        if (!scenario.hasActor(blockers[i]))
            continue;
        VLLogActor& blocker = scenario.actor(blockers[i]);
        const Disposition disposition = scenario.disposition(blocker.race(), pMe->race());
        auto* pBlocker = dynamic_cast<VLLogMobileActor*>(&blocker);
        if (pBlocker && pBlocker->isIdle() && disposition != Disposition::ENEMY &&
            network.isLocalRace(pBlocker->race()))
        {
            // A blocker with no spot to step to is kept as a follower, used only if no later
            // blocker can move.
            if (scenario.navigation().stepAsidePoint(pMe->navActor(), pBlocker->navActor(), directions[i], moverSpot))
                pMover = pBlocker;
            else
                followers.push_back(pBlocker);
        }
        if (!pMover && !pEnemy && !blocker.isImmuneNow() && disposition == Disposition::ENEMY)
            pEnemy = &blocker;
    }
    if (pMover)
    {
        auto* pMove = new VLLogMoveToOperation(pMover, moverSpot, false, -1.0f);
        pMove->setGiveUpTime(worldTimeNow() + 5.0);
        // A refused move ends the attempt: followers and enemy are not tried in the same call.
        return VLLogIOperationsMinister::tryIssue(pMover, pMove, 2) ? RESOLVED_STILL_BLOCKED : NOT_RESOLVED;
    }
    if (!followers.empty())
    {
        // Newest first.
        bool accepted = false;
        // The index is unsigned, so it is tested before it is lowered: with two followers the body
        // sees 1, then 0.
        for (std::size_t i = followers.size(); i-- > 0;)
        {
            auto* pFollow = new VLLogFollowOperation(followers[i], pMe, true);
            pFollow->setGiveUpTime(worldTimeNow() + 3.0);
            // tryIssue stands left of the || so that every follower gets its order; the other way
            // round, the first acceptance would skip the rest.
            accepted = VLLogIOperationsMinister::tryIssue(followers[i], pFollow, 2) || accepted;
        }
        return accepted ? RESOLVED_STILL_BLOCKED : NOT_RESOLVED;
    }
    if (pEnemy)
        return VLLogIOperationsMinister::tryIssue(pMe, new VLLogAttackOperation(pMe, pEnemy), 2) ? RESOLVED
                                                                                                   : NOT_RESOLVED;
    return NOT_RESOLVED;
}

bool VLLogNavCallbacks::moveActorAside(std::uint16_t worldId, const MexPoint3d& point)
{
    VLLogMobileActor* pActor = mobileActor(worldId);
    if (!pActor || !pActor->isIdle())
        return false;
    // In an open session only the machine driving the actor may order it; without a session being
    // idle is enough.
    if (NetNetwork::instance().isSessionOpen() && !pActor->isNetworkDriver())
        return false;
    // Offered whether or not the actor takes it.
    VLLogIOperationsMinister::tryIssue(pActor, new VLLogMoveToOperation(pActor, point, false, -1.0f), 0);
    return true;
}

void VLLogNavCallbacks::motionModeChanged(NavLogicObject id, NavMotionMode mode)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasActor(id))
        return;
    VLLogActor& actor = scenario.actor(id);
    // Observers are told whoever drives the actor; the driver test below limits only the
    // announcement.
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
    // One way only: a must target b, and b's own target plays no part. The target is compared only
    // after hasAggressionTarget() has confirmed one.
    return actor.isMobile() && actor.hasAggressionTarget() && actor.isAggressionTarget(scenario.actor(b));
}
