/*
 * Leads one actor to its goal, straight when the way is free and otherwise over a route of
 * beacons. setGoal starts a search when needed; steer takes up its results, rechecks the route at
 * intervals, moves past reached beacons and picks the point to head for. index_ is the place of
 * the next beacon in route_, and an active detour point comes before it. The leg is the corridor
 * the actor is expected in, and leaving it makes the check find its place on the route again or
 * ask for a new one. Changes to the route must mark the cached remaining length stale.
 */
#include "navigation/routefollower.hpp"

#include "navigation/avoidanceareabody.hpp"
#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/terrain.hpp"

#include "maths/circle2d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Time that must pass between two route checks in steer, unless a reset of lastCheckTime_ brings
// one forward.
constexpr double checkInterval = 1.0;
constexpr float approachTolerance = 0.01f;
// A shorter leg gives no usable direction, so onLeg then measures the distance from its start
// instead.
constexpr float legTolerance = 0.0001f;

float flatDistance(const MexPoint2d& a, const MexPoint2d& b)
{
    return std::sqrt(a.sqrDistance(b));
}

} // namespace

// The motion mode is taken from the owner at once, so the first steer does not see a mode change
// and drop the route.
NavRouteFollower::NavRouteFollower(NavMobileActorImpl* pOwner, NavBeaconGraph* pGraph)
    : goal_(pOwner), pOwner_(pOwner), pGraph_(pGraph), motionMode_(pOwner->currentMotionMode())
{
    route_.reserve(4);
}

NavRouteFollower::~NavRouteFollower() = default;

MexPoint2d NavRouteFollower::ownerPoint() const
{
    return MexPoint2d(pOwner_->position());
}

void NavRouteFollower::setGoal(const MexPoint3d& point)
{
    // When setPoint returns false, the route, a running search and the flags stay as they are.
    if (!goal_.setPoint(point))
        return;
    lengthStale_ = true;
    exitUsed_ = exitNear_ = detourActive_ = legValid_ = false;

    // A free way needs no beacons. With the route empty, steer answers NO_WAYPOINT unless a detour
    // or the exit of an interior goal supplies a point.
    directWayFree_ = !wayBlocked(ownerPoint(), MexPoint2d(point), pOwner_->clearance());
    if (directWayFree_)
    {
        releaseSearch();
        clearRoute();
        legFromOwner();
        return;
    }
    NavBeacon* pGoal = goal_.beaconForMode();
    if (!pGoal)
    {
        releaseSearch();
        clearRoute();
        return;
    }
    // A new point served by the same goal beacon keeps the work done so far. While a search runs,
    // its goal decides, because route_ may hold a provisional path or nothing yet.
    const bool sameGoal = search_.isSet() ? search_->goal() == pGoal : !route_.empty() && route_.back() == pGoal;
    if (sameGoal)
        return;
    releaseSearch();
    clearRoute();
    // askForRoute reads pStartBeacon_, so it has to be set before the call.
    pStartBeacon_ = beaconNearOwner();
    askForRoute();
}

