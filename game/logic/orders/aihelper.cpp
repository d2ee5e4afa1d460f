/*
 * Answers what orders need to know about an actor's surroundings: who is near, which hostile is
 * closest, whether a spot is free and whether a line is clear. It also switches actors off and on.
 * Searches by race work by exclusion: dispositions become a mask of races to leave out, navigation
 * collects the ids within a circle, and the scenario turns these into actors, which are then
 * filtered and sorted. Nearly everything goes through the current scenario, so one must exist.
 */
#include "game/logic/orders/aihelper.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/racemaskfilter.hpp"

#include "game/data/classdata.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/race.hpp"
#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
// Long enough to outlast any battle.
constexpr double switchedOffSeconds = 1000000.0;
// Stands in for actors whose object data gives no height.
constexpr float defaultActorHeight = 2.0f;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// Sets the bit numbered by the race, so race 3 adds 8 to the mask. The race must lie between 0 and
// 31, and each may be added only once, because the count goes up even when the bit is already set.
void addRace(NavRaceMask& mask, std::int32_t race)
{
    mask.mask |= 1u << static_cast<std::uint32_t>(race);
    ++mask.count;
}

// The players' races whose disposition from the race the test accepts, after the given start.
template <class Test>
NavRaceMask playerRacesWhere(std::int32_t race, NavRaceMask mask, Test test)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (std::int32_t other = RACE_1; other <= RACE_8; ++other)
        if (test(scenario.disposition(race, other)))
            addRace(mask, other);
    return mask;
}

// Start value for masks that must also leave out actors of no race; the loop over the players'
// races does not reach NO_RACE.
NavRaceMask worldRaceOnly()
{
    NavRaceMask mask;
    addRace(mask, NO_RACE);
    return mask;
}

bool isFriendly(Disposition disposition)
{
    return disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER ||
           disposition == Disposition::SAME_RACE;
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    return actor.pEntity()->globalTransform().position();
}

// Null for an actor without a navigation body of its own.
NavMobileActor* navigationBodyOf(VLLogActor& actor)
{
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor);
    return pMobile ? &pMobile->navActor() : nullptr;
}

// Flags combine, and one match is enough to leave the actor out. Flags of 0 leave out nobody.
bool leftOutByFlags(const VLLogActor& actor, std::int32_t flags)
{
    if ((flags & VLLogAIHelper::EXCLUDE_MOBILE) && actor.isMobile())
        return true;
    if ((flags & VLLogAIHelper::EXCLUDE_IMMOBILE) && actor.isImmobile())
        return true;
    return (flags & VLLogAIHelper::EXCLUDE_WIZARDS) && actor.isWizard();
}
} // namespace

// Covers the players' races only; NO_RACE is not in the mask.
NavRaceMask VLLogAIHelper::otherRacesMask(std::int32_t race)
{
    NavRaceMask mask;
    for (std::int32_t other = RACE_1; other <= RACE_8; ++other)
        if (other != race)
            addRace(mask, other);
    return mask;
}

// Finds the nearest idle mobile actor of the race that can fetch the object. The candidates come
// sorted by distance, so the first to pass every test is the answer and the search stops there.
// Without one, the result is false and the pointer null.
bool VLLogAIHelper::collectorNear(std::int32_t race, const VLLogHandHeldObject& object, float radius,
                                  VLLogMobileActor** ppFound)
{
    *ppFound = nullptr;
    // Built here and not with otherRacesMask, because actors of no race have to be left out as
    // well.
    NavRaceMask exclusion;
    for (std::int32_t other = NO_RACE; other <= RACE_8; ++other)
        if (other != race)
            addRace(exclusion, other);
    const MexPoint3d at = object.position();
    const bool singlePlayer = VLLogScenario::instance().gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME;
    for (VLLogActor* pActor : actorsNear(at, radius, exclusion, 0, EXCLUDE_IMMOBILE))
    {
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
        // The line and standing tests query navigation, so they come last and run only for actors
        // that passed the rest. The line aims 1 above the object: for an object at height 5 it
        // ends at 6. Wizards are passed over in single player games only.
        if (!pMobile || pMobile->occupiesPlaceOfPower() || !pMobile->isIdle() ||
            !pMobile->physicalData().canHandleObjects() || !object.canBePickedUpBy(*pMobile) ||
            (pMobile->isWizard() && singlePlayer) ||
            !hasClearLineTo(*pMobile, MexPoint3d(at.x(), at.y(), at.z() + 1.0f)) || !canStandAt(*pMobile, at))
            continue;
        *ppFound = pMobile;
        return true;
    }
    return false;
}

