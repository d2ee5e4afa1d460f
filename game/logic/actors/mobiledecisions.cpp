// The mobile actor's fighting decisions: whether it may attack a target, the place-of-power post
// rule, its counterattacks, and whether it answers a call for help or joins its leader's attack.

#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/data/aiprofile.hpp"
#include "network/network.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/classdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <algorithm>

namespace
{
// A weapon range must exceed this to count as long; exactly 7 is still short. isBetterOccupierThan
// repeats the value as a literal, so change both together.
constexpr float LONG_REACH = 7.0f;

// Gives the class speed, without haste. An actor that is not mobile counts as 0, so any pursuer
// with a positive class speed is faster than it.
float classSpeedOf(const VLLogActor& actor)
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(&actor);
    return pMobile ? pMobile->physicalData().speed() : 0.0f;
}
} // namespace

// The cheap refusals come first. The cast is needed only because shouldEngageFromPost takes a
// target that is not const.
bool VLLogMobileActor::canAttack(const VLLogActor& target) const
{
    if (target.isImmuneNow())
        return false;
    if (isInvisible() && physicalData().invisibilityData().avoidsCombatIfInvisible)
        return false;
    return shouldEngageFromPost(const_cast<VLLogActor&>(target)) && isInScanRange(target) &&
           !strategyQueue().currentOperationIs(VLLogOperationType::PICK_UP_OBJECT);
}

// The first branch concerns an actor on a place of power whose weapons cannot attack the target.
// An occupier that can attack falls through to the ordinary tests below.
bool VLLogMobileActor::shouldEngageFromPost(VLLogActor& target) const
{
    if (occupiesPlaceOfPower() && !canAttackWithAnyWeapon(target))
    {
        if (maxWeaponRange() > LONG_REACH)
            return true;
        // A short-reaching occupier goes after a long-reaching target only if it is strictly
        // faster; at equal speeds it stays.
        if (target.maxWeaponRange() > LONG_REACH)
            return classSpeedOf(*this) > classSpeedOf(target);
        MexPoint3d here;
        MexPoint3d there;
        W4dSubject::position(&here);
        target.W4dSubject::position(&there);
        // Compares squares to spare a root: the limit is 3 units. Offsets of 2 and 2 give 8, which
        // is near enough; an offset of 3 gives 9, which is not.
        return here.sqrEuclideanDistance(there) < 9.0f;
    }
    if (isMovingOntoPlaceOfPower())
        return false;
    return !(raceIsAI() && mustHoldZone());
}

// True as soon as one zone that needs this actor also requires it to stay; the remaining zones are
// then not examined.
bool VLLogMobileActor::mustHoldZone() const
{
    const auto race = static_cast<std::int32_t>(this->race());
    MexPoint3d at;
    W4dSubject::position(&at);
    const MexPoint2d here(at.x(), at.y());
    for (VLLogIStrategicZone* pZone : zones())
    {
        VLLogIStrategicZone& zone = *pZone;
        if (!zone.isActorNeeded(*this))
            continue;
        if (!zone.hasPlaceOfPower())
        {
            // In a zone without a place of power, a needed actor is held only while it stands
            // outside the zone.
            if (!zone.contains(here))
                return true;
            continue;
        }
        const VLLogPlaceOfPower& place = *zone.placeOfPower();
        // Two separate reasons to hold: the zone is purely friendly and recent intelligence shows
        // no enemy strength, or exactly two friendly actors are there while the own race occupies
        // the place.
        if ((zone.isOnlyFriendly(*this) && zone.hasRecentIntelligence(race) && zone.enemyStrength(race) == 0.0f) ||
            (zone.isInView(race) && zone.friendlyActorCount(race) == 2 && place.isOccupied() &&
             place.isHeldByRace(race)))
            return true;
    }
    return false;
}

bool VLLogMobileActor::isMovingOntoPlaceOfPower() const
{
    const auto* pMove = dynamic_cast<const VLLogMoveToOperation*>(strategyQueue().front());
    return pMove && strategyQueue().currentOperationIs(VLLogOperationType::MOVE_TO) && pMove->isOntoPlaceOfPower();
}

bool VLLogMobileActor::isBetterOccupierThan(const VLLogActor& other) const
{
    // When just one of the two is a wizard, the other is preferred, whatever their reach or value.
    if (isWizard() != other.isWizard())
        return other.isWizard();
    const bool farReach = maxWeaponRange() > 7.0f;
    if (farReach != (other.maxWeaponRange() > 7.0f))
        return farReach;
    // The cheaper actor is preferred, and a present occupier is discounted to avoid needless
    // swaps. Against an occupier worth 100, counted as 70, a challenger worth 80 loses and one
    // worth 60 wins. A tie favours neither.
    const float mine = militaryValue() * (occupiesPlaceOfPower() ? 0.7f : 1.0f);
    const float theirs = other.militaryValue() * (other.occupiesPlaceOfPower() ? 0.7f : 1.0f);
    return mine < theirs;
}