// The order of the steps matters: a mode change drops the route, then a search result is taken up,
// then the periodic check runs, and only then is a point chosen from what is left. direction and
// distance are written only when the answer is MOVE.
NavRouteFollower::Result NavRouteFollower::steer(const MexPoint3d& /*position*/, MexVec2& direction, float& distance)
{
    const std::uint32_t indexBefore = index_;
    // Catches index changes made by shortcut and relocate, which do not mark the length stale
    // themselves.
    const auto finish = [this, indexBefore](Result result)
    {
        if (index_ != indexBefore)
            lengthStale_ = true;
        return result;
    };
    const NavMotionMode mode = pOwner_->currentMotionMode();
    // The beacons were looked up for the old mode, so the route and the search are dropped and the
    // start beacon is found anew.
    if (mode != motionMode_)
    {
        releaseSearch();
        clearRoute();
        if (hasGoal())
        {
            pStartBeacon_ = beaconNearOwner();
            askForRoute();
        }
        // Set far enough back that the check below is due in this same call for times above -9.
        lastCheckTime_ = -10.0;
        motionMode_ = mode;
    }
    if (!hasGoal())
        return NO_WAYPOINT;

    // A started search may offer a provisional path before it is finished, so the actor need not
    // wait for the end of the search.
    if (search_.isSet() && search_->state() != NavRouteSearch::NOT_STARTED)
        takeSearchResult();

    const double now = SimManager::instance().simTime().time();
    if (lastCheckTime_ + checkInterval < now)
    {
        checkRoute();
        lastCheckTime_ = now;
    }

    const MexPoint2d at = ownerPoint();
    const auto towards = [&direction, &distance, &at](const MexPoint2d& point)
    {
        const float d = flatDistance(at, point);
        // Standing on the point leaves the direction as it came.
        if (d > 0.0f)
            direction = MexVec2(at, point, d);
        distance = d;
    };

    // In high flight an interior goal is approached through its exit beacon, whose position is
    // computed on first need.
    if (mode == NavMotionMode::HIGH_FLIGHT && goal_.interior())
    {
        if (!goal_.exitKnown())
            goal_.computeExit();
        if (const NavBeacon* pExit = goal_.exitBeacon())
        {
            exitUsed_ = true;
            // The reach never falls below 0.01: size 5 and clearance 2 give 3, while size 1 and
            // clearance 2 give 0.01.
            const float reach = std::max(pExit->size() - pOwner_->clearance(), 0.01f);
            exitNear_ = flatDistance(at, pExit->position()) < reach;
            if (exitNear_)
                return finish(EXIT_REACHED);
            // With beacons still ahead, control falls through and the route is followed first.
            if (!nextBeacon())
            {
                towards(pExit->position());
                return finish(MOVE);
            }
        }
    }

    bool advanced = false;
    if (detourActive_ && reached(at, detourPoint_, detourReach()))
    {
        // After an avoidance detour the index stays, so the actor goes on towards the same beacon.
        if (!avoidanceDetour_ && nextBeacon())
        {
            advance();
            advanced = true;
        }
        detourActive_ = false;
        legValid_ = false;
    }
    // Tested during a detour too: coming within reach of the beacon passes it, and advance then
    // ends the detour.
    if (const NavBeacon* pNext = nextBeacon(); pNext && reached(at, pNext->position(), beaconReach(pNext->size())))
    {
        advance();
        advanced = true;
    }
    // advance has dropped any detour, and the way to the new point may cross an avoidance area.
    if (advanced)
        avoidanceDetourCheck();

    // A detour goes before the next beacon, and the approach point counts only when no beacon is
    // left.
    if (detourActive_)
        towards(detourPoint_);
    else if (const NavBeacon* pNext = nextBeacon())
        towards(pNext->position());
    else if (approachKnown_)
    {
        if (flatDistance(at, approachPoint_) <= approachTolerance)
            return finish(AT_APPROACH_POINT);
        towards(approachPoint_);
    }
    else
        return finish(NO_WAYPOINT);
    return finish(MOVE);
}

void NavRouteFollower::setGraph(NavBeaconGraph* pGraph)
{
    if (pGraph == pGraph_)
        return;
    // The beacons held belong to the old graph, so the route and the search must go with it. The
    // goal stays, and the early check time makes the next steer with a goal run checkRoute.
    pGraph_ = pGraph;
    releaseSearch();
    clearRoute();
    lastCheckTime_ = -1000.0;
    detourActive_ = false;
}

// Returns the point to head for when no detour is considered, and sets after to the one behind it.
// At index 1 of three beacons it returns beacon 1 and sets after to beacon 2; at index 2, after is
// the goal.
MexPoint2d NavRouteFollower::wayPointAfterDetour(MexPoint2d& after) const
{
    const MexPoint2d goal(goal_.point());
    after = goal;
    if (const NavBeacon* pNext = nextBeacon())
    {
        if (index_ + 1 < route_.size())
            after = route_[index_ + 1]->position();
        return pNext->position();
    }
    if (pOwner_->currentMotionMode() == NavMotionMode::HIGH_FLIGHT && goal_.interior())
    {
        if (!goal_.exitKnown())
            goal_.computeExit();
        if (const NavBeacon* pExit = goal_.exitBeacon())
            return pExit->position();
    }
    if (approachKnown_)
        return approachPoint_;
    return goal;
}