NavRaceMask VLLogAIHelper::friendlyRaceMask(std::int32_t race)
{
    return playerRacesWhere(race, NavRaceMask(), isFriendly);
}

// Includes NO_RACE, so a search that excludes this mask finds friendly players' actors and nothing
// that belongs to the world.
NavRaceMask VLLogAIHelper::nonFriendlyRaceMask(std::int32_t race)
{
    return playerRacesWhere(race, worldRaceOnly(), [](Disposition d) { return !isFriendly(d); });
}

NavRaceMask VLLogAIHelper::nonEnemyRaceMask(std::int32_t race)
{
    return playerRacesWhere(race, worldRaceOnly(), [](Disposition d) { return d != Disposition::ENEMY; });
}

ctl_pvector<VLLogActor> VLLogAIHelper::actorsNear(const MexPoint3d& point, float radius, const NavRaceMask& exclusion,
                                                  std::uint32_t excludedId, std::int32_t flags)
{
    return actorsNear(point, radius, exclusion, excludedId, flags, true);
}

ctl_pvector<VLLogActor> VLLogAIHelper::actorsNearInAnyOrder(const MexPoint3d& point, float radius,
                                                            const NavRaceMask& exclusion, std::uint32_t excludedId,
                                                            std::int32_t flags)
{
    return actorsNear(point, radius, exclusion, excludedId, flags, false);
}

// Does the work for both public forms. Navigation returns ids of whatever lies in the circle;
// those without an actor, the excluded id, inactive actors and those ruled out by the flags are
// dropped. The pointers returned still belong to the scenario.
ctl_pvector<VLLogActor> VLLogAIHelper::actorsNear(const MexPoint3d& point, float radius, const NavRaceMask& exclusion,
                                                  std::uint32_t excludedId, std::int32_t flags, bool ordered)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // A world without navigation space has no actors to find.
    if (!scenario.hasNavigation())
        return {};
    const MexCircle2d circle(MexPoint2d(point.x(), point.y()), radius);
    // The same exclusion is needed twice, since navigation filters moving bodies and obstacles
    // separately.
    const NavRaceMaskFilter bodies(exclusion);
    const VLLogRaceMaskFilter obstacles(exclusion);
    // Lists kept from call to call for their storage; nothing below comes back in here.
    thread_local ctl_vector<NavLogicObject> ids;
    thread_local std::vector<std::pair<float, std::uint32_t>> found;
    ids.clear();
    found.clear();
    scenario.navigation().objectsInCircle(circle, true, &bodies, &obstacles, ids);

    // (squared distance, world id): the id settles equal distances, so that the order is the
    // same on every computer.
    found.reserve(ids.size());
    for (const NavLogicObject id : ids)
    {
        if (id == excludedId || !scenario.hasActor(id))
            continue;
        const VLLogActor& actor = scenario.actor(id);
        if (!actor.isActive() || leftOutByFlags(actor, flags))
            continue;
        // Read in either form: the first read of an entity's position in a frame fixes it.
        found.emplace_back(point.sqrEuclideanDistance(positionOf(actor)), id);
    }
    // Pairs compare by squared distance first and then by id: (4, 7) comes before (4, 9), and both
    // before (9, 2).
    if (ordered)
        std::sort(found.begin(), found.end());
    ctl_pvector<VLLogActor> answer;
    answer.reserve(found.size());
    for (const auto& [distance, id] : found)
        answer.push_back(&scenario.actor(id));
    return answer;
}

// Allies are found by leaving out everyone who is not friendly, and enemies below by leaving out
// everyone who is not an enemy. A race that is neither is in both masks, so neither search returns
// it.
ctl_pvector<VLLogActor> VLLogAIHelper::alliedActorsNear(std::int32_t race, const MexPoint3d& point, float radius,
                                                        std::uint32_t excludedId, std::int32_t flags)
{
    return actorsNear(point, radius, nonFriendlyRaceMask(race), excludedId, flags);
}

ctl_pvector<VLLogActor> VLLogAIHelper::enemyActorsNear(std::int32_t race, const MexPoint3d& point, float radius,
                                                       std::uint32_t excludedId, std::int32_t flags)
{
    return actorsNear(point, radius, nonEnemyRaceMask(race), excludedId, flags);
}

// Only enemies are left out here, so neutral races and actors of no race are found too.
ctl_pvector<VLLogActor> VLLogAIHelper::nonHostileActorsNear(std::int32_t race, const MexPoint3d& point, float radius)
{
    const NavRaceMask enemies =
        playerRacesWhere(race, NavRaceMask(), [](Disposition d) { return d == Disposition::ENEMY; });
    return actorsNear(point, radius, enemies, 0, 0);
}

