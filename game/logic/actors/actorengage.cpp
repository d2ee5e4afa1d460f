// Fighting without orders: whether an actor attacks by itself, the enemy scan and the answer to
// an enemy, keeping or changing the aggression target, the threats that outmatch the actor and
// its calls for help; and the actor callbacks that keep an actor from attacking by itself.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actorcallback.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/objectdata.hpp"
#include "maths/point3d.hpp"
#include "navigation/bodystate.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"

#include <algorithm>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Seconds of simulation time, like the two constants below.
constexpr double TARGET_LOCK = 4.0;
// A target that hit the actor more recently than this is not given up for another enemy.
constexpr double RECENT_HIT = 3.5;
constexpr double HELP_CALL_GAP = 4.0;

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.W4dSubject::position(&position);
    return position;
}

// The current speed of the actor's navigation body; 0 for one without.
float navigationSpeed(const VLLogActor& actor)
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    return pMobile && pMobile->hasNavActor() ? pMobile->navActor().impl().state().speed : 0.0f;
}
} // namespace

// The race test leaves the decision to a machine on which the actor's race is local.
bool VLLogActor::canAutoAttack() const
{
    return physicalData().autoattack() && hasWeapons() && VLLogNetwork::instance().isLocalRace(race());
}

bool VLLogActor::mayRespondToAttack() const
{
    return (isFreeToAutoAttack() && isAvailable()) || (acceptsOrders() && isIdle());
}

float VLLogActor::alertRadius() const
{
    // The class data give no alert radius of their own: the sight radius serves.
    return physicalData().sightRadius();
}

// Answers one enemy per scan: the first in the list that its race can see and that is no
// gooey_blob.
void VLLogActor::scanForEnemies()
{
    const ctl_pvector<VLLogActor> enemies =
        VLLogAIHelper::enemyActorsNear(race(), positionOf(*this), alertRadius(), clientData(), 0);
    for (VLLogActor* pEnemy : enemies)
    {
        if (pEnemy->physicalClassName() == "gooey_blob" || !pEnemy->isSeenByRace(race()))
            continue;
        reactToEnemy(pEnemy);
        // The scan ends here even if reactToEnemy() decided to do nothing.
        return;
    }
}

// Serves both the enemy scan and takeDamage(). Without a target the actor engages at once. With
// one, it changes only to a different enemy, when mayRetarget() allows it and the present target
// has not hit it within 3.5 seconds: a hit 2 seconds ago keeps the target, one 4 seconds ago does
// not.
void VLLogActor::reactToEnemy(VLLogActor* pEnemy)
{
    if (!isHostileTo(pEnemy->race()))
        return;
    if (!hasAggressionTarget())
        engage(pEnemy);
    else if (!isAggressionTarget(*pEnemy) && mayRetarget() && !hitByAggressionTargetWithin(RECENT_HIT))
        engage(pEnemy);
}

// reactTo() reports through the flag whether it attacked. If it did not, an idle actor at least
// turns to the enemy, while a busy one carries on.
void VLLogActor::engage(VLLogActor* pEnemy)
{
    bool handled = false;
    reactTo(pEnemy, &handled);
    if (!handled && isIdle())
        faceTarget(pEnemy);
}

void VLLogActor::reactTo(VLLogActor* pAttacker, bool* pHandled)
{
    *pHandled = false;
    if (wantsToAttack(*pAttacker))
    {
        attackAndLockTarget(pAttacker);
        *pHandled = true;
    }
}

bool VLLogActor::wantsToAttack(VLLogActor& target) const
{
    // Callbacks on the actor itself keep it from attacking by itself; callbacks on the target are
    // weighed in canReachProtectedTarget().
    if (hasActorCallbacks())
        return false;
    return VLLogNetwork::instance().isLocalRace(race()) && isHostileTo(target.race()) && canAttack(target) &&
           canReachProtectedTarget(target);
}

void VLLogActor::attackAndLockTarget(VLLogActor* pTarget)
{
    attack(pTarget);
    lockTarget(TARGET_LOCK);
}

// Once the retarget time has passed, a target that is not a wizard may be left freely. A wizard is
// left only when it moves faster than this actor: at speed 3 against 2 it may be dropped, but a
// standing wizard is kept. An immobile actor keeps a wizard target regardless of speed.
bool VLLogActor::mayRetarget() const
{
    if (simulationNow() < pImpl_->retargetNotBefore_)
        return false;
    const VLLogActor* pTarget = pImpl_->pAggressionTarget_;
    if (!pTarget || !pTarget->isWizard())
        return true;
    if (isImmobile())
        return false;
    // The value after the heading in the position records is the bodies' current speed.
    return navigationSpeed(*pTarget) > navigationSpeed(*this);
}

// A target with callbacks can be attacked only with a weapon range above 2.0; exactly 2.0 is not
// enough.
bool VLLogActor::canReachProtectedTarget(const VLLogActor& target) const
{
    return !target.hasActorCallbacks() || maxWeaponRange() > 2.0f;
}

// Keeps the recorded threats that are inside the alert radius and that can see this actor.
// Distances are compared as squares, which saves the root.
ctl_pvector<VLLogActor> VLLogActor::threatsThatCount() const
{
    const float radius = alertRadius();
    const MexPoint3d here = positionOf(*this);
    ctl_pvector<VLLogActor> counted;
    for (VLLogActor* pThreat : pImpl_->threats_)
        if (here.sqrEuclideanDistance(positionOf(*pThreat)) <= radius * radius && canBeSeenBy(*pThreat))
            counted.push_back(pThreat);
    // An AI wizard also counts hostile wizards inside the radius, whether or not they are recorded
    // as threats; no sight test is made for them.
    if (isAIWizard())
    {
        VLLogScenario& scenario = VLLogScenario::instance();
        for (std::int32_t r = 1; r <= 8; ++r)
        {
            VLLogIRace& other = scenario.race(r);
            // The order matters: controller() is used only once hasController() has said yes, and
            // wizard() only after hasWizard().
            if (!other.hasController() || !other.controller().hasWizard() ||
                !isHostileTo(static_cast<VLPhysRace>(r)))
                continue;
            VLLogActor* pWizard = other.controller().wizard();
            if (here.sqrEuclideanDistance(positionOf(*pWizard)) <= radius * radius)
                counted.push_back(pWizard);
        }
    }
    return counted;
}