MexPoint2d NavRouteFollower::currentWayPoint() const
{
    MexPoint2d after;
    return detourActive_ ? detourPoint_ : wayPointAfterDetour(after);
}

// Chooses in the same order as currentWayPoint but adds a height: the terrain's for detour, beacon
// and approach points, the exit height for the exit and the goal's own otherwise.
MexPoint3d NavRouteFollower::currentTarget() const
{
    const NavTerrain& terrain = pOwner_->space()->terrain();
    const auto onGround = [&terrain](const MexPoint2d& p)
    { return MexPoint3d(p.x(), p.y(), terrain.height(p.x(), p.y())); };
    if (detourActive_)
        return onGround(detourPoint_);
    if (const NavBeacon* pNext = nextBeacon())
        return onGround(pNext->position());
    if (pOwner_->currentMotionMode() == NavMotionMode::HIGH_FLIGHT && goal_.interior())
    {
        if (!goal_.exitKnown())
            goal_.computeExit();
        if (const NavBeacon* pExit = goal_.exitBeacon())
            return MexPoint3d(pExit->x(), pExit->y(), goal_.exitHeight());
    }
    if (approachKnown_)
        return onGround(approachPoint_);
    return goal_.point();
}

float NavRouteFollower::remainingDistance() const
{
    if (!hasGoal())
        return 0.0f;
    // Only the part from the next beacon to the goal is cached, since the owner's own distance
    // changes as it moves. With two beacons 10 apart, the last 5 from the goal and the owner 3
    // from the first, the result is 3 + 15 = 18.
    if (lengthStale_)
    {
        float sum = 0.0f;
        if (const NavBeacon* pAt = nextBeacon())
        {
            for (std::size_t i = index_ + 1; i < route_.size(); ++i)
            {
                sum += pAt->distance(*route_[i]);
                pAt = route_[i];
            }
            sum += flatDistance(pAt->position(), MexPoint2d(goal_.point()));
        }
        remainingLength_ = sum;
        lengthStale_ = false;
    }
    return pOwner_->position().euclideanDistance(currentTarget()) + remainingLength_;
}

float NavRouteFollower::beaconReach(float size) const
{
    const float interaction = pOwner_->interactionClearance();
    // The interaction clearance counts if it fits into the size, otherwise the plain clearance
    // does. Size 5 with interaction 2 gives 3; size 5 with interaction 6 and clearance 1 gives 4.
    return size - (interaction > size ? pOwner_->clearance() : interaction);
}

float NavRouteFollower::detourReach() const
{
    // Same rule as beaconReach, with a clearance of the space in place of the beacon's size, as a
    // detour point has none.
    const float largest = pOwner_->space()->followerReachClearance();
    const float interaction = pOwner_->interactionClearance();
    return largest - (interaction > largest ? pOwner_->clearance() : interaction);
}

bool NavRouteFollower::reached(const MexPoint2d& at, const MexPoint2d& point, float reach)
{
    return at.sqrDistance(point) <= reach * reach;
}

bool NavRouteFollower::wayBlocked(const MexPoint2d& from, const MexPoint2d& to, float clearance, float* pContact) const
{
    CtlCountedPtr<NavObstacleFilter> small(new NavSmallObstacleFilter);
    // The owner's own filter is chained behind the one for small obstacles, so the passage test
    // works with both. pContact is passed on; computeApproachPoint reads from it how far along the
    // way the block lies.
    small->setNext(pOwner_->passedObstacles(true));
    NavBeaconPassageTest test(*pOwner_->space());
    test.filter(small);
    return test.isBlocked(from, to, clearance, flatDistance(from, to), pContact);
}

