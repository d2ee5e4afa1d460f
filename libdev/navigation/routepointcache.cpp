/*
 * Looks up the beacons that join one point to the beacon graphs, and puts each search off until
 * its answer is first needed. setPoint drops the earlier answers by clearing their flags, and
 * beaconForMode then runs the lookup that fits the actor's motion mode. For a high flier under
 * cover the lookups chain: the ground beacon starts the exit search, and the exit found is where
 * the search of the flying graph begins.
 */
#include "navigation/routepointcache.hpp"

#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/exitsearch.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/routeactor.hpp"
#include "navigation/terrain.hpp"

#include <cmath>
#include <ostream>

namespace
{
constexpr float samePointTolerance = 0.0001f;
} // namespace

bool NavRoutePointCache::setPoint(const MexPoint3d& point)
{
    if (valid_ && std::fabs(point.x() - point_.x()) < samePointTolerance &&
        std::fabs(point.y() - point_.y()) < samePointTolerance &&
        std::fabs(point.z() - point_.z()) < samePointTolerance)
        return false;
    point_ = point;
    valid_ = true;
    // Only the flags are cleared and the pointers keep their old values, so the flag, not the
    // pointer, tells whether an answer belongs to this point.
    groundKnown_ = flightKnown_ = exitKnown_ = false;
    // An actor whose cover state is unknown counts as in the open, so beaconForMode seeks no exit
    // for it.
    interior_ = pActor_->routeCoverState() != NavRouteActor::COVER_UNKNOWN &&
                pActor_->routeSpace().isUnderCover(point);
    return true;
}

NavBeacon* NavRoutePointCache::beaconForMode()
{
    if (pActor_->routeMotionMode() != NavMotionMode::HIGH_FLIGHT)
        return groundBeaconOfPoint();
    if (!flightKnown_)
    {
        if (interior_ && !exitKnown_)
            computeExit();
        // The way out of an earlier point does not count.
        const NavBeacon* pExit = exitKnown_ ? pExitBeacon_ : nullptr;
        // Without an exit, be it in the open or under cover with no way out, the search starts at
        // the point itself.
        const float x = pExit ? pExit->x() : point_.x();
        const float y = pExit ? pExit->y() : point_.y();
        pFlightBeacon_ = nearestReachable(pActor_->routeSpace().flyingGraph(), x, y,
                                          pActor_->routeFlightAttributes(), false);
        flightKnown_ = true;
    }
    return pFlightBeacon_;
}

NavBeacon* NavRoutePointCache::groundBeaconOfPoint()
{
    if (!groundKnown_)
    {
        pGroundBeacon_ = nearestReachable(pActor_->routeSpace().groundGraph(), point_.x(), point_.y(),
                                          pActor_->routeAttributes(), true);
        // A null result is remembered too, so a point without a reachable beacon is not searched
        // again until it moves.
        groundKnown_ = true;
    }
    return pGroundBeacon_;
}

void NavRoutePointCache::computeExit()
{
    // Cleared first, so that a failed search leaves no exit and height 0 instead of those of an
    // earlier point.
    pExitBeacon_ = nullptr;
    exitHeight_ = 0.0f;
    if (NavBeacon* pGround = groundBeaconOfPoint())
    {
        ctl_vector<NavBeacon*> path;
        if (NavExitSearch(pGround, pActor_->routeClearance()).run(path))
        {
            pExitBeacon_ = path.front();
            exitHeight_ = pActor_->routeSpace().terrain().height(pExitBeacon_->x(), pExitBeacon_->y());
        }
    }
    exitKnown_ = true;
}

NavBeacon* NavRoutePointCache::nearestReachable(NavBeaconGraph& graph, float x, float y, std::uint32_t attributes,
                                                bool ground) const
{
    CtlCountedPtr<NavObstacleFilter> small(new NavSmallObstacleFilter);
    CtlCountedPtr<NavObstacleFilter> passed(new NavAttributeFilter(attributes));
    small->setNext(passed);
    // Only the ground lookup also filters by the actor's height; in flight the chain ends with the
    // attributes.
    if (ground)
        passed->setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(pActor_->routeHeight(), false)));
    NavBeaconPassageTest test(pActor_->routeSpace());
    test.filter(small);
    return graph.nearestBeacon(MexPoint2d(x, y), pActor_->routeClearance(), test, true);
}

std::ostream& operator<<(std::ostream& out, const NavRoutePointCache& cache)
{
    out << "NavRoutePointCache";
    if (!cache.valid())
        return out << " empty";
    out << " at " << cache.point() << (cache.interior() ? " under cover" : "");
    if (cache.groundBeacon())
        out << " ground beacon " << cache.groundBeacon()->position();
    if (cache.flightBeacon())
        out << " flight beacon " << cache.flightBeacon()->position();
    if (cache.exitBeacon())
        out << " exit " << cache.exitBeacon()->position() << " at height " << cache.exitHeight();
    return out;
}
