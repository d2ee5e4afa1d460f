/*
 * Plans one step for a mobile actor: from a wanted direction and distance it works out a direction
 * and distance that lead round nearby obstacles, or reports that the way is blocked. plan() moves
 * the end points, gathers obstacles, relinks queued edges, runs the graph search and turns the
 * first real edge of the found path into steering, and each stage relies on the one before. Nodes,
 * edges, obstacle entries and hulls live on between steps, and iteration stamps tell the edge
 * tests which obstacles have changed since. Moving actors are met at their predicted place: the
 * hull is translated there and sweeps against the body are shifted the opposite way. Intersection
 * tests draw on a budget per step, and an edge test cut short by it leaves the edge's old verdict
 * standing.
 */
#include "navigation/impl/localplanner.hpp"

#include "navigation/avoidanceareabody.hpp"
#include "navigation/destination.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/impl/moveasiderequest.hpp"
#include "navigation/spacebody.hpp"

#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kTolerance = 0.0001f;
// Stands for "never meets" in the time to contact. It has to stay above any horizon time, since
// the comparison with that time is what drops such actors.
constexpr float kNoTime = 1000000.0f;
// Edges shorter than this are stepped over; a stop under this much free distance is a stop.
constexpr float kTinyEdge = 0.005f;
constexpr float kStopDistance = 0.02f;
// cos 30 degrees: the steering refinement turns only to tangents this close to the step.
constexpr float kRefineCosine = 0.866f;

MexPoint2d ground(const MexPoint3d& point) { return MexPoint2d(point.x(), point.y()); }

// Compares each axis on its own. Callers refresh the stored position only when this returns true,
// so a slow creep adds up against the old position until it counts as a move.
bool movedApart(const MexPoint2d& a, const MexPoint2d& b)
{
    return std::fabs(a.x() - b.x()) >= kTolerance || std::fabs(a.y() - b.y()) >= kTolerance;
}

float dot(const MexVec2& a, const MexVec2& b) { return a.x() * b.x() + a.y() * b.y(); }

// A moving actor kept for its time to contact.
struct Approach
{
    NavMobileActorImpl* pActor;
    float time;
};
} // namespace

bool navActorIsBusy(const NavMobileActorImpl& actor)
{
    return actor.state().speed != 0.0f || actor.motion().turn() != nullptr || actor.transition() != nullptr;
}

// The order matters: the destination is read only once hasMotion() holds, so an actor with motion
// must also have a destination.
bool navActorHasUnfinishedDestination(const NavMobileActorImpl& actor)
{
    return actor.hasMotion() && actor.destination()->state() != STEER_ARRIVED;
}

// The serial is stored beside the pointer because gathering matches on both: a body at the same
// address with another serial is not taken for this one. addPlanner() here is paired with
// removePlanner() in the destructor.
NavLocalObstacle::NavLocalObstacle(NavSpaceBody* body, std::uint32_t iteration)
    : pBody(body), changeIteration(iteration), serial(body->serial()), lastPosition(body->anchor())
{
    pBody->asMobileActor(pActor_);
    pBody->addPlanner();
}

NavLocalObstacle::~NavLocalObstacle()
{
    // The hull was built with a pointer to this entry, so it goes first, while the entry is still
    // whole and the body still counts this planner.
    pHull.reset();
    pBody->removePlanner();
}

NavLocalPlanner::NavLocalPlanner(NavMobileActorImpl* pOwner)
    : pOwner_(pOwner), pSearch_(std::make_unique<NavGraphSearch>(this))
{
    // Starting capacities only; the lists may grow past them.
    newEdges_.reserve(16);
    relinkEdges_.reserve(4);
    localObstacles_.reserve(4);
}

NavLocalPlanner::~NavLocalPlanner()
{
    // Other planners' requests may hold a pointer to this one as their target, so they are dropped
    // before anything here is torn down.
    if (incomingRequests_ != 0)
        dropRequestsAimedAtMe();
    clear();
    pSearch_.reset();
}

// Squeeze is the fraction taken off the clearance: 1.0 with a squeeze of 0.25 gives 0.75. Edge
// tests use this narrower radius, while hulls are built with the full clearance.
float NavLocalPlanner::effectiveClearance() const
{
    const float clearance = pOwner_->clearance();
    const float squeeze = pOwner_->squeeze();
    return squeeze != 0.0f ? clearance * (1.0f - squeeze) : clearance;
}

float NavLocalPlanner::hullMargin() const { return pOwner_->space()->hullMargin(); }

bool NavLocalPlanner::hasActiveMoveAsideRequest() const
{
    return pMoveAsideRequest_ && pMoveAsideRequest_->served();
}

void NavLocalPlanner::deleteMoveAsideRequest() { pMoveAsideRequest_.reset(); }

// Returns the planner to its state before the first step. Hulls go first with their entries, then
// the direct edge, then the two nodes it joins, so that no edge outlives its ends. The relink list
// is emptied after the deletions, which may still take edges out of it.
void NavLocalPlanner::clear()
{
    pMoveAsideRequest_.reset();
    pOwner_->squeeze(0.0f);
    newEdges_.clear();
    // Taken from the back, so that no erase has to shift the remaining entries.
    while (!localObstacles_.empty())
        deleteLocalObstacle(localObstacles_.size() - 1);
    delete pDirectEdge_;
    pDirectEdge_ = nullptr;
    pStart_.reset();
    pGoal_.reset();
    relinkEdges_.clear();
    relinkNext_ = 0;
    newEdges_.clear();
}