NavBeacon* NavRouteFollower::beaconNearOwner() const
{
    // A temporary cache does the lookup, so the beacon cached for the goal is not disturbed. The
    // result may be null, which askForRoute and relocate check.
    NavRoutePointCache here(pOwner_);
    here.setPoint(pOwner_->position());
    return here.beaconForMode();
}

void NavRouteFollower::takeSearchResult()
{
    const ctl_vector<NavBeacon*>& path = search_->path();
    // Progress is kept only if the new path begins with the beacons already passed. At index 2 of
    // A B C, the path A B D keeps index 2, while A D E starts again at 0. The size test keeps the
    // comparison within the path.
    const bool keepIndex =
        index_ > 0 && path.size() >= index_ && std::equal(route_.begin(), route_.begin() + index_, path.begin());
    if (!keepIndex)
        index_ = 0;
    // Copied before the search is released below, because path may refer into it.
    route_ = path;
    approachKnown_ = false;
    legValid_ = false;
    if (search_->isFinished())
    {
        if (search_->isComplete())
            status_ = COMPLETE_ROUTE;
        else
        {
            status_ = PARTIAL_ROUTE;
            // The route ends short of the goal, so the actor needs a last point of its own. route_
            // must already hold the new path here.
            computeApproachPoint();
        }
        // checkRoute does nothing while a search is held, so letting go of it also turns the
        // periodic checks back on.
        search_ = CtlCountedPtr<NavRouteSearch>();
        pOwner_->routeChanged();
    }
    else
        status_ = PROVISIONAL_ROUTE;
    shortcut();
    lengthStale_ = true;
}

void NavRouteFollower::checkRoute()
{
    // A running search will replace the route, so checking the present one would be wasted.
    if (search_.isSet())
        return;
    const bool onTheLeg = onLeg();
    if (onTheLeg && !nextBeacon())
        return;

    // The direct way is tried again because the owner has moved since; once it is free, the
    // remaining beacons are dropped.
    directWayFree_ = !wayBlocked(ownerPoint(), MexPoint2d(goal_.point()), pOwner_->clearance());
    if (directWayFree_)
    {
        clearRoute();
        legFromOwner();
        return;
    }
    if (nextBeacon())
    {
        // relocate runs only when the owner has left its leg and routing is on. In the other cases
        // the index is kept and shortcut tries to move it forward.
        if (onTheLeg || !routing_ || relocate())
            shortcut();
        else
        {
            // The failed relocate has already set pStartBeacon_ to the beacon near the owner, so
            // the new request starts from there.
            releaseSearch();
            clearRoute();
            askForRoute();
        }
    }
    else if (routing_)
    {
        pStartBeacon_ = beaconNearOwner();
        askForRoute();
    }
    avoidanceDetourCheck();
}

bool NavRouteFollower::onLeg()
{
    const MexPoint2d p = currentWayPoint();
    const MexPoint2d at = ownerPoint();
    const float length = flatDistance(legStart_, p);
    const float reach = legWidth_ + pOwner_->clearance();
    if (length > legTolerance)
    {
        const MexVec2 d(legStart_, p, length);
        const float ox = at.x() - legStart_.x();
        const float oy = at.y() - legStart_.y();
        const float t = ox * d.x() + oy * d.y();
        const float off = std::fabs(ox * d.y() - oy * d.x());
        legValid_ = -legWidth_ <= t && t <= length && off <= reach;
    }
    else
        legValid_ = at.sqrDistance(legStart_) <= reach * reach;
    return legValid_;
}

// Looks for the beacon near the owner in the whole route, so the index may go back as well as
// forward. On failure the index and leg are unchanged, but pStartBeacon_ is new.
bool NavRouteFollower::relocate()
{
    pStartBeacon_ = beaconNearOwner();
    const auto found = std::find(route_.begin(), route_.end(), pStartBeacon_);
    if (!pStartBeacon_ || found == route_.end())
        return false;
    index_ = static_cast<std::uint32_t>(found - route_.begin());
    legFromOwner();
    return true;
}

