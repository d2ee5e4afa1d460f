// The computer races' reactions to a strategic zone, and the zone's tests for their actors.

#include "game/logic/scenario/strategiczone.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/aiprofile.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point3d.hpp"
#include "navigation/avoidancearea.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/racemask.hpp"
#include "terrain/levelingame.hpp"

#include <vector>

namespace
{
// The tracker's actors of the race (it lists the world's own creatures too, which no race's
// reactions order), copied: the orders given on the way may rebuild the list.
std::vector<VLLogActor*> raceActorsOf(VLLogILocalActorsTracker& tracker, std::int32_t race)
{
    std::vector<VLLogActor*> actors;
    for (const VLLogActorDistance& entry : tracker.actors())
        if (static_cast<std::int32_t>(entry.actor().race()) == race)
            actors.push_back(&entry.actor());
    return actors;
}

// Gives null for a null actor as well as for one that is not mobile, so callers need a single
// test.
VLLogMobileActor* mobileOf(VLLogActor* pActor)
{
    return pActor && pActor->isMobile() ? dynamic_cast<VLLogMobileActor*>(pActor) : nullptr;
}

VLLogWizard* wizardOf(VLLogActor* pActor)
{
    return pActor && pActor->isWizard() ? dynamic_cast<VLLogWizard*>(pActor) : nullptr;
}

// Height is a plain 0, not the terrain's; scout looks the terrain height up itself because a
// teleport needs it.
MexPoint3d onGround(const MexPoint2d& point)
{
    return MexPoint3d(point.x(), point.y(), 0.0f);
}
} // namespace

// A record whose nextUpdateTime still has its initial 0 is due as soon as world time is 0 or more.
bool VLLogIStrategicZone::isUpdateDue(std::int32_t race) const
{
    return worldTimeNow() >= raceData(race).nextUpdateTime;
}

// Rescans first, so that every test below works on fresh figures, then picks one course.
// Outnumbered at the moment and outmatched as well, the race pulls back, gathers a force and keeps
// out; outnumbered but not outmatched, it changes nothing. Otherwise the zone is opened again and
// is either reinforced or, once strong enough, has its place of power manned.
void VLLogIStrategicZone::updateRace(std::int32_t race)
{
    rescanRace(race);
    if (isImmediatelyOutnumberedWith(race, 0.0f))
    {
        if (isOutmatched(race, 0.0f))
        {
            recall(race);
            raiseAttackForce(race);
            avoidZone(race);
        }
    }
    else
    {
        stopAvoidingZone(race);
        if (isUnderStrengthWith(race, 0.0f))
            reinforce(race);
        else if (hasPlaceOfPower())
        {
            occupyIfEmpty(race);
            const VLLogPlaceOfPower& place = *placeOfPower();
            // The occupier is looked at only after isOccupied has said there is one. A wizard in
            // the place calls for a second man even when the race's profile does not.
            if (profileOf(race).usesAtLeastTwoMenAtPopTactic() || (place.isOccupied() && place.occupier()->isWizard()))
                considerSecondMan(race);
        }
    }
    // The next update comes 0.5 to 2 seconds from now; a draw of half the range gives 0.5 + 0.75 =
    // 1.25. Each race draws anew after each update, which keeps the updates from falling into
    // step.
    const double u = 0.5 + 1.5 * static_cast<double>(random().next()) / static_cast<double>(MexBasicRandom::range());
    raceData(race).nextUpdateTime = worldTimeNow() + u;
}

// Cancels the orders of actors that count for this zone but stand outside its margin. Those
// already within the margin keep their orders, and so do actors that do not belong to the zone.
void VLLogIStrategicZone::recall(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().race(race).mobileActors())
    {
        MexPoint3d at;
        pActor->position(&at);
        if (pActor->isInZone(this) && !containsWithMargin(MexPoint2d(at.x(), at.y())))
            pActor->cancelOrders();
    }
}