// Takes the entry off the list before destroying it, so the list never holds a dead pointer.
// Entries come from obstacleSlots_ and must go back there, not through delete. Later entries move
// down by one, which is why gatherObstacles walks the list backwards.
void NavLocalPlanner::deleteLocalObstacle(std::size_t index)
{
    NavLocalObstacle* pEntry = localObstacles_[index];
    localObstacles_.erase(localObstacles_.begin() + static_cast<std::ptrdiff_t>(index));
    obstacleSlots_.destroy(pEntry);
}

void NavLocalPlanner::forgetObstacle(const NavSpaceBody* pBody)
{
    for (std::size_t i = 0; i < localObstacles_.size(); ++i)
        if (localObstacles_[i]->pBody == pBody)
        {
            deleteLocalObstacle(i);
            return;
        }
}

void NavLocalPlanner::dropRequestsAimedAtMe()
{
    for (NavMobileActorImpl* pActor : pOwner_->space()->mobileActors())
    {
        // Read again on each round, so the walk over the space's actors can end as soon as the
        // last request aimed here is gone.
        if (incomingRequests_ == 0)
            return;
        NavLocalPlanner& other = pActor->localPlanner();
        if (other.pMoveAsideRequest_ && other.pMoveAsideRequest_->target() == this)
            other.pMoveAsideRequest_.reset();
    }
}

// Appends to both lists without clearing them, adding one item to each per blocker so that equal
// offsets belong together. A fresh id written to linkId marks an entity as reported, so one that
// blocks several edges appears once, with the direction of the first such edge. Blockers without
// an entity, or with client data 0, are left out.
void NavLocalPlanner::blockersOfLastSearch(ctl_vector<std::uint32_t>& objects, ctl_vector<MexVec2>& directions) const
{
    const ctl_pvector<NavGraphEdge>& blocked = pSearch_->blockedEdges();
    objects.reserve(objects.size() + blocked.size());
    directions.reserve(directions.size() + blocked.size());
    const std::uint32_t pass = W4dEntity::nextUniqueId();
    for (const NavGraphEdge* pEdge : blocked)
    {
        if (!pEdge->pBlocker)
            continue;
        W4dEntity* pEntity = pEdge->pBlocker->pObstacle->pBody->entity();
        if (!pEntity || pEntity->clientData() == 0 || pEntity->linkId() == pass)
            continue;
        pEntity->linkId(pass);
        // The direction runs the way the edge was last tested. From (0, 0) to (3, 4), with length
        // 5, it becomes (0.6, 0.8); an edge of length 0 is not divided.
        const NavGraphNode* pFrom = pEdge->testedFromEnd2 != 0 ? pEdge->pEnd2 : pEdge->pEnd1;
        const NavGraphNode* pTo = pEdge->other(pFrom);
        MexVec2 direction(pTo->position.x() - pFrom->position.x(), pTo->position.y() - pFrom->position.y());
        if (pEdge->length > 0.0f)
            direction.set(direction.x() / pEdge->length, direction.y() / pEdge->length);
        objects.push_back(pEntity->clientData());
        directions.push_back(direction);
    }
}

NavLocalPlanner::Result NavLocalPlanner::plan(const MexVec2& direction, float distance, MexVec2& outDirection,
                                              float& outDistance)
{
    outDirection = direction;
    outDistance = distance;
    // Raised before any other stage, because entries changed and edges tested during this step are
    // stamped with the new number.
    ++iteration_;
    intersectionCount_ = 0;
    // A negative setting becomes 0 before the cast; unsigned, -1 would turn into a budget of over
    // four billion tests.
    intersectionBudget_ = static_cast<std::uint32_t>(std::max(0, pOwner_->space()->maxLocalIntersectsPerIteration()));

    // Relinking comes after the other two because it reads the new start and goal positions and
    // needs the hulls already translated.
    updateEndPoints(direction, distance);
    gatherObstacles(distance);
    relinkMovedEdges();

    pSearch_->begin(pStart_.get(), pGoal_.get());
    if (!pSearch_->run())
        blockedByBusyActor_ = blockedByIdleActor_ = false;
    else
    {
        blockedByBusyActor_ = pSearch_->blockedByBusyActor();
        blockedByIdleActor_ = pSearch_->blockedByIdleActor();
    }

    const Result result = followPath(direction, outDirection, outDistance);
    // The blamed actor is remembered while the step is blocked or a request is being served, so
    // that handleBlockedEdge can test it again next time. Otherwise it is forgotten.
    if (result != BLOCKED && !hasActiveMoveAsideRequest())
        pBlamedActor_ = nullptr;
    return result;
}

