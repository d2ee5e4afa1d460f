// The mobile actor's task forces: its reservation, the raising of a force for a strategic zone or
// against a threatening actor, the tests of who may be enlisted, and the move order that keeps the
// zones' books. Clocks: reservations read simulation time.

#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/racethreatentry.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <vector>

namespace
{
constexpr float CANDIDATE_RADIUS = 9999.0f;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

MexPoint3d standingPoint(const VLLogActor& actor)
{
    MexPoint3d point;
    actor.position(&point);
    return point;
}

// The race's living, active mobile actors round the asker, nearest in travel time first, the
// asker left out by its world id (on equal times another actor may come before it).
std::vector<VLLogMobileActor*> candidatesFor(const VLLogMobileActor& asker)
{
    const MexPoint3d at = standingPoint(asker);
    VLLogILocalActorsTracker tracker(static_cast<std::int32_t>(asker.race()), MexPoint2d(at.x(), at.y()),
                                     CANDIDATE_RADIUS, 1);
    std::vector<VLLogMobileActor*> candidates;
    const VLLogILocalActorsTracker::Entries& entries = tracker.actors();
    // A single entry is taken to be the asker itself, so the tracker must report at least two
    // before there is anybody to enlist.
    if (entries.size() < 2)
        return candidates;
    for (const VLLogActorDistance& entry : entries)
    {
        // The tracker's entries are general actors; those that are not mobile give null in the
        // cast and drop out.
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(&entry.actor());
        if (pMobile && pMobile->clientData() != asker.clientData())
            candidates.push_back(pMobile);
    }
    return candidates;
}

// An empty force passes, so an asker that is strong enough alone sets out at once instead of
// gathering.
bool allWithinGatherRadius(const std::vector<VLLogMobileActor*>& members, const MexPoint3d& at)
{
    for (const VLLogMobileActor* pMember : members)
        if (!pMember->isWithinDistance(VLLogMobileActor::taskForceGatherRadius, at))
            return false;
    return true;
}

// Members standing beyond the gather radius of the asker are sent to it, unless their planned
// destination already lies within the radius.
template <typename Order>
void gather(const std::vector<VLLogMobileActor*>& members, const VLLogMobileActor& asker, Order order)
{
    const MexPoint3d at = standingPoint(asker);
    for (VLLogMobileActor* pMember : members)
    {
        if (pMember->isWithinDistance(VLLogMobileActor::taskForceGatherRadius, at))
            continue;
        // A member already on its way here keeps its order. Its destination is tested in two
        // dimensions, while its present position above is tested against the full point.
        MexPoint2d destination;
        if (pMember->plannedDestination(&destination) &&
            asker.isWithinDistance2d(VLLogMobileActor::taskForceGatherRadius, destination.x(), destination.y()))
            continue;
        order(*pMember, at);
    }
}

// Free to act by itself, not attacking, off places of power and not heading onto one.
bool isFreeForTask(const VLLogMobileActor& actor)
{
    return actor.isFreeToAutoAttack() && !actor.strategyQueue().isAttacking() && !actor.occupiesPlaceOfPower() &&
           !actor.isMovingOntoPlaceOfPower();
}
} // namespace

bool VLLogMobileActor::isReserved() const
{
    // The end time alone decides, and the end moment still counts as reserved. The zone and the
    // actor id outlast it, so they mean something only together with this test.
    return simulationNow() <= pImpl_->reservationEndTime_;
}

void VLLogMobileActor::reserveForZone(VLLogIStrategicZone* pZone, double seconds)
{
    // A zone that is not null is what marks a zone task. The id left by an earlier threat is not
    // erased, and with a null zone the reservation would read as a threat task against that old
    // id.
    pImpl_->pReservingZone_ = pZone;
    pImpl_->reservationEndTime_ = simulationNow() + seconds;
}

void VLLogMobileActor::reserveAgainst(const VLLogActor& actor, double seconds)
{
    pImpl_->reservedAgainstId_ = actor.clientData();
    pImpl_->reservationEndTime_ = simulationNow() + seconds;
    // Dropping the zone turns the reservation into a threat task; if an earlier zone stayed,
    // isReservedForZoneTask would answer true instead.
    pImpl_->pReservingZone_ = nullptr;
}

void VLLogMobileActor::clearReservation()
{
    // A negative end lies before any simulation time from zero upward, so the reservation lapses
    // at once. The stored actor id stays and is ignored until the next threat reservation
    // overwrites it.
    pImpl_->reservationEndTime_ = -1.0;
    pImpl_->pReservingZone_ = nullptr;
}

bool VLLogMobileActor::isReservedForZoneTask() const
{
    return isReserved() && pImpl_->pReservingZone_ != nullptr;
}

bool VLLogMobileActor::isReservedForThreatTask() const
{
    return isReserved() && pImpl_->pReservingZone_ == nullptr;
}

