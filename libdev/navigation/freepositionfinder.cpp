/*
 * Turns a caller's request for a free spot into filter chains and runs a NavFreePositionSearch
 * with them. Both entry points build a chain of actors to leave out according to the mode; findFor
 * also takes size, height and crossable attributes from an actor. The shared search step then
 * hands over the optional settings, which stay in force for later calls.
 */
#include "navigation/freepositionfinder.hpp"

#include "navigation/flightdata.hpp"
#include "navigation/freepositionsearch.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"

#include "maths/point2d.hpp"

namespace
{
// The filter put in front of the chain: it matches what it matches itself or the chain does.
template <typename Filter, typename Front>
CtlCountedPtr<Filter> inFront(Front* pFront, const CtlCountedPtr<Filter>& chain)
{
    // The returned pointer takes over pFront, so callers pass a newly created filter. An unset
    // chain is not linked, and the front filter then ends the chain.
    if (chain.isSet())
        pFront->setNext(chain);
    return CtlCountedPtr<Filter>(pFront);
}
} // namespace

NavFreePositionFinder::NavFreePositionFinder(NavManager& space) : pSpace_(&space.impl()) {}

NavFreePositionFinder::~NavFreePositionFinder() = default;

void NavFreePositionFinder::setMaxDistance(float distance)
{
    maxDistance_ = distance;
    hasMaxDistance_ = true;
}

void NavFreePositionFinder::setPreferredDirection(const MexVec2& direction)
{
    preferredDirection_ = direction;
    hasPreferredDirection_ = true;
}

bool NavFreePositionFinder::find(const MexPoint2d& point, float clearance, std::int32_t mode, MexPoint2d& out) const
{
    CtlCountedPtr<NavRaceFilter> actors;
    if (mode != IGNORE_ACTORS)
    {
        actors = actorFilter_;
        // The new filter goes in front of a local pointer, so the caller's actorFilter_ member
        // keeps pointing at its own filter.
        if (mode == STANDING_ACTORS)
            actors = inFront(new NavBusyActorFilter(false), actors);
    }
    return search(point, clearance, actors, obstacleFilter_, mode == IGNORE_ACTORS, out);
}

bool NavFreePositionFinder::findFor(const MexPoint2d& point, const NavMobileActor& actor, std::int32_t mode,
                                    std::int32_t attributeChoice, MexPoint2d& out) const
{
    CtlCountedPtr<NavRaceFilter> actors;
    if (mode != IGNORE_ACTORS)
    {
        actors = actorFilter_;
        if (mode == STANDING_ACTORS)
            actors = inFront(new NavBusyActorFilter(false), actors);
        // Added last, so it is asked first; without it the actor would be found standing in its
        // own way.
        actors = inFront(new NavThisActorFilter(actor), actors);
    }

    NavMobileActorImpl& body = actor.impl();
    // Pass attributes are the fallback: they also apply to an unknown choice and to the flying
    // choice when the actor cannot fly.
    std::uint32_t attributes = body.passAttributes();
    if (attributeChoice == OWN_ATTRIBUTES)
        attributes = body.attributes();
    else if (attributeChoice == FLYING_ATTRIBUTES && body.canFly())
        attributes = body.flightData().attributes;
    CtlCountedPtr<NavObstacleFilter> obstacles = inFront(new NavClearanceFilter(body.height(), false), obstacleFilter_);
    // With no attributes to cross, the chain holds just the height filter and the caller's own.
    if (attributes != 0)
        obstacles = inFront(new NavAttributeFilter(attributes), obstacles);

    return search(point, body.interactionClearance(), actors, obstacles, mode == IGNORE_ACTORS, out);
}

bool NavFreePositionFinder::search(const MexPoint2d& point, float clearance,
                                   const CtlCountedPtr<NavRaceFilter>& actors,
                                   const CtlCountedPtr<NavObstacleFilter>& obstacles, bool ignoreActors,
                                   MexPoint2d& out) const
{
    NavFreePositionSearch search(*pSpace_, point, clearance, actors, obstacles, ignoreActors);
    // Unset options are not passed on: the search then goes as far as the terrain edge allows and
    // picks its own first direction. On failure out is left as it was.
    if (hasMaxDistance_)
        search.setMaxDistance(maxDistance_);
    if (hasPreferredDirection_)
        search.setPreferredDirection(preferredDirection_);
    search.setKeepOffLargeObstacles(keepOffLargeObstacles_);
    return search.find(out);
}