// All the conditions must hold, so a reservation for another zone or for a task of another kind
// survives.
void VLLogIStrategicZone::releaseReservations(std::int32_t race)
{
    for (VLLogActor* pActor : VLLogScenarioImpl::instance().race(race).mobileActors())
    {
        VLLogMobileActor* pMobile = mobileOf(pActor);
        if (pMobile && pMobile->isReserved() && pMobile->isReservedForZoneTask() && pMobile->isReservedForZone(this))
            pMobile->clearReservation();
    }
}

// Moves the stamp shared by all zones on, then stamps the race's alert. Callers do this before
// walking the actors.
void VLLogIStrategicZone::newScanRound(std::int32_t race)
{
    VLLogIStrategicZonesManager::nextScanStamp();
    VLLogScenarioImpl::instance().race(race).stampZoneAlert();
}

// Tries in each pass to have one available actor raise a force for the zone. If none does, the
// race's wizard may cast, and a successful cast earns another pass over a newly copied list, in
// which a new creature can appear. It ends on a raised force, on a missing wizard, on a refused
// cast or at the pass limit.
void VLLogIStrategicZone::raiseAttackForce(std::int32_t race)
{
    // Each repeat follows a successful cast of the race's wizard; bounded all the same.
    for (std::int32_t pass = 0; pass < maxAttackForcePasses; ++pass)
    {
        // Worked out again in each pass, since the cast that led to this pass may have changed
        // what is needed.
        const float need = attackForceNeeded(race);
        // Reservations for this zone are dropped before the walk asks which actors are available.
        releaseReservations(race);
        VLLogILocalActorsTracker& walk = tracker(race);
        newScanRound(race);
        VLLogWizard* pWizard = nullptr;
        bool raised = false;
        for (VLLogActor* pActor : raceActorsOf(walk, race))
        {
            if (VLLogWizard* pMet = wizardOf(pActor))
            {
                // The wizard is just remembered here, for use after the walk. If several are met,
                // the last one before the walk ends is kept.
                pWizard = pMet;
                continue;
            }
            VLLogMobileActor* pMobile = mobileOf(pActor);
            if (pMobile && !pActor->zoneScanIsCurrent() && !pActor->isInZone(this) && pMobile->isAvailableForZone(this))
            {
                // The first actor that meets the conditions is the one asked. Whatever it answers,
                // the walk ends, and a refusal leads on to the wizard's cast.
                raised = pMobile->raiseForceForZone(this);
                if (raised)
                    pActor->markZoneScanCurrent();
                break;
            }
            pActor->markZoneScanCurrent();
        }
        if (raised)
        {
            // The raised force makes the figures from the last scan stale, so a new scan is asked
            // for before leaving.
            forceRescan(race);
            return;
        }
        if (!pWizard || !pWizard->aiConsiderCasting(need, 1))
            return;
    }
}

// Can be called on every update: an area that already stands is kept, so the race never has two
// for one zone. The record owns the area, and stopAvoidingZone or the record's destructor deletes
// it.
void VLLogIStrategicZone::avoidZone(std::int32_t race)
{
    VLLogIStrategicZoneRaceData& data = raceData(race);
    if (data.pAvoidanceArea)
        return;
    // Every race but this one is exempt: the area keeps out this race's actors only.
    std::uint32_t others = 0;
    // For race 1 the bits 0, 2, 3 and on up to maxRace are set and bit 1 stays clear.
    for (std::int32_t r = 0; r <= NavRaceMask::maxRace; ++r)
        if (r != race)
            others |= 1u << r;
    data.pAvoidanceArea = new NavAvoidanceArea(VLLogScenarioImpl::instance().navigation(), centrePoint(), radius(),
                                               avoidanceHeight, avoidanceWeight);
    data.pAvoidanceArea->setExemption(CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(NavRaceMask(others))));
}

void VLLogIStrategicZone::stopAvoidingZone(std::int32_t race)
{
    VLLogIStrategicZoneRaceData& data = raceData(race);
    delete data.pAvoidanceArea;
    // Null marks the area as gone, so avoidZone can make another and the record's destructor does
    // not delete it twice.
    data.pAvoidanceArea = nullptr;
}