void NavRouteFollower::shortcut()
{
    const MexPoint2d at = ownerPoint();
    bool moved = false;
    // Stops at the first blocked beacon and does not look beyond it. From index 0, with beacons 1
    // and 2 free and 3 blocked, the index becomes 2.
    for (std::size_t i = index_ + 1; i < route_.size(); ++i)
    {
        if (wayBlocked(at, route_[i]->position(), pOwner_->clearance()))
            break;
        index_ = static_cast<std::uint32_t>(i);
        moved = true;
    }
    if (moved)
        legFromOwner();
}

void NavRouteFollower::askForRoute()
{
    // Cleared first, so each early return below leaves NO_ROUTE. Callers set pStartBeacon_
    // beforehand, and a route needs both beacons in the same graph.
    clearRoute();
    NavBeacon* pGoal = hasGoal() ? goal_.beaconForMode() : nullptr;
    if (!pGoal || !pStartBeacon_ || pStartBeacon_->graph() != pGoal->graph())
        return;
    // Nothing to search: the route is that one beacon.
    if (pStartBeacon_ == pGoal)
    {
        route_.push_back(pGoal);
        index_ = 0;
        status_ = COMPLETE_ROUTE;
        return;
    }
    search_ = pGoal->graph()->requestRoute(pStartBeacon_, pGoal, pOwner_->clearance());
    // Set after clearRoute, which would put the status back to NO_ROUTE.
    status_ = ROUTE_ASKED;
}

void NavRouteFollower::computeApproachPoint()
{
    const MexPoint2d goal(goal_.point());
    approachKnown_ = true;
    if (route_.empty())
    {
        approachPoint_ = goal;
        return;
    }
    const MexPoint2d last = route_.back()->position();
    float blockedAt = 0.0f;
    // Tested with the interaction clearance, not the plain clearance used for the other ways.
    if (!wayBlocked(last, goal, pOwner_->interactionClearance(), &blockedAt))
    {
        approachPoint_ = goal;
        return;
    }
    // The last beacon is the fallback if the block is too near to it or no spot is found.
    approachPoint_ = last;
    const float spacing = pOwner_->space()->approachSpacing();
    const float length = flatDistance(last, goal);
    if (blockedAt > spacing && length > 0.0f)
    {
        // Aims one spacing short of the block: blocked at 12 with spacing 2 on a length of 20
        // gives the fraction 0.5. The finder then looks for a spot there that suits the owner.
        const MexPoint2d shortOfIt(last, goal, (blockedAt - spacing) / length);
        NavFreePositionFinder finder(pOwner_->space()->facade());
        MexPoint2d spot;
        if (finder.findFor(shortOfIt, pOwner_->facade(), NavFreePositionFinder::STANDING_ACTORS,
                           NavFreePositionFinder::PASS_ATTRIBUTES, spot))
            approachPoint_ = spot;
    }
}

void NavRouteFollower::avoidanceDetourCheck()
{
    // The old detour is dropped before anything is tested, so one that is no longer needed ends
    // with this call.
    detourActive_ = false;
    avoidanceDetour_ = false;
    MexPoint2d after;
    const MexPoint2d p = wayPointAfterDetour(after);
    NavAvoidanceAreaBody* pArea = nullptr;
    if (!pOwner_->space()->firstAvoidanceAreaOnWay(*pOwner_, p, pArea))
        return;
    const MexPoint2d* pNext = nullptr;
    const MexPoint2d vertex = pArea->detourVertex(*pOwner_, p, pNext);
    // A vertex equal to the way point would be no detour, and a blocked one could not be reached
    // directly.
    if (vertex == p || wayBlocked(ownerPoint(), vertex, pOwner_->clearance()))
        return;
    avoidanceDetour_ = true;
    legFromOwner();
    MexPoint2d target = vertex;
    // With routing on, the target may be pulled in to the first free place on the way to the
    // vertex. If there is none, no detour is made.
    if (routing_ && !marchTowards(vertex, target))
        return;
    detourActive_ = true;
    detourPoint_ = target;
    legValid_ = false;
}