// Nodes are created on the first step and afterwards moved rather than replaced, so the direct
// edge, made once, keeps valid ends. A new or moved start also clears the squeeze, which was
// granted for the old place; a moved goal leaves it alone.
void NavLocalPlanner::updateEndPoints(const MexVec2& direction, float distance)
{
    const MexPoint2d p = ground(pOwner_->position());
    if (!pStart_)
    {
        pStart_.reset(new (*this) NavGraphNode(this, p, nullptr));
        pOwner_->squeeze(0.0f);
    }
    else if (movedApart(pStart_->position, p))
    {
        pStart_->moveTo(p);
        pOwner_->squeeze(0.0f);
    }
    const MexPoint2d g(p.x() + direction.x() * distance, p.y() + direction.y() * distance);
    if (!pGoal_)
        pGoal_.reset(new (*this) NavGraphNode(this, g, nullptr));
    else if (movedApart(pGoal_->position, g))
        pGoal_->moveTo(g);
    if (!pDirectEdge_)
    {
        pDirectEdge_ = new (*this) NavGraphEdge(pStart_.get(), SOURCE_END, pGoal_.get(), TARGET_END);
        pDirectEdge_->bidirectional = false;
    }
}

void NavLocalPlanner::refreshMovingState(NavLocalObstacle& entry, const NavMobileActorImpl* pActor)
{
    const bool moving = pActor && pActor->hasMotion();
    // Half a circle round both bodies at one and a half times their summed clearance: 0.5 and 0.5
    // give 1.0 * 1.5 * pi, about 4.71. Zero marks an obstacle that stands still, and testEdge
    // chooses between a soft and a hard block by this value.
    entry.detourPenalty =
        moving ? (pActor->clearance() + pOwner_->clearance()) * 1.5f * std::numbers::pi_v<float> : 0.0f;
    // Starting or stopping turns a soft block into a hard one or back, so verdicts that rest on
    // this hull must be worked out again even if the body has not shifted.
    if (moving != entry.moving)
    {
        entry.moving = moving;
        entry.changeIteration = iteration_;
        if (entry.pHull)
            entry.pHull->markBlockedEdgesUntested();
    }
}