// Sends actors one at a time until the zone is no longer under strength. A wizard on the list
// contributes by summoning, any other mobile actor by walking in from outside the zone.
void VLLogIStrategicZone::reinforce(std::int32_t race)
{
    VLLogILocalActorsTracker& walk = tracker(race);
    newScanRound(race);
    for (VLLogActor* pActor : raceActorsOf(walk, race))
    {
        // Tested again before each actor, so that no more are sent than the shortfall calls for.
        if (!isUnderStrengthWith(race, 0.0f))
            return;
        MexPoint2d point;
        if (VLLogWizard* pWizard = wizardOf(pActor))
        {
            // Only a creature the cast made here is sent; an older tracked one stays.
            const VLLogWizard::TrackedBeforeCast tracked(*pWizard);
            // The surplus is negated to hand the wizard the shortfall as a positive need: a
            // surplus of -3 asks for 3.
            if (!pWizard->aiConsiderCasting(-surplusWith(race, 0.0f), 0))
                continue;
            VLLogMobileActor* pSummoned = tracked.summoned();
            if (!pSummoned)
                continue;
            randomPoint(point);
            if (pSummoned->orderMoveTo(onGround(point)))
                forceRescan(race);
            continue;
        }
        VLLogMobileActor* pMobile = mobileOf(pActor);
        if (pMobile && !pActor->isInZone(this) && pMobile->isAvailableForZone(this))
        {
            randomPoint(point);
            // The move only clears the enemy records; the next test counts the new member.
            if (pMobile->orderMoveTo(onGround(point)))
                forceRescan(race);
        }
    }
}

// Requires some strength at hand and nobody of the race inside yet, so repeated updates do not
// send one occupier after another once the first has arrived.
void VLLogIStrategicZone::occupyIfEmpty(std::int32_t race)
{
    if (availableImmediateStrength(race) > 0.0f && friendlyInsideCount(race) == 0)
        sendOccupier(race);
}

// The zone must have a place of power, which updateRace checks before coming here. The first idle
// actor of the zone that accepts both the place and the move is sent; a refusal passes the task to
// the next on the list.
void VLLogIStrategicZone::sendOccupier(std::int32_t race)
{
    VLLogPlaceOfPower& place = *placeOfPower();
    for (VLLogActor* pActor : raceActorsOf(tracker(race), race))
    {
        VLLogMobileActor* pMobile = mobileOf(pActor);
        if (pMobile && pActor->isIdle() && pMobile->considerOccupying(place) && pActor->isInZone(this) &&
            pMobile->orderMoveTo(onGround(place.pointBesidePlace())))
            return;
    }
}

void VLLogIStrategicZone::considerSecondMan(std::int32_t race)
{
    // Exactly one friendly actor makes the zone a candidate; with none the first man is still to
    // come, and with two the second is already there.
    bool single = friendlyActorCount(race) == 1;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (scenario.raceHasController(race) && scenario.raceController(race).hasWizard())
    {
        const VLLogWizard* pWizard = wizardOf(scenario.raceController(race).wizard());
        const auto zones = static_cast<std::int32_t>(scenario.strategicZonesManager().zones().size());
        // A second man is skipped when the wizard could not control two creatures for every zone
        // on the map. With 5 zones a limit of 9 rules it out and 10 allows it. A race without a
        // controller or wizard is not held to this.
        if (pWizard && pWizard->controlLimit() < 2 * zones)
            single = false;
    }
    if (single)
        sendOne(race);
}

// Sends at most one actor to a random point of the zone, going through the list in order.
void VLLogIStrategicZone::sendOne(std::int32_t race)
{
    VLLogILocalActorsTracker& walk = tracker(race);
    newScanRound(race);
    MexPoint2d point;
    for (VLLogActor* pActor : raceActorsOf(walk, race))
    {
        if (VLLogWizard* pWizard = wizardOf(pActor))
        {
            // The wizard goes itself when its state lets it, else it summons and sends the new
            // creature; a wizard that sends nobody is passed over.
            randomPoint(point);
            if (pWizard->sendToPoint(point))
                return;
            continue;
        }
        VLLogMobileActor* pMobile = mobileOf(pActor);
        if (pMobile && !pActor->isInZone(this) && pMobile->isAvailableForZone(this))
        {
            randomPoint(point);
            pMobile->orderMoveTo(onGround(point));
            // Ends after the first available actor, whether or not it took the order.
            return;
        }
    }
}