// Gives the target itself if the owner touches nothing or already stands on it, otherwise the
// first probed point on the line where its disc overlaps none of the touched obstacles.
bool NavRouteFollower::marchTowards(const MexPoint2d& target, MexPoint2d& out) const
{
    const MexPoint2d at = ownerPoint();
    const float clearance = pOwner_->clearance();
    out = target;
    const CtlCountedPtr<NavObstacleFilter> filter = pOwner_->passedObstacles(true);
    ctl_pvector<NavObstacle> touching;
    pOwner_->space()->obstaclesInCircle(MexCircle2d(at, clearance + pOwner_->space()->hullMargin()),
                                        filter.isSet() ? &*filter : nullptr, touching);
    const float length = flatDistance(at, target);
    if (touching.empty() || length == 0.0f)
        return true;

    // Out of what the owner touches, along the way: each probe moves past the farthest exit of
    // the obstacles its disc overlaps; every step is farther, so at most one per obstacle.
    const MexVec2 d(at, target, length);
    float travelled = 0.0f;
    for (std::size_t probes = 0; probes <= touching.size(); ++probes)
    {
        const MexPoint2d probe(at.x() + d.x() * travelled, at.y() + d.y() * travelled);
        const MexCircle2d disc(probe, clearance);
        bool overlaps = false;
        float farthest = travelled;
        for (NavObstacle* pObstacle : touching)
        {
            const NavObstacleBody* pBody = pObstacle->body();
            if (!pBody || !pBody->overlapsCircle(disc))
                continue;
            overlaps = true;
            float exit = 0.0f;
            // Exits are measured from the owner, not from the probe, so they compare directly with
            // travelled. If two overlapped obstacles end at 2 and 5, the next probe is at 5.
            if (pBody->exitDistance(at, clearance, d, exit))
                farthest = std::max(farthest, exit);
        }
        if (!overlaps)
        {
            out = probe;
            return true;
        }
        // Either no overlapped obstacle has an exit farther on, or the exit lies beyond the
        // target; the march cannot succeed.
        if (farthest <= travelled || farthest > length)
            return false;
        travelled = farthest;
    }
    return false;
}

void NavRouteFollower::advance()
{
    // Callers make sure that a next beacon exists, as the index is not checked here.
    const NavBeacon* pPassed = route_[index_];
    ++index_;
    lengthStale_ = true;
    const NavBeacon* pNext = nextBeacon();
    // The new leg starts at the passed beacon and is as wide as the smaller of the two: sizes 6
    // and 4 give 4. After the last beacon the owner's clearance serves as the width.
    setLeg(pPassed->position(), pNext ? std::min(pPassed->size(), pNext->size()) : pOwner_->clearance());
    detourActive_ = false;
    legValid_ = false;
}

void NavRouteFollower::setLeg(const MexPoint2d& start, float width)
{
    legStart_ = start;
    legWidth_ = width;
}

void NavRouteFollower::legFromOwner()
{
    // Starts the corridor afresh where the owner stands, for when it no longer comes from a passed
    // beacon.
    setLeg(ownerPoint(), pOwner_->clearance());
}

void NavRouteFollower::releaseSearch()
{
    search_ = CtlCountedPtr<NavRouteSearch>();
}

void NavRouteFollower::clearRoute()
{
    // A running search is left alone, so callers that want it gone as well also call
    // releaseSearch.
    route_.clear();
    index_ = 0;
    status_ = NO_ROUTE;
    // An approach point belongs to the route that ended short of the goal.
    approachKnown_ = false;
    lengthStale_ = true;
}

std::ostream& operator<<(std::ostream& out, const NavRouteFollower& follower)
{
    out << "NavRouteFollower";
    if (follower.hasGoal())
        out << " goal " << follower.goal();
    out << " status " << follower.status_ << " route of " << follower.route_.size() << " next " << follower.index_;
    if (follower.approachKnown_)
        out << " approach " << follower.approachPoint_;
    if (follower.detourActive_)
        out << " detour " << follower.detourPoint_;
    return out << (follower.routing_ ? " routing" : "") << (follower.directWayFree_ ? " direct" : "") << '\n';
}
