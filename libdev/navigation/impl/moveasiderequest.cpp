/*
 * Detects and ranks deadlocks among planners that wait for one another. A request registers itself
 * when built; detectCycle and measure leave on it the cycle length and distance from which the
 * registry's update picks a candidate, and tryServe grants that candidate alone. The registry is
 * reached through the requester, which must therefore outlive its request.
 */
#include "navigation/impl/moveasiderequest.hpp"

#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"

#include "maths/circle2d.hpp"
#include "maths/vec2.hpp"

#include <algorithm>

namespace
{
// Shared by every cycle test; only compared for equality, so its wrap is harmless.
std::uint32_t gVisitCounter = 0;

// One list reused by every measurement, so its capacity is kept between calls; measure must not be
// entered again while it is running.
ctl_pvector<NavLocalObstacle>& scratchObstacles()
{
    static ctl_pvector<NavLocalObstacle> list;
    return list;
}
} // namespace

NavMoveAsideRequest::NavMoveAsideRequest(NavLocalPlanner* pRequester) : pRequester_(pRequester)
{
    registry().add(this);
}

NavMoveAsideRequest::~NavMoveAsideRequest()
{
    if (pTarget_)
        pTarget_->removeIncomingRequest();
    registry().remove(this);
}

NavMoveAsideRegistry& NavMoveAsideRequest::registry() const
{
    return pRequester_->owner().space()->moveAsideRegistry();
}

void NavMoveAsideRequest::setTarget(NavLocalPlanner* pTarget)
{
    // Setting the same target again must not count the request twice with that planner.
    if (pTarget == pTarget_)
        return;
    if (pTarget_)
        pTarget_->removeIncomingRequest();
    pTarget_ = pTarget;
    if (pTarget_)
        pTarget_->addIncomingRequest();
}

// Stamps each request on the way with a fresh counter value, so no marks need clearing afterwards.
// The length counts the requests passed after this one: when A waits for B and B for A, B's
// request makes links 1 and A's own stamp ends the walk. A loop further along the chain that
// leaves this request out also gives true.
bool NavMoveAsideRequest::detectCycle()
{
    const std::uint32_t counter = ++gVisitCounter;
    visitStamp_ = counter;
    std::int32_t links = 0;
    for (NavLocalPlanner* pPlanner = pTarget_; pPlanner && pPlanner->moveAsideRequest();)
    {
        NavMoveAsideRequest& next = *pPlanner->moveAsideRequest();
        if (next.visitStamp_ == counter)
        {
            cycleLength_ = links;
            return true;
        }
        next.visitStamp_ = counter;
        pPlanner = next.pTarget_;
        ++links;
    }
    cycleLength_ = 0;
    return false;
}

void NavMoveAsideRequest::measure(const ctl_pvector<NavLocalObstacle>& requesterObstacles, const MexVec2& direction)
{
    throughDistance_ = 0.0f;
    if (!pTarget_)
        return;
    const NavMobileActorImpl& requester = pRequester_->owner();
    const NavMobileActorImpl& blocker = pTarget_->owner();
    const MexPoint2d origin(requester.position().x(), requester.position().y());
    const float radius = requester.clearance();
    float exit = 0.0f;
    // A direction that gives no exit from the blocker leaves the distance at 0.
    if (!blocker.exitDistance(origin, radius, direction, exit))
        return;
    throughDistance_ = exit;

    ctl_pvector<NavLocalObstacle>& packed = scratchObstacles();
    packed.clear();
    packed.reserve(32);
    for (NavLocalObstacle* pObstacle : requesterObstacles)
        if (pObstacle->moving && pObstacle->pBody != &blocker)
            packed.push_back(pObstacle);
    // Each pass probes from the point reached so far and adds the longest exit among the bodies
    // overlapped there. With an exit of 2 and two bodies there needing 1 and 1.5 more, the next
    // probe is at 3.5. Overlapped bodies are erased, so none counts twice and the loop ends.
    while (!packed.empty())
    {
        const MexPoint2d probe(origin.x() + direction.x() * throughDistance_,
                               origin.y() + direction.y() * throughDistance_);
        const MexCircle2d around(probe, radius);
        float extra = 0.0f;
        for (std::size_t i = 0; i < packed.size();)
        {
            if (!packed[i]->pBody->overlapsCircle(around))
            {
                ++i;
                continue;
            }
            float beyond = 0.0f;
            if (packed[i]->pBody->exitDistance(probe, radius, direction, beyond))
                extra = std::max(extra, beyond);
            packed.erase(packed.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (extra == 0.0f)
            break;
        throughDistance_ += extra;
    }
    packed.clear();
}

NavMoveAsideRegistry::NavMoveAsideRegistry() { requests_.reserve(16); }

void NavMoveAsideRegistry::add(NavMoveAsideRequest* pRequest) { requests_.push_back(pRequest); }

void NavMoveAsideRegistry::remove(NavMoveAsideRequest* pRequest)
{
    const auto at = std::find(requests_.begin(), requests_.end(), pRequest);
    if (at != requests_.end())
        requests_.erase(at);
    // Removing the served request frees the single place, so the next update can choose again.
    if (pServed_ == pRequest)
    {
        pRequest->served(false);
        pServed_ = nullptr;
    }
    if (pCandidate_ == pRequest)
        pCandidate_ = nullptr;
}

void NavMoveAsideRegistry::update()
{
    if (pServed_)
        return;
    pCandidate_ = nullptr;
    for (NavMoveAsideRequest* pRequest : requests_)
        if (pRequest->cycleLength() != 0 &&
            (!pCandidate_ || pRequest->throughDistance() < pCandidate_->throughDistance()))
            pCandidate_ = pRequest;
}

bool NavMoveAsideRegistry::tryServe(NavMoveAsideRequest* pRequest)
{
    if (pRequest->served())
        return true;
    if (pRequest != pCandidate_ || pServed_)
        return false;
    pServed_ = pRequest;
    pRequest->served(true);
    return true;
}