// Asks whether the zone would suffer if the actor left, by testing the strengths with its share
// taken away. Without recent intelligence the answer is no.
bool VLLogIStrategicZone::isActorNeeded(const VLLogActor& actor)
{
    const auto race = static_cast<std::int32_t>(actor.race());
    if (!hasRecentIntelligence(race))
        return false;
    const float share = actor.militaryValuePerZone();
    // With exactly two friendly actors, one leaving would break the pair that the profile's tactic
    // wants at a place of power.
    return isOutnumberedWith(race, -share) || !isAcceptablyHeldWith(race, -share) ||
           (hasPlaceOfPower() && profileOf(race).usesAtLeastTwoMenAtPopTactic() && friendlyActorCount(race) == 2);
}

// Tells whether the actor is the one the race should count as first to reach the zone. Without
// recent intelligence any actor qualifies.
bool VLLogIStrategicZone::isFirstArrival(const VLLogActor& actor)
{
    const auto race = static_cast<std::int32_t>(actor.race());
    if (!hasRecentIntelligence(race))
        return true;
    const bool looked = (requiredStrength(race) > 0.0f && availableImmediateStrength(race) == 0.0f) ||
                        enemyStrength(race) == 0.0f;
    if (!looked)
        return false;
    for (VLLogActor* pListed : raceActorsOf(tracker(race), race))
    {
        const VLLogMobileActor* pMobile = mobileOf(pListed);
        MexPoint2d destination;
        // The first listed actor that is not attacking and plans to end inside the zone settles
        // the answer; later ones with the same plan are not considered. If nobody has such a plan,
        // the result is false.
        if (pMobile && !pListed->strategyQueue().isAttacking() && pMobile->plannedDestination(&destination) &&
            contains(destination))
            return pListed->clientData() == actor.clientData();
    }
    return false;
}

// Decides whether the actor should leave this zone for the other one. The tests run from strongest
// claim to weakest: a first arrival at a place of power stays, a needed actor leaves only for an
// empty place of power and never as the last friend here, and an outnumbered zone draws anyone
// else.
bool VLLogIStrategicZone::wouldHelp(std::int32_t race, const VLLogActor& actor, VLLogIStrategicZone& other)
{
    if (actor.isMobile() && hasPlaceOfPower() && isFirstArrival(actor))
        return false;
    if (isActorNeeded(actor))
        return !isOnlyFriendly(actor) && other.hasPlaceOfPower() && other.hasRecentIntelligence(race) &&
               other.isEmptyFor(race);
    if (other.hasRecentIntelligence(race) && other.isOutnumberedWith(race, 0.0f))
        return true;
    // Compares this zone's surplus without the actor to the other's with it. If here is 6, the
    // actor goes when there is 5 or 6 and stays when it is 7.
    const float here = surplusWith(race, -actor.militaryValuePerZone());
    const float there = other.surplusWith(race, actor.militaryValue());
    return there <= here;
}

// Has the race's wizard consider a teleport to a random point of the zone; a race without a
// controller or wizard does nothing.
void VLLogIStrategicZone::scout(std::int32_t race)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.raceHasController(race) || !scenario.raceController(race).hasWizard())
        return;
    VLLogWizard* pWizard = wizardOf(scenario.raceController(race).wizard());
    if (!pWizard)
        return;
    MexPoint2d point;
    randomPoint(point);
    // A teleport lands on the terrain: the cast refuses a point below it.
    const LevelInGame* pLevel = scenario.gameData().level();
    pWizard->considerTeleport(
        MexPoint3d(point.x(), point.y(), pLevel ? pLevel->terrainHeight(point.x(), point.y()) : 0.0f));
}