// Calls for help at most once in 4 seconds: after a call at 10.0 the next can come at 14.0, and
// only if the counted threats outmatch the actor.
void VLLogActor::respondToThreats()
{
    const ctl_pvector<VLLogActor> counted = threatsThatCount();
    if (!counted.empty() && simulationNow() - pImpl_->lastHelpCallTime_ >= HELP_CALL_GAP && isOutmatchedBy(counted))
        callForHelp(counted);
}

// Gathers help against each threat in turn: allies nearby first, then the actor's followers, and
// for an AI race the master wizard last. isOutmatched() is asked again between the stages so that
// a threat already outmatched draws no further helpers.
void VLLogActor::callForHelp(const ctl_pvector<VLLogActor>& threats)
{
    const float radius = belongsToLocalRace() ? 18.0f : 30.0f;
    const MexPoint3d here = positionOf(*this);
    const ctl_pvector<VLLogActor> friends = VLLogAIHelper::alliedActorsNear(race(), here, radius, clientData(), 0);
    for (VLLogActor* pThreat : threats)
    {
        if (pThreat->isOutmatched())
            continue;
        for (VLLogActor* pFriend : friends)
        {
            if (pThreat->isOutmatched())
                break;
            auto* pMobile = dynamic_cast<VLLogMobileActor*>(pFriend);
            if (pMobile && pMobile->wantsToEngage(*pThreat, true))
                pMobile->counterattackAsked(pThreat);
        }
        if (pThreat->isOutmatched())
            continue;
        // The followers are collected first, so that counterattackAsked() runs after the walk over
        // followers_ and cannot disturb it. All of those collected are then asked, with no new
        // test in between.
        std::vector<VLLogMobileActor*> joining;
        for (VLLogActor* pFollower : pImpl_->followers_)
        {
            auto* pMobile = dynamic_cast<VLLogMobileActor*>(pFollower);
            if (pMobile && pMobile->canJoinAttack(*pThreat, threats))
                joining.push_back(pMobile);
        }
        for (VLLogMobileActor* pMobile : joining)
            pMobile->counterattackAsked(pThreat);
        if (raceIsAI() && !pThreat->isOutmatched())
            askMasterWizardToHelp(pThreat, here, radius);
    }
    // Set even when nobody came, so an unanswered call also starts the waiting time.
    pImpl_->lastHelpCallTime_ = simulationNow();
}

void VLLogActor::askMasterWizardToHelp(VLLogActor* pThreat, const MexPoint3d& here, float radius)
{
    VLLogWizard* pWizard = masterWizard();
    if (!pWizard || here.sqrEuclideanDistance(positionOf(*pWizard)) > radius * radius)
        return;
    // Must exist before the cast, because it tells the newly summoned creature from those the
    // wizard had already.
    const VLLogWizard::TrackedBeforeCast tracked(*pWizard);
    if (!pWizard->aiConsiderCasting(pThreat->militaryValue(), 0))
        return;
    // The creature the summon made here; a machine that did not make it sends no one.
    VLLogMobileActor* pSummoned = tracked.summoned();
    if (pSummoned && VLLogNetwork::instance().isLocalRace(race()))
        pSummoned->counterattackAsked(pThreat);
}

float VLLogActor::visibilityFor(VLPhysRace race)
{
    return static_cast<float>(updateVisibility(!isSeenByRace(race)));
}

// Returns 0 for an actor without an entity. The cached value and time belong to this actor and are
// handed to the handler with each call.
double VLLogActor::updateVisibility(bool hidden)
{
    VLLogActorImpl& impl = *pImpl_;
    W4dEntity* pBody = pEntity();
    if (!pBody)
        return 0.0;
    if (!hidden)
        pBody->visible(true);
    return VLLogNavRaceHandler::updateVisibility(*pBody, hidden, impl.visibilityCacheValue_, impl.visibilityCacheTime_);
}

void VLLogActor::addActorCallback(VLLogActorCallback* pCallback)
{
    VLLogActorImpl& impl = *pImpl_;
    // The pacifism model is attached with the first callback only. callerOwns is true, so no queue
    // deletes it and removeActorCallback() has to.
    if (impl.callbacks_.empty() && !impl.pPacifismEffect_)
        impl.pPacifismEffect_ = attachEffect("pacifism_victim", "rotate", 0, 1.0f, 999999, true, true);
    impl.callbacks_.push_back(pCallback);
}

// Takes out one entry, so a callback added twice must be removed twice; an unknown one is ignored.
// The callback object itself is not deleted. The pacifism model goes with the last entry.
void VLLogActor::removeActorCallback(VLLogActorCallback* pCallback)
{
    VLLogActorImpl& impl = *pImpl_;
    auto it = std::find(impl.callbacks_.begin(), impl.callbacks_.end(), pCallback);
    if (it == impl.callbacks_.end())
        return;
    impl.callbacks_.erase(it);
    if (impl.callbacks_.empty())
    {
        delete impl.pPacifismEffect_;
        impl.pPacifismEffect_ = nullptr;
    }
}

bool VLLogActor::hasActorCallbacks() const
{
    return !pImpl_->callbacks_.empty();
}