bool VLLogMobileActor::considerOccupying(const VLLogPlaceOfPower& place) const
{
    if (NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(race()))
        return false;
    const VLLogIRace& entry = VLLogScenarioImpl::instance().race(race());
    const bool computer = entry.type() == VLLogRaceType::AI;
    if (computer && !(entry.aiProfile() && entry.aiProfile()->usesPops()))
        return false;
    if (!hasMasterWizard() || !isFreeToAutoAttack())
        return false;
    if (isIdle())
        return true;
    const VLLogIStrategyQueue& queue = strategyQueue();
    if (queue.currentOperationIs(VLLogOperationType::PICK_UP_OBJECT))
        return false;
    // A computer actor leaves other work for the place, but not an attack in which it has fired
    // within the last 2.5.
    if (computer)
        return !(queue.currentOperationIs(VLLogOperationType::ATTACK) && firedWithin(2.5));
    // For other races, a busy actor qualifies only if its destination is in range of the place's
    // tracker.
    return place.zoneTracker().isDestinationInRange(*this);
}

void VLLogMobileActor::counterattack(VLLogActor* pTarget, bool marked)
{
    // Read before the order is given, since the order itself ends the idleness. Only an actor that
    // was idle gets a return queued; a busy one does not.
    const bool wasIdle = isIdle();
    giveOrder(new VLLogCounterattackOperation(this, pTarget,
                                              marked ? VLLogCounterattackOperation::SOS_RESPONSE
                                                     : VLLogCounterattackOperation::AUTO_ATTACK),
              2);
    if (wasIdle)
        queueReturnTo(pTarget->globalTransform().position(), marked);
}

void VLLogMobileActor::attack(VLLogActor* pTarget)
{
    counterattack(pTarget, false);
}

void VLLogMobileActor::counterattackAsked(VLLogActor* pTarget)
{
    counterattack(pTarget, true);
}

// An actor on its way back from answering a call may be turned round as another marked response.
// In all other cases the base class decides and sets the flag.
void VLLogMobileActor::reactTo(VLLogActor* pAttacker, bool* pHandled)
{
    if (strategyQueue().isReturningFromSOSResponse() && wantsToEngage(*pAttacker, true))
    {
        counterattackAsked(pAttacker);
        *pHandled = true;
        return;
    }
    VLLogActor::reactTo(pAttacker, pHandled);
}

bool VLLogMobileActor::canJoinAttack(VLLogActor& target, const ctl_pvector<VLLogActor>& engagedTargets) const
{
    if (isThinkDelayed() || !wantsToAttack(target) || !VLLogNetwork::instance().isLocalRace(race()) || isWizard() ||
        !canReachProtectedTarget(target))
        return false;
    // An actor already attacking one of the engaged targets is left alone; one attacking something
    // else may still join. Targets are matched by client data, not by address.
    if (!isIdle() && strategyQueue().isAttacking())
    {
        const VLLogActor* pCurrent = strategyQueue().currentTarget();
        if (pCurrent && std::any_of(engagedTargets.begin(), engagedTargets.end(), [pCurrent](const VLLogActor* p)
                                    { return p->clientData() == pCurrent->clientData(); }))
            return false;
    }
    return true;
}

bool VLLogMobileActor::wantsToEngage(VLLogActor& target, bool answeringCall) const
{
    // Without the readiness to help allies, only an AI race goes on, and only when it acts on its
    // own account rather than on a call.
    if (!helpsAllies() && !(raceIsAI() && !answeringCall))
        return false;
    if (!VLLogNetwork::instance().isLocalRace(race()) || occupiesPlaceOfPower() || !isHostileTo(target.race()) ||
        !isIdle() || !isFreeToAutoAttack() || !isInAlertRange(target) || isWizard() ||
        !canReachProtectedTarget(target))
        return false;
    // For the local race, a user's order or an uninterruptible task takes precedence over
    // engaging.
    if (belongsToLocalRace() &&
        (strategyQueue().currentIsUserOrder() || strategyQueue().isBusyUninterruptible()))
        return false;
    return true;
}

// The class trait matters only for the local race; actors of other races always help.
bool VLLogMobileActor::helpsAllies() const
{
    return !belongsToLocalRace() || physicalData().hasAiCharacteristic(COMRADE);
}