// Brings localObstacles_ in line with what is near now: matched entries are kept and their hulls
// translated, unmatched ones deleted or kept briefly, and new bodies added. Keeping an entry saves
// its hull and lets edge tests skip it while its stamp is old.
void NavLocalPlanner::gatherObstacles(float distance)
{
    NavManagerImpl& space = *pOwner_->space();
    const float ownSpeed = pOwner_->speed();
    // The shorter of what the owner covers in the lookahead time and the step plus eight
    // clearances. With lookahead 2, speed 1.5, clearance 0.5 and distance 10 that is min(3, 14) =
    // 3. An owner with speed 0 gets a horizon of 0.
    horizon_ = std::min(space.lookaheadTime() * ownSpeed, pOwner_->clearance() * 8.0f + distance);

    // Lists kept from call to call for their storage; the step never comes back in here.
    thread_local ctl_pvector<NavSpaceBody> obstacles;
    thread_local ctl_pvector<NavMobileActorImpl> actors;
    thread_local ctl_pvector<NavAvoidanceAreaBody> areas;
    thread_local ctl_vector<Approach> kept;
    thread_local ctl_vector<bool> staticTaken;
    thread_local ctl_vector<bool> movingTaken;
    obstacles.clear();
    actors.clear();
    areas.clear();
    kept.clear();
    pOwner_->neighbourhood(horizon_, false, obstacles, actors);
    const MexPoint2d here = ground(pOwner_->position());
    space.avoidanceAreasNear(here, horizon_, *pOwner_, areas);
    // Only areas with a weight of exactly 1 become obstacles to go round; others are ignored in
    // this step.
    for (NavAvoidanceAreaBody* pArea : areas)
        if (pArea->weight() == 1.0f)
            obstacles.push_back(pArea);

    // The moving actors that come nearest soonest. An owner that cannot move meets none.
    if (ownSpeed > 0.0f)
    {
        const float horizonTime = horizon_ / ownSpeed;
        // One place more than the limit, because a new actor is inserted before the last one is
        // popped.
        kept.reserve(maxMovingActors + 1);
        for (NavMobileActorImpl* pActor : actors)
        {
            const MexPoint2d there = ground(pActor->position());
            const float dx = here.x() - there.x();
            const float dy = here.y() - there.y();
            const float d = std::sqrt(dx * dx + dy * dy);
            const float gap = d - (pOwner_->clearance() + pActor->clearance());
            // Bodies that already touch or overlap keep time 0 and so sort to the front.
            float time = 0.0f;
            if (gap > kTolerance)
            {
                const MexVec2& heading = pActor->heading();
                // The other actor's speed towards the owner plus the owner's full speed, as if the
                // owner headed straight for it. With a gap of 4 and both closing at speed 1,
                // contact comes after 2. An actor moving straight away at the owner's speed gives
                // 0 and is dropped.
                const float closing = (dx / d * heading.x() + dy / d * heading.y()) * pActor->state().speed + ownSpeed;
                time = closing >= kTolerance ? gap / closing : kNoTime;
            }
            if (time > horizonTime)
                continue;
            // Keeps the list sorted by time, with equal times in order of arrival. When it is
            // full, a later actor is skipped and a sooner one pushes out the last.
            auto at = kept.begin();
            while (at != kept.end() && at->time <= time)
                ++at;
            if (at == kept.end() && kept.size() >= maxMovingActors)
                continue;
            kept.insert(at, Approach{pActor, time});
            if (kept.size() > maxMovingActors)
                kept.pop_back();
        }
    }

    // Cleared and grown in place: an assignment would build its copy on the heap each call.
    staticTaken.clear();
    staticTaken.resize(obstacles.size(), false);
    movingTaken.clear();
    movingTaken.resize(kept.size(), false);
    // How far the actor travels before contact: speed 1.5 and time 2 put it 3 ahead along its
    // heading.
    const auto offsetOf = [](const Approach& approach) {
        const MexVec2& heading = approach.pActor->heading();
        const float reach = approach.pActor->state().speed * approach.time;
        return MexVec2(heading.x() * reach, heading.y() * reach);
    };

    // Each gathered body keeps its index under a fresh stamp, so that an entry finds its body
    // without walking the list; a body gathered twice leaves every entry to the walk, which takes
    // the first untaken index.
    const std::uint32_t stamp = space.nextQueryStamp();
    bool repeated = false;
    for (std::size_t j = 0; j < obstacles.size(); ++j)
    {
        if (obstacles[j]->gatherStamp() == stamp)
            repeated = true;
        else
            obstacles[j]->gatherSlot(stamp, static_cast<std::uint32_t>(j));
    }
    // The entries lie apart in memory: their loads are started together.
    for (const NavLocalObstacle* pEntry : localObstacles_)
        __builtin_prefetch(pEntry);
    for (const NavLocalObstacle* pEntry : localObstacles_)
        __builtin_prefetch(pEntry->pBody);

    // Runs backwards because deleteLocalObstacle closes the gap: the entries that shift have
    // already been handled.
    for (std::size_t i = localObstacles_.size(); i-- != 0;)
    {
        NavLocalObstacle& entry = *localObstacles_[i];
        bool matched = false;
        std::size_t j = 0;
        std::size_t end = obstacles.size();
        if (!repeated)
        {
            // A slot counts only under this call's stamp, since an older stamp leaves an index
            // into an earlier list. On a hit the loop below looks at that one index, on a miss at
            // none.
            const std::size_t slot = entry.pBody->gatherStamp() == stamp ? entry.pBody->gatherSlot() : end;
            if (slot < end && obstacles[slot] == entry.pBody)
            {
                j = slot;
                end = slot + 1;
            }
            else
                j = end;
        }
        for (; j < end && !matched; ++j)
        {
            if (staticTaken[j] || obstacles[j] != entry.pBody || obstacles[j]->serial() != entry.serial)
                continue;
            matched = true;
            staticTaken[j] = true;
            const MexPoint2d& now = entry.pBody->anchor();
            if (entry.hasPrediction || movedApart(now, entry.lastPosition))
            {
                float dx = now.x() - entry.lastPosition.x();
                float dy = now.y() - entry.lastPosition.y();
                // With a prediction the hull lies at lastPosition plus the old offset, so the
                // offset has to come off too. Last x 2 and offset 3 put the hull at 5; a body now
                // standing at 2.5 needs a shift of -2.5.
                if (entry.hasPrediction)
                {
                    dx -= entry.predictionOffset.x();
                    dy -= entry.predictionOffset.y();
                }
                if (entry.pHull)
                    entry.pHull->translate(MexVec2(dx, dy));
                entry.lastPosition = now;
                entry.hasPrediction = false;
                entry.changeIteration = lastChangeIteration_ = iteration_;
            }
        }
        for (std::size_t j = 0; j < kept.size() && !matched; ++j)
        {
            if (movingTaken[j] || kept[j].pActor != entry.pBody || kept[j].pActor->serial() != entry.serial)
                continue;
            matched = true;
            movingTaken[j] = true;
            const MexPoint2d& now = entry.pBody->anchor();
            const MexVec2 offset = offsetOf(kept[j]);
            // From the old predicted place to the new one: last x 2 with offset 3, now 2.5 with
            // offset 2.8, gives 5.3 - 5 = 0.3. A matched moving actor is stamped as changed on
            // every step, so edges are tested against it afresh.
            float dx = now.x() + offset.x() - entry.lastPosition.x();
            float dy = now.y() + offset.y() - entry.lastPosition.y();
            if (entry.hasPrediction)
            {
                dx -= entry.predictionOffset.x();
                dy -= entry.predictionOffset.y();
            }
            if (entry.pHull)
                entry.pHull->translate(MexVec2(dx, dy));
            entry.lastPosition = now;
            entry.predictionOffset = offset;
            entry.hasPrediction = true;
            entry.changeIteration = lastChangeIteration_ = iteration_;
        }
        if (!matched)
        {
            // A hull last used in iteration 10 is kept through 12 and dropped in 13. Entries
            // marked as moving are dropped at once, as there is no new prediction for them.
            const bool recentlyUsed = entry.pHull && entry.pHull->lastUsedIteration + 2 >= iteration_;
            if (entry.moving || !recentlyUsed)
            {
                deleteLocalObstacle(i);
                continue;
            }
            // Kept a little longer: its hull served a recent search.
            const MexPoint2d& now = entry.pBody->anchor();
            if (entry.hasPrediction || movedApart(now, entry.lastPosition))
            {
                float dx = now.x() - entry.lastPosition.x();
                float dy = now.y() - entry.lastPosition.y();
                if (entry.hasPrediction)
                {
                    dx -= entry.predictionOffset.x();
                    dy -= entry.predictionOffset.y();
                }
                // Needs no null check: only entries with a hull count as recently used.
                entry.pHull->translate(MexVec2(dx, dy));
                entry.lastPosition = now;
                entry.hasPrediction = false;
                entry.changeIteration = lastChangeIteration_ = iteration_;
            }
        }
        refreshMovingState(entry, entry.actor());
    }

    // The entry is created with the current iteration as its change stamp, so edges tested in
    // earlier steps will take it into account. No hull is built yet; that waits until the obstacle
    // blocks an edge.
    const auto addEntry = [this](NavSpaceBody* pBody) {
        NavLocalObstacle* pEntry = obstacleSlots_.make(pBody, iteration_);
        NavMobileActorImpl* pActor = pEntry->actor();
        pEntry->moving = pActor && pActor->hasMotion();
        pEntry->detourPenalty = pEntry->moving
                                    ? (pActor->clearance() + pOwner_->clearance()) * 1.5f * std::numbers::pi_v<float>
                                    : 0.0f;
        localObstacles_.push_back(pEntry);
        lastChangeIteration_ = iteration_;
        return pEntry;
    };
    for (std::size_t j = 0; j < obstacles.size(); ++j)
        if (!staticTaken[j])
            addEntry(obstacles[j]);
    for (std::size_t j = 0; j < kept.size(); ++j)
        if (!movingTaken[j])
        {
            NavLocalObstacle* pEntry = addEntry(kept[j].pActor);
            pEntry->predictionOffset = offsetOf(kept[j]);
            pEntry->hasPrediction = true;
        }
}

