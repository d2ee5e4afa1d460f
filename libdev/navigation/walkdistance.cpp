/*
 * Estimates a walking length in up to three stages, each tried only when the one before gives no
 * answer: the straight line, a single beacon near both ends, then a search of the beacon graph.
 * The same obstacle test serves the straight line and the choice of beacons.
 */
#include "navigation/walkdistance.hpp"

#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/routeactor.hpp"

#include "maths/point3d.hpp"

#include <cmath>

namespace
{
float flatDistance(const MexPoint2d& a, const MexPoint2d& b)
{
    return std::sqrt(a.sqrDistance(b));
}
} // namespace

// The reference points into the route view held by this object, so body_ has to be declared, and
// thus built, before actor_.
NavWalkDistance::NavWalkDistance(const NavMobileActor& actor) : body_(std::in_place, actor.impl()), actor_(*body_) {}

// The length is meaningful only on true: a missing beacon sets it to 0, while a failed search
// leaves it as the caller had it.
bool NavWalkDistance::estimate(const MexPoint3d& destination, float& length, NavLogicObject& blocker) const
{
    NavManagerImpl& space = actor_.routeSpace();
    const MexPoint3d position = actor_.routePosition();
    const MexPoint2d from(position.x(), position.y());
    const MexPoint2d to(destination.x(), destination.y());
    const float clearance = actor_.routeClearance();
    blocker = 0;

    // The filters form a chain and the test is handed only its head. The attribute filter is
    // linked in only for an actor that has pass attributes.
    CtlCountedPtr<NavObstacleFilter> small(new NavSmallObstacleFilter);
    CtlCountedPtr<NavObstacleFilter> headroom(new NavClearanceFilter(actor_.routeHeight(), false));
    small->setNext(headroom);
    if (actor_.routePassAttributes() != 0)
        headroom->setNext(CtlCountedPtr<NavObstacleFilter>(new NavAttributeFilter(actor_.routePassAttributes())));
    NavBeaconPassageTest test(space);
    test.filter(small);

    if (!test.isBlocked(from, to, clearance, flatDistance(from, to)))
    {
        // The straight way counts the height difference: 3 along and 4 up gives 5. The ways
        // through beacons are measured flat.
        length = position.euclideanDistance(destination);
        return true;
    }

    NavBeaconGraph& graph = space.groundGraph();
    NavBeacon* pStart = graph.nearestBeacon(from, clearance, test, false);
    NavBeacon* pGoal = graph.nearestBeacon(to, clearance, test, true);
    if (!pStart || !pGoal)
    {
        length = 0.0f;
        return false;
    }
    // One beacon serves both ends, so no search is needed: from (0, 0) by (3, 0) to (3, 4) is 3 +
    // 4 = 7.
    if (pStart == pGoal)
    {
        length = flatDistance(to, pStart->position()) + flatDistance(pStart->position(), from);
        return true;
    }

    const NavBeaconGraph::SearchPtr search = graph.routeNow(pStart, pGoal, clearance, searchBudget);
    // The budget ran out before an answer, so the blocker stays 0.
    if (!search->isFinished())
        return false;
    // The search ended without an open way; only this failure can name a blocker.
    if (!search->isComplete())
    {
        blocker = search->blocker();
        return false;
    }
    // Adds the legs from the actor through each beacon to the destination: (0, 0), (3, 0), (3, 4),
    // (6, 8) gives 3 + 4 + 5 = 12.
    float sum = 0.0f;
    MexPoint2d at = from;
    for (const NavBeacon* pBeacon : search->path())
    {
        sum += flatDistance(at, pBeacon->position());
        at = pBeacon->position();
    }
    length = sum + flatDistance(at, to);
    return true;
}