// Goes through the scenario's actors race by race instead of asking navigation, so it needs no
// circle. An actor counts when it is active and seen by the asking actor's race.
bool VLLogAIHelper::nearestVisibleHostile(const VLLogActor& actor, float sqrDistanceLimit, VLLogActor** ppFound)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const MexPoint3d here = positionOf(actor);
    const VLPhysRace seer = actor.race();
    VLLogActor* pBest = nullptr;
    float best = sqrDistanceLimit;
    for (std::int32_t race = RACE_1; race <= RACE_8; ++race)
    {
        if (!actor.isHostileTo(static_cast<VLPhysRace>(race)))
            continue;
        for (VLLogActor* pOther : scenario.raceActors(race))
        {
            if (!pOther->isActive() || !pOther->isSeenByRace(seer))
                continue;
            const float distance = here.sqrEuclideanDistance(positionOf(*pOther));
            // The limit is a squared distance and is itself excluded: for a reach of 10 pass 100,
            // and an actor exactly 10 away is not found. At equal distances the one met first
            // stays.
            if (distance < best)
            {
                best = distance;
                pBest = pOther;
            }
        }
    }
    *ppFound = pBest;
    return pBest != nullptr;
}

// Hides the actor and keeps it from being hurt, thinking or moving on, without removing it from
// the scenario; reactivateActor undoes this.
void VLLogAIHelper::deactivateActor(VLLogActor& actor)
{
    // Immunity takes a point in time and the think delay a duration: at time 500 the actor is
    // immune until 1000500.
    actor.setImmuneUntil(simulationNow() + switchedOffSeconds);
    actor.setNextThinkDelay(switchedOffSeconds);
    actor.pEntity()->visible(false);
    actor.isActive(false);
    if (NavMobileActor* pBody = navigationBodyOf(actor))
        pBody->stop();
}

void VLLogAIHelper::reactivateActor(VLLogActor& actor)
{
    // Immunity ends at the current time, whatever end it had before the actor was switched off.
    actor.setImmuneUntil(simulationNow());
    actor.setNextThinkDelay(0.0);
    actor.pEntity()->visible(true);
    actor.isActive(true);
    // Brings the navigation body back in line with the entity before the actor moves again.
    if (NavMobileActor* pBody = navigationBodyOf(actor))
        pBody->synchroniseWithEntity();
}

// A spot is free when no obstacle passes both chained filters, one for the attributes and one for
// the clearance. The height gets a margin of 0.01, so 2 is tested as 2.01. Unlike actorsNear, this
// needs a scenario with navigation.
bool VLLogAIHelper::isSpaceFree(float radius, std::uint32_t attributes, float height, const MexPoint3d& point)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    NavAttributeFilter passable(attributes);
    passable.setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(height + 0.01f, false)));
    ctl_pvector<NavObstacle> found;
    scenario.navigation().obstaclesInCircle(MexCircle2d(MexPoint2d(point.x(), point.y()), radius), &passable, found);
    return found.empty();
}

bool VLLogAIHelper::canStandAt(const VLLogMobileActor& actor, const MexPoint3d& point)
{
    const VLPhysMobileObjectData& data = actor.physicalData();
    // The radius gets the same small margin: a clearance of 0.5 is tested as 0.51.
    return isSpaceFree(data.clearance() + 0.01f, data.attributes(), actorHeight(actor), point);
}

float VLLogAIHelper::actorHeight(const VLLogActor& actor)
{
    const VLPhysObjectData& data = actor.physicalData();
    return data.hasHeight() ? data.height() : defaultActorHeight;
}

bool VLLogAIHelper::hasClearLineTo(const VLLogMobileActor& actor, const MexPoint3d& point)
{
    MexPoint3d from = positionOf(actor);
    // Starts at the top of the actor: standing at height 10 and 2 tall, it looks from 12. The end
    // point is used as given, so a caller wanting to aim above the ground must raise it.
    from.setZ(from.z() + actorHeight(actor));
    NavSegmentTest line(VLLogScenarioImpl::instance().navigation());
    // Other actors do not block the line.
    line.setTestActors(false);
    float distance = 0.0f;
    W4dEntity* pHit = nullptr;
    return line.firstHit(MexLine3d(from, point), distance, pHit) == NavSegmentTest::NOTHING;
}

std::ostream& operator<<(std::ostream& out, const VLLogAIHelper& helper)
{
    const void* pAddress = &helper;
    return out << "VLLogAIHelper " << pAddress << " start\n"
               << "VLLogAIHelper " << pAddress << " end\n";
}