// Two flags are kept: relinkPending says the work is still wanted, queuedForRelink that the edge
// is on the list. They part when a twin's relink has done the work already. Nothing here checks
// for an edge that is queued twice.
void NavLocalPlanner::queueRelink(NavGraphEdge* pEdge)
{
    pEdge->relinkPending = true;
    pEdge->queuedForRelink = true;
    relinkEdges_.push_back(pEdge);
}

void NavLocalPlanner::dropRelink(const NavGraphEdge* pEdge)
{
    // Searches only the part not yet taken. Erasing before relinkNext_ would shift the list under
    // the index and make relinkMovedEdges skip an edge.
    const auto at = std::find(relinkEdges_.begin() + static_cast<std::ptrdiff_t>(relinkNext_), relinkEdges_.end(), pEdge);
    if (at != relinkEdges_.end())
        relinkEdges_.erase(at);
}

void NavLocalPlanner::relinkMovedEdges()
{
    // Relinking may delete a crossing twin, which leaves the untaken part of this list itself.
    while (relinkNext_ < relinkEdges_.size())
    {
        // The index moves on before the work starts, so this edge already counts as taken if the
        // relink removes others from the list.
        NavGraphEdge* pEdge = relinkEdges_[relinkNext_++];
        pEdge->queuedForRelink = false;
        if (!pEdge->relinkPending)
            continue;
        pEdge->relinkPending = false;
        NavGraphEdge* pTwin = pEdge->pTwin;
        // The twin is relinked in the same call, so its own turn in the list becomes a no-op.
        if (pTwin)
            pTwin->relinkPending = false;
        // The direct edge joins start and goal themselves and has no tangent point to find again.
        if (pEdge == pDirectEdge_)
            continue;
        if (pEdge->kind1 == SOURCE_END)
        {
            // When no link from the start can be made, the owner is allowed to squeeze by a
            // quarter, which narrows the sweeps of the edge tests that follow.
            if (!navRelinkToPoint(pStart_->position, pEdge, pTwin, false))
                pOwner_->squeeze(0.25f);
        }
        else if (pEdge->kind2 == TARGET_END)
            navRelinkToPoint(pGoal_->position, pEdge, pTwin, true);
        else if (pEdge->isBitangent())
            navRelinkBitangent(pEdge, pTwin);
    }
    relinkEdges_.clear();
    relinkNext_ = 0;
}

// Counts every call against the budget, hit or miss, but does not check it; callers ask
// budgetLeft() first.
bool NavLocalPlanner::testOne(const NavLocalObstacle& obstacle, const NavSweptDisc& sweep, float& distance)
{
    ++intersectionCount_;
    if (!obstacle.hasPrediction)
        return obstacle.pBody->sweepContact(sweep, distance);
    // A moving actor is met where it will be.
    NavSweptDisc shifted = sweep;
    // Moving the sweep back by the offset equals moving the body forward by it. With the body at x
    // 10, offset 3 and a sweep from 0, the origin becomes -3 and the gap 13 either way, so the
    // distance needs no correction. The bounds follow the origin and must be refreshed.
    shifted.origin.set(sweep.origin.x() - obstacle.predictionOffset.x(), sweep.origin.y() - obstacle.predictionOffset.y());
    shifted.refreshBounds();
    return obstacle.pBody->sweepContact(shifted, distance);
}