bool VLLogMobileActor::isReservedForZone(const VLLogIStrategicZone* pZone) const
{
    // The time is not looked at here, nor in isReservedAgainst: after the reservation runs out
    // both can still answer true, so combine them with isReserved.
    return pImpl_->pReservingZone_ == pZone;
}

bool VLLogMobileActor::isReservedAgainst(const VLLogActor& actor) const
{
    return pImpl_->reservedAgainstId_ == actor.clientData();
}

VLLogIStrategicZone* VLLogMobileActor::reservingZone() const
{
    return pImpl_->pReservingZone_;
}

bool VLLogMobileActor::reservedAgainstActorExists() const
{
    return VLLogScenario::instance().hasActor(pImpl_->reservedAgainstId_);
}

VLLogActor& VLLogMobileActor::reservedAgainstActor() const
{
    // Ask reservedAgainstActorExists first, as isInRangeOf does: the stored id may belong to an
    // actor that has since left the scenario.
    return VLLogScenario::instance().actor(pImpl_->reservedAgainstId_);
}

// Enlists mobiles of its own race, nearest first, until the zone's needed strength is covered, and
// falls back on a wizard's summoning if they do not suffice. The result tells whether the strength
// was found, not whether the force has arrived.
bool VLLogMobileActor::raiseForceForZone(VLLogIStrategicZone* pZone)
{
    const auto race = static_cast<std::int32_t>(this->race());
    // The asker counts first. If the zone needs 50 and the asker is worth 20, 30 remain;
    // candidates worth 15 and 20 bring that to 15 and then -5, which ends the search.
    float need = pZone->attackForceNeeded(race) - militaryValue();
    std::vector<VLLogMobileActor*> force;
    VLLogWizard* pWizard = nullptr;
    if (need > 0.0f)
    {
        for (VLLogMobileActor* pCandidate : candidatesFor(*this))
        {
            if (need <= 0.0f)
                break;
            if (pCandidate->race() != this->race())
                continue;
            if (pCandidate->isWizard())
            {
                // Wizards are not enlisted themselves; the last one met is kept for the summoning.
                // If the search stops before reaching one, the strength is already covered and
                // none is needed.
                pWizard = dynamic_cast<VLLogWizard*>(pCandidate);
                continue;
            }
            if (!pCandidate->zoneScanIsCurrent() && !pCandidate->isInZone(pZone) &&
                pCandidate->isAvailableForZone(pZone) && pCandidate->acceptsOrders())
            {
                force.push_back(pCandidate);
                need -= pCandidate->militaryValue();
                // The member's strength is entered in its zones before the next candidate is
                // judged, so the order of these steps matters. The books are cleared for the race
                // once the search is over.
                pCandidate->recordStrengthInZones();
            }
            // Accepted and rejected candidates are both marked, so another search passes them over
            // for as long as the mark counts as current.
            pCandidate->markZoneScanCurrent();
        }
    }
    VLLogMobileActor* pSummoned = nullptr;
    if (need > 0.0f && pWizard)
    {
        // Only the creature the cast made here joins; a machine that did not make it adds none.
        const VLLogWizard::TrackedBeforeCast tracked(*pWizard);
        // The cast is asked for the strength still missing, not for the whole need of the zone.
        if (pWizard->aiConsiderCasting(need, 1))
            pSummoned = tracked.summoned();
        if (pSummoned)
        {
            force.push_back(pSummoned);
            need -= pSummoned->militaryValue();
        }
    }
    // Done on success and failure alike, and before any orders go out.
    VLLogScenario::instance().strategicZonesManager().clearCommitted(race);
    const bool enough = need <= 0.0f;
    if (enough)
    {
        // A force that stands together marches to the zone now. A scattered one is only called to
        // the asker and reserved, with no order to the zone given here.
        if (allWithinGatherRadius(force, standingPoint(*this)))
        {
            MexPoint2d centre;
            pZone->centre(centre);
            // The zone's centre has no height, so the target's z is simply zero.
            const MexPoint3d target(centre.x(), centre.y(), 0.0f);
            for (VLLogMobileActor* pMember : force)
                pMember->orderMoveTo(target);
            orderMoveTo(target);
        }
        else
        {
            gather(force, *this, [](VLLogMobileActor& member, const MexPoint3d& at) { member.orderMoveTo(at); });
            // The whole force is reserved, including members that gather left alone because they
            // were near or already coming.
            for (VLLogMobileActor* pMember : force)
                pMember->reserveForZone(pZone, zoneReservationTime);
            reserveForZone(pZone, zoneReservationTime);
        }
    }
    else if (pSummoned)
        pSummoned->orderMoveToPoint(standingPoint(*this));
    // On failure the enlisted mobiles were given no orders; only a newly summoned creature was
    // sent to the asker's side.
    return enough;
}