// Improves on the blocker passed in, so a caller can start from a known one. An obstacle that
// stands still beats a moving one whatever the distance: moving at 2 and standing at 5 yields the
// standing one in either order. Among equals the nearer wins. Returns false when the budget runs
// out, and then the result covers only part of the list.
bool NavLocalPlanner::nearestBlocking(const NavSweptDisc& sweep, std::uint32_t since, NavLocalObstacle*& pBest,
                                      float& bestDistance, const NavLocalObstacle* pSkipA,
                                      const NavLocalObstacle* pSkipB)
{
    for (NavLocalObstacle* pEntry : localObstacles_)
    {
        // Entries unchanged after iteration "since" were covered by an earlier full test and are
        // skipped; 0 lets through every entry with a nonzero stamp.
        if (pEntry == pSkipA || pEntry == pSkipB || pEntry->changeIteration <= since)
            continue;
        if (pEntry->moving && pBest && !pBest->moving)
            continue;
        if (!budgetLeft())
            return false;
        float contact = 0.0f;
        if (!testOne(*pEntry, sweep, contact))
            continue;
        if (!pBest || (!pEntry->moving && pBest->moving) || contact < bestDistance)
        {
            pBest = pEntry;
            bestDistance = contact;
        }
    }
    return true;
}

// Safe to repeat: the hull is built once, and the join to start and goal is tried once, whatever
// its outcome. A failed join lets the owner squeeze.
void NavLocalPlanner::buildHull(NavLocalObstacle& obstacle, bool connect)
{
    if (!obstacle.pHull)
        obstacle.pHull = std::make_unique<NavObstacleHull>(&obstacle, this, pOwner_->clearance(), hullMargin());
    // A hull first made for a moving actor is joined to start and goal once it blocks hard.
    if (connect && !obstacle.connected)
    {
        obstacle.connected = true;
        if (!navConnectStartAndGoal(pStart_.get(), pGoal_.get(), *obstacle.pHull))
            pOwner_->squeeze(0.25f);
    }
}

void NavLocalPlanner::testEdge(NavGraphEdge& edge, bool fromEnd2, bool force)
{
    if (!budgetLeft())
        return;
    const std::int32_t direction = fromEnd2 ? 1 : 0;
    // An edge without length has no direction to sweep and would divide by zero, so it passes as
    // free and fully tested.
    if (edge.length == 0.0f)
    {
        edge.unblock();
        edge.tangentBlocked = false;
        edge.testedFromEnd2 = direction;
        edge.lastTestIteration = edge.lastFullTestIteration = iteration_;
        return;
    }

    const NavGraphNode* pFrom = fromEnd2 ? edge.pEnd2 : edge.pEnd1;
    const NavGraphNode* pTo = edge.other(pFrom);
    const MexVec2 along((pTo->position.x() - pFrom->position.x()) / edge.length,
                        (pTo->position.y() - pFrom->position.y()) / edge.length);
    const NavSweptDisc sweep(pFrom->position, along, edge.length, effectiveClearance());

    // After a full test from the same end, only obstacles changed since then need testing. From
    // the other end contact distances differ, so everything is tested again.
    std::uint32_t since = edge.testedFromEnd2 == direction ? edge.lastFullTestIteration : 0;
    NavLocalObstacle* pTangent = nullptr;
    // An edge from the start to a tangent point grazes that hull's obstacle by design. It is
    // therefore left out of the search for blockers and tested apart, with the outcome kept in
    // tangentBlocked.
    if (edge.kind1 == SOURCE_END && (edge.kind2 == BACKWARD_TANGENT || edge.kind2 == FORWARD_TANGENT) &&
        edge.pEnd2->pHull)
        pTangent = edge.pEnd2->pHull->pObstacle;

    // The verdict is worked out aside: an edge whose test the budget cuts short keeps its old one.
    NavLocalObstacle* pBlocker = edge.pBlocker ? edge.pBlocker->pObstacle : nullptr;
    // The current blocker is tested on its own, never again among the others.
    const NavLocalObstacle* pTested = pBlocker;
    float contact = edge.contactDistance;
    if (pBlocker && pBlocker->changeIteration > edge.lastTestIteration)
    {
        // If the blocker has changed, obstacles behind it or passed over because of it may now
        // matter, so the limit on older entries is lifted.
        since = 0;
        float again = 0.0f;
        if (testOne(*pBlocker, sweep, again))
            contact = again;
        else
            pBlocker = nullptr;
    }

    bool tangentBlocked = false;
    // A standing blocker that still holds settles the verdict without looking further. A moving
    // one does not, since a standing obstacle would turn the soft block into a hard one.
    const bool full = !pBlocker || pBlocker->moving || force;
    if (full)
    {
        if (!nearestBlocking(sweep, since, pBlocker, contact, pTested, pTangent))
            return;
        if (pTangent)
        {
            if (!budgetLeft())
                return;
            float grazing = 0.0f;
            tangentBlocked = testOne(*pTangent, sweep, grazing);
        }
        // Set only after a full test. A short test must not advance it, or obstacles that changed
        // in between would be skipped later.
        edge.lastFullTestIteration = iteration_;
    }
    edge.tangentBlocked = tangentBlocked;
    edge.testedFromEnd2 = direction;
    edge.lastTestIteration = iteration_;

    if (!pBlocker)
        edge.unblock();
    else if (pBlocker->detourPenalty > 0.0f)
    {
        // The hull names the actor that the edge waits for.
        buildHull(*pBlocker, false);
        edge.blockSoft(pBlocker->pHull.get(), contact, pBlocker->detourPenalty);
    }
    else
    {
        // A hard block has to be walked round, so the hull is also joined to start and goal to
        // give the search a way past it.
        buildHull(*pBlocker, true);
        edge.blockHard(pBlocker->pHull.get(), contact);
    }
}

// Follows pNextEdge from the start node and steers by the first edge that is not a free, tiny one.
// A missing next edge, or a chain so long that it must loop, gives BLOCKED with distance 0.
NavLocalPlanner::Result NavLocalPlanner::followPath(const MexVec2& /*direction*/, MexVec2& outDirection,
                                                    float& outDistance)
{
    Result result = DETOUR;
    const NavGraphNode* pNode = pStart_.get();
    bool reportedBlocker = false;
    for (std::size_t guard = 0;; ++guard)
    {
        NavGraphEdge* pEdge = pNode->pNextEdge;
        if (!pEdge || guard > 100000)
        {
            // Nowhere to go: no distance either.
            outDistance = 0.0f;
            result = BLOCKED;
            break;
        }
        const NavGraphNode* pOther = pEdge->other(pNode);
        const bool tiny = pEdge->length < kTinyEdge;
        if (tiny && pEdge != pDirectEdge_ && !pEdge->isBlocked() && !pEdge->tangentBlocked)
        {
            pNode = pOther;
            continue;
        }
        // A tiny edge has no reliable direction, so the wanted direction set by plan() stays in
        // place.
        if (!tiny)
            outDirection.set((pOther->position.x() - pNode->position.x()) / pEdge->length,
                             (pOther->position.y() - pNode->position.y()) / pEdge->length);
        outDistance = pEdge->length;
        if (pEdge->isBlocked())
        {
            const NavSweptDisc sweep(pNode->position, outDirection, pEdge->length, pOwner_->clearance());
            float allowed = 0.0f;
            const bool stop = handleBlockedEdge(*pEdge, sweep, allowed, reportedBlocker);
            // While a request is being served, the step keeps the full edge length and is not
            // reported as blocked.
            if (!hasActiveMoveAsideRequest())
            {
                outDistance = allowed;
                if (stop)
                    result = BLOCKED;
            }
        }
        else
        {
            if (pEdge == pDirectEdge_)
                result = DIRECT;
            if (refineSteering(*pNode, *pEdge, outDirection, outDistance))
                result = DETOUR;
        }
        break;
    }
    // A request lives only as long as its blocker is reported; a step that meets none withdraws
    // it.
    if (!reportedBlocker)
        pMoveAsideRequest_.reset();
    return result;
}

bool NavLocalPlanner::handleBlockedEdge(const NavGraphEdge& edge, const NavSweptDisc& sweep, float& allowed,
                                        bool& reportedBlocker)
{
    const float margin = pOwner_->interactionClearance() - pOwner_->clearance();
    // The interaction clearance is kept free before the contact. With clearances 0.6 and 0.5, a
    // contact at 1.0 allows 0.9, while one at 0.11 allows about 0.01, which is under the stop
    // distance.
    allowed = std::max(0.0f, edge.contactDistance - margin);
    bool stop = allowed < kStopDistance;

    NavMobileActorImpl* pBlocker = nullptr;
    // A moving blocker is named by the edge itself. On a hard block the actor blamed earlier is
    // swept again, and only if it stops the owner within the stop distance is it taken as the
    // blocker.
    if (stop && edge.softBlocked && edge.pBlocker)
        pBlocker = edge.pBlocker->pObstacle->actor();
    else if (edge.isHardBlocked() && pBlamedActor_)
    {
        // The pointer is only compared until the actor is found among the current obstacles; it is
        // used after that.
        const auto at = std::find_if(localObstacles_.begin(), localObstacles_.end(),
                                     [this](const NavLocalObstacle* pEntry) { return pEntry->pBody == pBlamedActor_; });
        float touch = 0.0f;
        // This test too counts against the step's budget.
        bool touched = false;
        if (at != localObstacles_.end() && budgetLeft())
        {
            ++intersectionCount_;
            touched = pBlamedActor_->sweepContact(sweep, touch);
        }
        if (touched)
        {
            const float x = std::max(0.0f, touch - margin);
            if (x < kStopDistance)
            {
                allowed = x;
                pBlocker = pBlamedActor_;
                stop = true;
            }
        }
    }

    if (pBlocker)
    {
        reportedBlocker = true;
        // A busy actor is waited for, as it may clear the way itself. One at rest is asked to
        // move, and is also reported as idle if it has yet to arrive.
        if (navActorIsBusy(*pBlocker))
            blockedByBusyActor_ = true;
        else
        {
            if (navActorHasUnfinishedDestination(*pBlocker))
                blockedByIdleActor_ = true;
            requestMoveAside(*pBlocker, sweep.direction);
        }
    }
    return stop;
}