// Works like raiseForceForZone, but wizards are left out altogether, so there is no summoning to
// fill a gap, and candidates are judged by canAnswerThreat.
bool VLLogMobileActor::raiseForceAgainstThreat(const VLLogIRaceThreatEntry& entry, float neededStrength)
{
    const auto race = static_cast<std::int32_t>(this->race());
    float need = neededStrength - militaryValue();
    std::vector<VLLogMobileActor*> force;
    if (need > 0.0f)
    {
        for (VLLogMobileActor* pCandidate : candidatesFor(*this))
        {
            if (need <= 0.0f)
                break;
            if (pCandidate->race() != this->race() || pCandidate->isWizard())
                continue;
            if (!pCandidate->zoneScanIsCurrent() && pCandidate->canAnswerThreat(entry) &&
                pCandidate->acceptsOrders())
            {
                force.push_back(pCandidate);
                pCandidate->recordStrengthInZones();
                need -= pCandidate->militaryValue();
            }
            pCandidate->markZoneScanCurrent();
        }
    }
    VLLogScenario::instance().strategicZonesManager().clearCommitted(race);
    const bool enough = need <= 0.0f;
    // Too little strength ends here without orders or reservations, though the candidates examined
    // keep their scan marks.
    if (!enough)
        return false;
    VLLogActor& threat = entry.actor();
    if (allWithinGatherRadius(force, standingPoint(*this)))
    {
        // The asker joins the list only here, so that one loop orders all the attacks; in the
        // gathering case below it is the meeting point and is reserved separately.
        force.push_back(this);
        for (VLLogMobileActor* pMember : force)
            VLLogIOperationsMinister::tryIssue(pMember, new VLLogAttackOperation(pMember, &threat, 0), 0);
        // True means enough strength was found. The answers of the single attack orders are not
        // collected.
        return true;
    }
    // The plain move is used here, so calling the members together leaves the zones' enemy records
    // alone, unlike orderMoveTo in the zone case.
    gather(force, *this, [](VLLogMobileActor& member, const MexPoint3d& at) { member.orderMoveToPoint(at); });
    for (VLLogMobileActor* pMember : force)
        pMember->reserveAgainst(threat, threatReservationTime);
    reserveAgainst(threat, threatReservationTime);
    return true;
}

bool VLLogMobileActor::isAvailableForZone(VLLogIStrategicZone* pZone) const
{
    if (!isFreeForTask(*this))
        return false;
    const auto race = static_cast<std::int32_t>(this->race());
    // A reservation binds only while the zone's balance is not above zero. With a positive balance
    // the actor is judged below like an unreserved one.
    if (isReserved() && !(pZone->balanceWith(race, 0.0f) > 0.0f))
    {
        VLLogIStrategicZone* pReserving = pImpl_->pReservingZone_;
        // Reserved without a zone means a threat task, and that is not given up for a zone.
        if (!pReserving)
            return false;
        if (pReserving == pZone)
            return true;
        // Changing zones needs all three: recent intelligence on the old zone, the new one
        // outnumbered, and a lower balance in the old one. For example, -8 in the old zone against
        // -3 in the new one passes the last test.
        return pReserving->hasRecentIntelligence(race) && pZone->isOutnumberedWith(race, 0.0f) &&
               pReserving->balanceWith(race, 0.0f) < pZone->balanceWith(race, 0.0f);
    }
    // One zone's objection is enough to keep the actor; an actor in no zone has nobody to object
    // and is available.
    for (VLLogIStrategicZone* pOwn : zones())
        if (!pOwn->wouldHelp(race, *this, *pZone))
            return false;
    return true;
}

bool VLLogMobileActor::canAnswerThreat(const VLLogIRaceThreatEntry& entry) const
{
    if (!isFreeForTask(*this) || hasActorCallbacks() || !canReachProtectedTarget(entry.actor()))
        return false;
    // For a reserved actor the reservation settles it: the same threat gives true without asking
    // its zones, any other task gives false.
    if (isReserved())
        return isReservedForThreatTask() && isReservedAgainst(entry.actor());
    for (VLLogIStrategicZone* pOwn : zones())
        if (pOwn->isActorNeeded(*this))
            return false;
    return true;
}

bool VLLogMobileActor::orderMoveTo(const MexPoint3d& point)
{
    // This must be a copy taken before the order, because zones() is read again afterwards and may
    // then give another list. Zones in both lists are cleared twice.
    const ctl_pvector<VLLogIStrategicZone> before = zones();
    // A refused order leaves the enemy records untouched.
    if (!orderMoveToPoint(point))
        return false;
    const auto race = static_cast<std::int32_t>(this->race());
    for (VLLogIStrategicZone* pZone : before)
        pZone->clearEnemyRecord(race);
    for (VLLogIStrategicZone* pZone : zones())
        pZone->clearEnemyRecord(race);
    return true;
}

bool VLLogMobileActor::orderMoveToPoint(const MexPoint3d& point)
{
    return VLLogIOperationsMinister::tryIssue(this, new VLLogMoveToOperation(this, point, false, -1.0f), 0);
}

void VLLogMobileActor::recordStrengthInZones() const
{
    for (VLLogIStrategicZone* pZone : zones())
        pZone->addActorStrength(*this);
}