// Tries to turn the step to a tangent that keeps the wider interaction clearance, and returns true
// only if it changed the direction. Towards the goal this happens when the wide sweep hits
// something; on a detour the tangent is taken to the hull being passed.
bool NavLocalPlanner::refineSteering(const NavGraphNode& node, const NavGraphEdge& edge, MexVec2& outDirection,
                                     float& outDistance)
{
    const float s = pOwner_->clearance();
    const float c = pOwner_->interactionClearance();
    const MexPoint2d actor = ground(pOwner_->position());

    // The tangents to the obstacle from the actor (from where a moving actor will meet it).
    const auto tangentsOf = [&](const NavLocalObstacle& obstacle, MexVec2& first, float& firstLength, MexVec2& second,
                                float& secondLength) {
        // Shifts the viewpoint back by the prediction instead of moving the body, as testOne does.
        MexPoint2d from = actor;
        if (obstacle.hasPrediction)
            from.set(actor.x() - obstacle.predictionOffset.x(), actor.y() - obstacle.predictionOffset.y());
        obstacle.pBody->tangents(from, c, first, firstLength, second, secondLength);
    };
    const auto firstContact = [&](const MexVec2& along, float length, float radius, float& t) {
        const NavSweptDisc sweep(actor, along, length, radius);
        NavLocalObstacle* pHit = nullptr;
        t = 0.0f;
        nearestBlocking(sweep, 0, pHit, t, nullptr, nullptr);
        return pHit != nullptr;
    };

    const bool towardsGoal = edge.pEnd2 == pGoal_.get() && edge.kind2 == TARGET_END;
    if (towardsGoal)
    {
        const float d0 = outDistance;
        NavSweptDisc wide(actor, outDirection, d0, c);
        wide.plainClearance = false;
        wide.margin = c - s;
        NavLocalObstacle* pHit = nullptr;
        float hit = 0.0f;
        nearestBlocking(wide, 0, pHit, hit, nullptr, nullptr);
        if (!pHit)
            return false;
        MexVec2 first;
        MexVec2 second;
        float firstLength = 0.0f;
        float secondLength = 0.0f;
        tangentsOf(*pHit, first, firstLength, second, secondLength);
        const float k1 = dot(first, outDirection);
        const float k2 = dot(second, outDirection);
        // Of the two tangents, the one nearer to the present direction is tried, so the turn stays
        // as small as possible.
        const bool useSecond = k2 > k1;
        const MexVec2 tangent = useSecond ? second : first;
        const float k = useSecond ? k2 : k1;
        if (k <= kRefineCosine)
            return false;
        const float L = (useSecond ? secondLength : firstLength) + 0.25f * s;
        float t = 0.0f;
        if (firstContact(tangent, d0, c, t))
        {
            if (t <= L)
                return false;
            const float k4 = k * k * k * k;
            // The more the tangent turns away, the more free way it must offer. With k = 0.95, L =
            // 2 and d0 = 10 the limit is 2 + 0.185 * 8, about 3.5: a contact at 3 refuses the
            // turn, one at 4 allows it. For k = 1 the limit is just L.
            if (t < L + (1.0f - k4) * (d0 - L))
                return false;
        }
        outDirection = tangent;
        outDistance = L;
        return true;
    }

    // Along a detour: the tangent on the side the ring is passed.
    const NavGraphNode* pFar = edge.other(&node);
    NavObstacleHull* pHull = edge.isRing() ? edge.pRingHull : pFar->pHull;
    if (!pHull)
        return false;
    const std::int32_t farKind = pFar == edge.pEnd2 ? edge.kind2 : edge.kind1;
    // A ring edge is passed forward when walked from its first end; for other edges the tangent
    // kind at the far end decides. Forward takes the second tangent.
    const bool forward = edge.isRing() ? &node == edge.pEnd1 : farKind == FORWARD_TANGENT;
    MexVec2 first;
    MexVec2 second;
    float firstLength = 0.0f;
    float secondLength = 0.0f;
    tangentsOf(*pHull->pObstacle, first, firstLength, second, secondLength);
    const MexVec2 tangent = forward ? second : first;
    const float k = dot(tangent, outDirection);
    if (k <= kRefineCosine)
        return false;
    const float L = (forward ? secondLength : firstLength) + 0.25f * s;
    float t1 = 0.0f;
    if (firstContact(tangent, horizon_, c, t1))
    {
        if (t1 <= L)
            return false;
        // The same weighing as towards the goal, but measured against how far the present
        // direction stays free at the plain clearance, or the horizon if nothing is hit. Only the
        // direction changes here; outDistance keeps the edge's length.
        float t2 = horizon_;
        float reached = 0.0f;
        if (firstContact(outDirection, horizon_, s, reached))
            t2 = reached;
        const float k4 = k * k * k * k;
        if (t1 < L + (1.0f - k4) * (t2 - L))
            return false;
    }
    outDirection = tangent;
    return true;
}

// Keeps one request per planner and points it at the current blocker each time. The call ends
// early if detectCycle() returns false, if the request is already served, or if the registry
// serves it now; only a request still waiting is measured against the local obstacles.
void NavLocalPlanner::requestMoveAside(NavMobileActorImpl& blocker, const MexVec2& direction)
{
    if (!pMoveAsideRequest_)
        pMoveAsideRequest_ = std::make_unique<NavMoveAsideRequest>(this);
    NavMoveAsideRequest& request = *pMoveAsideRequest_;
    request.setTarget(&blocker.localPlanner());
    if (!request.detectCycle() || request.served())
        return;
    if (pOwner_->space()->moveAsideRegistry().tryServe(&request))
        return;
    request.measure(localObstacles_, direction);
}
