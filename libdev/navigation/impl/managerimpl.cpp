/*
 * Keeps the registries of mobile actors, avoidance areas, watchers, ballistic bodies, sweep waves
 * and sights, advances them once per update, and answers which actors, obstacles, areas or sights
 * lie in a circle, in a box or on a segment. A query walks the cells of one shared grid and then
 * puts each candidate to an exact test; the segment queries gather by the flat bounding box first
 * and keep the nearest entry. Areas and obstacles can be met in several cells, so a walk marks
 * them with a query stamp, which means that even const queries write to the bodies. The registries
 * hold plain pointers: whatever dies elsewhere must be taken out through its remove method first,
 * while expired areas, finished bodies and finished waves are deleted here.
 */
#include "navigation/impl/managerimpl.hpp"

#include "navigation/avoidancearea.hpp"
#include "navigation/avoidanceareabody.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/grid.hpp"
#include "navigation/gridcircle.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/regionwatcher.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/terrain.hpp"
#include "navigation/ballisticbody.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/impl/moveasiderequest.hpp"
#include "navigation/projectileowner.hpp"
#include "navigation/sweepwave.hpp"
#include "navigation/sweepwaveowner.hpp"

#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "simulation/manager.hpp"
#include "utility/attributemaskset.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/specialentities.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

// Takes over the terrain and the race relations, which the destructor deletes; the facade is only
// referred to. The terrain must exist already, as its extent sizes the grid.
NavManagerImpl::NavManagerImpl(NavManager* pFacade, NavTerrain* pTerrain, NavRaceRelations* pRaces, float cellSize,
                               bool networkGame)
    : pTerrain_(pTerrain),
      pHeightRegions_(std::make_unique<ctl_pvector<NavGridCircle>>()),
      pFacade_(pFacade),
      pRaceRelations_(pRaces)
{
    pHeightRegions_->reserve(4);
    mobileActors_.reserve(128);
    avoidanceAreas_.reserve(16);
    regionWatchers_.reserve(8);
    // Outside a network game pSync_ stays null, and that null is how other code, such as the
    // stream output below, tells the two apart.
    if (networkGame)
        pSync_ = std::make_unique<SyncState>();
    interiorAttribute_ = W4dManager::instance().attributeMaskSet().mask("interior");

    // The grid covers exactly the extent the terrain has now; it is not rebuilt here if the
    // terrain should change later.
    const MexAlignedBox2d box = pTerrain_->extent();
    const float width = box.xMax() - box.xMin();
    const float height = box.yMax() - box.yMin();
    pGrid_ = std::make_unique<NavSpaceGrid>(gridLevels(width, height, cellSize), box.xMin(), box.yMin(), width, height);

    // The terrain and the beacon graphs are handed this object only once the grid stands, so a
    // call back from them finds it.
    pTerrain_->space(this);
    pGroundGraph_ = std::make_unique<NavBeaconGraph>(this);
    pFlyingGraph_ = std::make_unique<NavBeaconGraph>(this);
    pMoveAsideRegistry_ = std::make_unique<NavMoveAsideRegistry>();
}

// Empties the registries before it frees what their members may still reach: areas, watchers and
// height regions unregister through this object as they die, so the lists and the grid must
// outlive them. Mobile actors and sights are not deleted here.
NavManagerImpl::~NavManagerImpl()
{
    // Each area leaves the list as its handle goes.
    while (!avoidanceAreas_.empty())
        delete avoidanceAreas_.back()->handle();
    // Each watcher leaves the vector as it goes.
    while (!regionWatchers_.empty())
        delete regionWatchers_.back();
    // Each region takes itself out of the vector as it goes.
    while (!pHeightRegions_->empty())
        delete pHeightRegions_->back();
    while (!ballisticBodies_.empty())
    {
        // The owner is read and the entry popped before the delete. A body that unregisters itself
        // while dying then finds nothing to remove, and the loop shrinks the list whether it does
        // so or not.
        NavProjectileOwner* pOwner = ballisticBodies_.front()->owner();
        ballisticBodies_.pop_front();
        delete pOwner;
    }
    while (!sweepWaves_.empty())
    {
        // Same order as for the ballistic bodies: read the owner, pop the entry, delete the owner.
        NavSweepWaveOwner* pOwner = sweepWaves_.front()->owner();
        sweepWaves_.pop_front();
        delete pOwner;
    }
    delete pTerrain_;
    pTerrain_ = nullptr;
    pGroundGraph_.reset();
    pFlyingGraph_.reset();
    pSync_.reset();
    // Only now may the vector go, since removeHeightRegion dereferences it and the regions deleted
    // above call that.
    pHeightRegions_.reset();
    delete pLogicCallbacks_;
    delete pRaceRelations_;
    pGrid_.reset();
}

// Counts how often the larger side must be halved to fit into cellSize, plus one. For 1000 by 600
// and a cell size of 100 the side goes 1000, 500, 250, 125, 62.5, which gives 5 levels if
// maxGridLevels allows as many. An extent no larger than one cell gives 1. The cap also ends the
// loop for a cellSize of zero, which halving would take very long to reach.
std::int32_t NavManagerImpl::gridLevels(float width, float height, float cellSize)
{
    float larger = height > width ? height : width;
    std::int32_t levels = 1;
    while (larger > cellSize && levels < maxGridLevels)
    {
        larger *= 0.5f;
        ++levels;
    }
    return levels;
}

// One frame of the navigation space. The order matters: cover is refreshed before routes are
// searched, events run before anything moves, routes are served before the actors that follow them
// step, and the move-aside registry comes last, when the requests raised by those steps are known.
void NavManagerImpl::update()
{
    // The flag gathers any number of changes since the last update into one refresh, done before
    // serveSearches reads the graph.
    if (groundBeaconsStale_)
    {
        pGroundGraph_->refreshCover();
        groundBeaconsStale_ = false;
    }
    // Read once, so that areas, bodies, waves and watchers all work with the same time within this
    // update.
    const double now = W4dManager::instance().time();
    SimManager::instance().executeDueEvents();
    expireAvoidanceAreas(now);
    stepBallisticBodies(now);
    stepSweepWaves(now);
    // Each graph gets the whole budget for itself; ground searches do not use up that of the
    // flying ones.
    pGroundGraph_->serveSearches(routeBudgetPerFrame);
    pFlyingGraph_->serveSearches(routeBudgetPerFrame);
    // In registration order; the count is read anew as a step may add or remove bodies.
    for (std::size_t i = 0; i < mobileActors_.size(); ++i)
        mobileActors_[i]->step();
    // This loop holds iterators, unlike the index loops around it, so dueCheck must not add or
    // remove a sight.
    for (NavImmobileSight* pSight : immobileBodies_)
        pSight->dueCheck();
    // Indexed with the size read anew, so a watcher added during the loop is still updated in the
    // same pass.
    for (std::size_t i = 0; i < regionWatchers_.size(); ++i)
        regionWatchers_[i]->update(now);
    if (pFogOfWar_)
        pFogOfWar_->update(*pFacade_);
    pMoveAsideRegistry_->update();
}

// Deletes the areas whose expiry lies strictly before now: one that expires at 10.0 still stands
// in an update at 10.0. Deleting the handle is enough, as the area unregisters itself through
// removeAvoidanceArea.
void NavManagerImpl::expireAvoidanceAreas(double now)
{
    if (avoidanceAreas_.empty())
        return;
    // Gathered first: each deletion takes its area out of the list.
    ctl_pvector<NavAvoidanceArea> expired;
    for (const NavAvoidanceAreaBody* pArea : avoidanceAreas_)
        if (pArea->expiryTime() < now)
            expired.push_back(pArea->handle());
    for (NavAvoidanceArea* pHandle : expired)
        delete pHandle;
}

// Appends the areas that overlap the circle and apply to this actor on its way to its current
// route target. What out already holds is kept, and the return value counts only the new entries.
std::size_t NavManagerImpl::avoidanceAreasNear(const MexPoint2d& point, float radius, const NavMobileActorImpl& actor,
                                               ctl_pvector<NavAvoidanceAreaBody>& out) const
{
    if (avoidanceAreas_.empty())
        return 0;
    const MexPoint3d target = actor.routeFollower().currentTarget();
    const MexPoint2d destination(target.x(), target.y());
    const MexCircle2d around(point, radius);
    const std::uint32_t stamp = nextQueryStamp();
    std::size_t count = 0;
    out.reserve(out.size() + 2);
    for (NavGridCircleIterator cells(*pGrid_, point.x(), point.y(), radius, false); !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->avoidanceAreas();
        if (!pList)
            continue;
        for (NavAvoidanceAreaBody* pArea : *pList)
        {
            if (pArea->queryStamp() == stamp)
                continue;
            // Stamped before the tests, so that an area which fails them is not tested again in
            // the next cell that lists it.
            pArea->queryStamp(stamp);
            if (pArea->applies(actor, destination) && pArea->overlapsCircle(around))
            {
                out.push_back(pArea);
                ++count;
            }
        }
    }
    return count;
}

// Sweeps the actor's disc straight to the point and finds the area it touches first. pArea is
// written only when the result is true. Of two areas with the same contact distance the one met
// first in the walk stays.
bool NavManagerImpl::firstAvoidanceAreaOnWay(const NavMobileActorImpl& actor, const MexPoint2d& point,
                                             NavAvoidanceAreaBody*& pArea) const
{
    const MexPoint2d from(actor.position().x(), actor.position().y());
    const float d = std::sqrt(from.sqrDistance(point));
    const float c = actor.clearance();
    // A point within the actor's own clearance counts as reached. This also keeps a zero distance
    // away from the direction worked out below.
    if (d <= c)
        return false;
    const NavSweptDisc sweep(from, MexVec2(from, point, d), d, c);
    // The box around the whole swept disc, not just around its centre line: from (0, 0) to (10, 4)
    // with a clearance of 1 it spans -1 to 11 and -1 to 5.
    const MexAlignedBox2d box(std::min(from.x(), point.x()) - c, std::min(from.y(), point.y()) - c,
                              std::max(from.x(), point.x()) + c, std::max(from.y(), point.y()) + c);
    const std::uint32_t stamp = nextQueryStamp();
    bool found = false;
    float nearest = 0.0f;
    for (NavGridCircleIterator cells(*pGrid_, box, false); !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->avoidanceAreas();
        if (!pList)
            continue;
        for (NavAvoidanceAreaBody* pCandidate : *pList)
        {
            if (pCandidate->queryStamp() == stamp)
                continue;
            pCandidate->queryStamp(stamp);
            float contact = 0.0f;
            if (pCandidate->applies(actor, point) && pCandidate->sweepContact(sweep, contact) &&
                (!found || contact < nearest))
            {
                found = true;
                nearest = contact;
                pArea = pCandidate;
            }
        }
    }
    return found;
}

void NavManagerImpl::addAvoidanceArea(NavAvoidanceAreaBody* pArea)
{
    avoidanceAreas_.push_back(pArea);
}

// Called by an area as it dies, also from within the loops of the destructor and
// expireAvoidanceAreas. A pointer that is not listed is ignored.
void NavManagerImpl::removeAvoidanceArea(NavAvoidanceAreaBody* pArea)
{
    const auto at = std::find(avoidanceAreas_.begin(), avoidanceAreas_.end(), pArea);
    if (at != avoidanceAreas_.end())
        avoidanceAreas_.erase(at);
}

void NavManagerImpl::addRegionWatcher(NavRegionWatcher* pWatcher)
{
    regionWatchers_.push_back(pWatcher);
}

// The destructor deletes the last watcher until none is left, so it relies on each watcher calling
// this as it dies.
void NavManagerImpl::removeRegionWatcher(NavRegionWatcher* pWatcher)
{
    const auto at = std::find(regionWatchers_.begin(), regionWatchers_.end(), pWatcher);
    if (at != regionWatchers_.end())
        regionWatchers_.erase(at);
}

// Registers the actor and raises the two maxima that widen the actor queries. An actor whose
// clearance exceeds them could be missed when its centre lies in a cell outside the walk.
void NavManagerImpl::addMobileActor(NavMobileActorImpl* pBody)
{
    mobileActors_.push_back(pBody);
    maxClearance_ = std::max(maxClearance_, pBody->clearance());
    maxInteractionClearance_ = std::max(maxInteractionClearance_, pBody->interactionClearance());
}

// The maxima stay as they are when a large actor leaves: later queries may then walk more cells
// than they need, but they still find the same actors. The order of the remaining actors, which is
// their stepping order, is kept.
void NavManagerImpl::removeMobileActor(NavMobileActorImpl* pBody)
{
    const auto at = std::find(mobileActors_.begin(), mobileActors_.end(), pBody);
    if (at != mobileActors_.end())
        mobileActors_.erase(at);
}

// Appends the actors whose disc touches the circle, leaving out those the filter matches, and
// returns how many were added. The walk reaches out by the largest clearance because an actor may
// touch the circle while its centre lies in a cell beyond it.
std::size_t NavManagerImpl::actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                           const NavRaceFilter* pExclude, ctl_pvector<NavMobileActor>& out) const
{
    // A filter that matches nothing is treated like no filter, which spares the chain test for
    // each actor.
    const bool useFilter = pExclude && !pExclude->matchesNothing();
    const float cx = circle.centre().x();
    const float cy = circle.centre().y();
    const float r = circle.radius();
    const float largest = useInteractionClearance ? maxInteractionClearance_ : maxClearance_;
    std::size_t count = 0;
    for (NavGridCircleIterator cells(*pGrid_, cx, cy, r + largest, false); !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->actors();
        if (!pList)
            continue;
        // The actors lie apart in memory: their loads are started together.
        for (const NavMobileActorImpl* pBody : *pList)
            __builtin_prefetch(pBody);
        for (NavMobileActorImpl* pBody : *pList)
        {
            NavMobileActor& actor = pBody->facade();
            if (useFilter && pExclude->matchesChain(actor))
                continue;
            const float c = useInteractionClearance ? pBody->interactionClearance() : pBody->clearance();
            const float dx = pBody->position().x() - cx;
            const float dy = pBody->position().y() - cy;
            // Compares squares to save the root, and touching counts: with r = 5 and c = 1 an
            // actor whose centre is 6 away gives 36 >= 36 and is taken.
            if ((r + c) * (r + c) >= dx * dx + dy * dy)
            {
                out.push_back(&actor);
                ++count;
            }
        }
    }
    return count;
}

// The box counterpart of actorsInCircle. Only the walk uses the grown box; overlapsBox is asked
// about the box the caller gave, so the growth brings in candidates but no extra results.
std::size_t NavManagerImpl::actorsInBox(const MexAlignedBox2d& box, bool useInteractionClearance,
                                        const NavRaceFilter* pExclude, ctl_pvector<NavMobileActor>& out) const
{
    const bool useFilter = pExclude && !pExclude->matchesNothing();
    const float grow = useInteractionClearance ? maxInteractionClearance_ : maxClearance_;
    const MexAlignedBox2d walked(box.xMin() - grow, box.yMin() - grow, box.xMax() + grow, box.yMax() + grow);
    std::size_t count = 0;
    for (NavGridCircleIterator cells(*pGrid_, walked, false); !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->actors();
        if (!pList)
            continue;
        for (NavMobileActorImpl* pBody : *pList)
        {
            NavMobileActor& actor = pBody->facade();
            if (useFilter && pExclude->matchesChain(actor))
                continue;
            if (pBody->overlapsBox(box))
            {
                out.push_back(&actor);
                ++count;
            }
        }
    }
    return count;
}

// Gathers the actors around the segment's flat box, then intersects each with the segment in space
// and keeps the smallest entry distance. pActor and distance are left alone when nothing is hit.
// The candidates are taken from the back, so of two equal entries the one gathered later wins.
bool NavManagerImpl::nearestActorOnSegment(const MexLine3d& segment, const NavRaceFilter* pExclude,
                                           NavMobileActorImpl*& pActor, float& distance) const
{
    const MexPoint3d& a = segment.end1();
    const MexPoint3d& b = segment.end2();
    ctl_pvector<NavMobileActor> candidates;
    candidates.reserve(128);
    actorsInBox(MexAlignedBox2d(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                                std::max(a.y(), b.y())),
                true, pExclude, candidates);
    bool found = false;
    float nearest = 0.0f;
    NavMobileActorImpl* pNearest = nullptr;
    for (std::size_t i = candidates.size(); i-- != 0;)
    {
        NavMobileActorImpl& body = candidates[i]->impl();
        float entry = 0.0f;
        float exit = 0.0f;
        if (body.intersectSegment(segment, entry, exit) && (!found || entry < nearest))
        {
            found = true;
            nearest = entry;
            pNearest = &body;
        }
    }
    if (found)
    {
        pActor = pNearest;
        distance = nearest;
    }
    return found;
}

// Appends the logic objects of actors and obstacles in the circle, actors first, and returns the
// number added. Obstacles are reported by entity: one with three obstacles in reach appears once.
std::size_t NavManagerImpl::objectsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                            const NavRaceFilter* pActorExclude,
                                            const NavObstacleFilter* pObstacleExclude,
                                            ctl_vector<NavLogicObject>& out) const
{
    const std::size_t before = out.size();
    // Lists kept from call to call for their storage; the queries below never come back in here.
    thread_local ctl_pvector<NavMobileActor> actors;
    // The lists keep their contents between calls as well as their storage, so they must be
    // cleared before the queries, which only append.
    thread_local ctl_pvector<NavObstacle> obstacles;
    thread_local ctl_pvector<const W4dEntity> reported;
    actors.clear();
    obstacles.clear();
    reported.clear();
    actorsInCircle(circle, useInteractionClearance, pActorExclude, actors);
    for (const NavMobileActor* pActor : actors)
        out.push_back(pActor->entity().clientData());

    obstaclesInCircle(circle, pObstacleExclude, obstacles);
    for (const NavObstacle* pObstacle : obstacles)
    {
        const W4dEntity* pEntity = pObstacle->body() ? pObstacle->body()->entity() : nullptr;
        // Obstacles without a body or entity have no logic object to report. The linear search
        // suits the short lists expected from one circle.
        if (!pEntity || std::find(reported.begin(), reported.end(), pEntity) != reported.end())
            continue;
        reported.push_back(pEntity);
        // Client data of 0 stands for no logic object and is left out.
        if (pEntity->clientData() != 0)
            out.push_back(pEntity->clientData());
    }
    return out.size() - before;
}

void NavManagerImpl::addHeightRegion(NavGridCircle* pRegion)
{
    pHeightRegions_->push_back(pRegion);
}

// Height regions call this as they die, so it must stay usable until the destructor has emptied
// the vector.
void NavManagerImpl::removeHeightRegion(NavGridCircle* pRegion)
{
    const auto at = std::find(pHeightRegions_->begin(), pHeightRegions_->end(), pRegion);
    if (at != pHeightRegions_->end())
        pHeightRegions_->erase(at);
}

// Tells whether something covers the point, by two queries over a tiny circle. An interior
// obstacle covers it when its top is at or above the point, so standing inside counts; an ordinary
// one must lie wholly above. With the point at z = 3, an ordinary obstacle from 4 to 6 covers it,
// one from 2 to 10 does not.
bool NavManagerImpl::isUnderCover(const MexPoint3d& point) const
{
    if (wholeLevelInterior_)
        return true;
    const MexCircle2d here(MexPoint2d(point.x(), point.y()), 0.01f);
    ctl_pvector<NavObstacle> found;
    // Switches the obstacle queries to the interior layer. The flag belongs to the whole object,
    // so it must be cleared right after this one query; left set, every later query would see
    // interior obstacles only.
    interiorPass_ = true;
    obstaclesInCircle(here, nullptr, found);
    interiorPass_ = false;
    for (const NavObstacle* pObstacle : found)
        if (pObstacle->body()->top() >= point.z())
            return true;
    // Emptied because the queries append: interior obstacles left from the first pass would
    // otherwise be judged by their bottom as well.
    found.clear();
    // Overhangs: ordinary obstacles high enough for the tallest actor to pass under.
    const NavLowObstacleFilter low(0.5f * clearanceTable_.tallestActor(), false);
    obstaclesInCircle(here, &low, found);
    for (const NavObstacle* pObstacle : found)
        if (pObstacle->body()->bottom() >= point.z())
            return true;
    return false;
}

namespace
{
// Each enabled obstacle of the pass's layer under the walk, once, that the filter does not
// match and that meets the shape, is given to take.
template <typename Meets, typename Take>
void walkObstacles(NavGridCircleIterator cells, std::uint32_t stamp, bool interiorPass,
                   const NavObstacleFilter* pExclude, Meets meets, Take take)
{
    const bool useFilter = pExclude && !pExclude->matchesNothing();
    for (; !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->obstacles();
        if (!pList)
            continue;
        for (NavObstacleBody* pBody : *pList)
        {
            if (pBody->queryStamp() == stamp)
                continue;
            // Marked before any test, so a rejected body is not looked at again either. The stamp
            // lives on the body, so meets and take must not start another obstacle query: it would
            // overwrite the stamp, and a body listed in a further cell could be taken twice.
            pBody->queryStamp(stamp);
            NavObstacle* pHandle = pBody->handle();
            // Interior obstacles and ordinary ones never mix in one walk; interiorPass picks the
            // layer.
            if (!pHandle || !pBody->enabled() || pBody->interior() != interiorPass)
                continue;
            if (useFilter && pExclude->matchesChain(*pHandle))
                continue;
            if (meets(*pBody))
                take(pBody);
        }
    }
}
} // namespace

// Appends the handles of the obstacles that overlap the circle. The layer is the one interiorPass_
// selects at the time of the call, normally the ordinary one.
void NavManagerImpl::obstaclesInCircle(const MexCircle2d& circle, const NavObstacleFilter* pExclude,
                                       ctl_pvector<NavObstacle>& out) const
{
    walkObstacles(
        NavGridCircleIterator(*pGrid_, circle.centre().x(), circle.centre().y(), circle.radius(), false),
        nextQueryStamp(), interiorPass_, pExclude,
        [&circle](const NavObstacleBody& body) { return body.overlapsCircle(circle); },
        [&out](NavObstacleBody* pBody) { out.push_back(pBody->handle()); });
}

// Like obstaclesInCircle, but gives the bodies rather than their handles, which is what the
// segment tests need, and returns the number appended.
std::size_t NavManagerImpl::obstaclesInBox(const MexAlignedBox2d& box, const NavObstacleFilter* pExclude,
                                           ctl_pvector<NavObstacleBody>& out) const
{
    std::size_t count = 0;
    walkObstacles(
        NavGridCircleIterator(*pGrid_, box, true), nextQueryStamp(), interiorPass_, pExclude,
        [&box](const NavObstacleBody& body) { return body.overlapsBox(box); },
        [&out, &count](NavObstacleBody* pBody) {
            out.push_back(pBody);
            ++count;
        });
    return count;
}

namespace
{
// Picks the body the segment enters first. The outputs are written only on a hit, and of equal
// entries the candidate nearest the front of the list loses to the later one, as the walk runs
// backwards and replaces only on a smaller distance.
bool nearestOnSegment(const ctl_pvector<NavObstacleBody>& candidates, const MexLine3d& segment,
                      std::uint32_t exclude1, std::uint32_t exclude2, bool excludeObjects,
                      NavObstacleBody*& pObstacle, float& distance)
{
    bool found = false;
    float nearest = 0.0f;
    NavObstacleBody* pNearest = nullptr;
    for (std::size_t i = candidates.size(); i-- != 0;)
    {
        NavObstacleBody* pBody = candidates[i];
        // Exclusion goes by the entity's client data, so all obstacles of an excluded object are
        // skipped together. A body without an entity cannot be excluded.
        if (excludeObjects && pBody->entity())
        {
            const std::uint32_t object = pBody->entity()->clientData();
            if (object == exclude1 || object == exclude2)
                continue;
        }
        float entry = 0.0f;
        float leave = 0.0f;
        if (pBody->hitBySegment(segment, entry, leave) && (!found || entry < nearest))
        {
            found = true;
            nearest = entry;
            pNearest = pBody;
        }
    }
    if (found)
    {
        pObstacle = pNearest;
        distance = nearest;
    }
    return found;
}

// Sorts the coordinates, since a segment may run either way: (5, 1) to (2, 4) gives 2 to 5 by 1 to
// 4. Height is dropped here and left to hitBySegment.
MexAlignedBox2d boxOf(const MexPoint3d& a, const MexPoint3d& b)
{
    return MexAlignedBox2d(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                           std::max(a.y(), b.y()));
}
} // namespace

// For sight or shot tests between two objects that must not block themselves: every obstacle is
// gathered, then those of the two given objects are passed over.
bool NavManagerImpl::nearestObstacleOnSegment(const MexPoint3d& from, const MexPoint3d& to, std::uint32_t exclude1,
                                              std::uint32_t exclude2, NavObstacleBody*& pObstacle,
                                              float& distance) const
{
    ctl_pvector<NavObstacleBody> candidates;
    candidates.reserve(128);
    obstaclesInBox(boxOf(from, to), nullptr, candidates);
    return nearestOnSegment(candidates, MexLine3d(from, to), exclude1, exclude2, true, pObstacle, distance);
}

bool NavManagerImpl::nearestObstacleOnSegment(const MexLine3d& segment, const NavObstacleFilter* pExclude,
                                              NavObstacleBody*& pObstacle, float& distance) const
{
    ctl_pvector<NavObstacleBody> candidates;
    candidates.reserve(128);
    obstaclesInBox(boxOf(segment.end1(), segment.end2()), pExclude, candidates);
    // The exclusion is switched off rather than fed with zeros, because 0 would match entities
    // that have no client data and drop their obstacles. The filter has already done its work in
    // obstaclesInBox.
    return nearestOnSegment(candidates, segment, 0, 0, false, pObstacle, distance);
}

// Takes ownership of the callbacks and deletes the previous ones; null just removes them. Setting
// the same object again must return early, or it would be deleted and kept.
void NavManagerImpl::setLogicCallbacks(NavLogicCallbacks* pCallbacks)
{
    if (pCallbacks == pLogicCallbacks_)
        return;
    delete pLogicCallbacks_;
    pLogicCallbacks_ = pCallbacks;
}

MexAlignedBox2d NavManagerImpl::terrainBounds() const
{
    return pTerrain_->extent();
}

// Builds a line one unit above the terrain height at both ends. The height is sampled only there,
// so the line does not follow the ground between them. Returns null when the start lies in no
// domain; an end outside all domains is accepted.
W4dCustom* NavManagerImpl::makeLineDisplay(const MexPoint2d& from, const MexPoint2d& to, const RenColour& colour) const
{
    MexPoint3d start(from.x(), from.y(), pTerrain_->height(from.x(), from.y()) + 1.0f);
    MexPoint3d end(to.x(), to.y(), pTerrain_->height(to.x(), to.y()) + 1.0f);
    W4dDomain* pDomain = pTerrain_->domainAt(start);
    if (!pDomain)
        return nullptr;
    // Looked up before the points are turned into the domain's frame below, as domainAt needs
    // world coordinates.
    W4dDomain* pEndDomain = pTerrain_->domainAt(end);

    auto* pLine = new W4dCustom(pDomain, MexTransform3d(), true, 10000.0f);
    const MexTransform3d& frame = pDomain->globalTransform();
    frame.transformInverse(start);
    frame.transformInverse(end);
    pLine->mesh(0).addLine(start, end, RenMaterial(colour));
    // The line belongs to the start's domain; if it ends in another, that one has to know of it
    // too.
    if (pEndDomain && pEndDomain != pDomain)
        pLine->intersects(pEndDomain, true);
    return pLine;
}

std::uint32_t NavManagerImpl::advanceSerial(std::uint32_t& counter)
{
    ++counter;
    return counter == 0 ? 1u : counter;
}

// Updates each body and deletes the owner of those that have finished.
void NavManagerImpl::stepBallisticBodies(double now)
{
    for (auto body = ballisticBodies_.begin(); body != ballisticBodies_.end();)
    {
        NavBallisticBody* pBody = *body;
        pBody->update(now);
        if (pBody->finished())
        {
            // Erased before the owner is deleted: the iterator already stands on the next body,
            // and a removeBallisticBody call from the dying one finds no entry that could
            // invalidate it.
            body = ballisticBodies_.erase(body);
            delete pBody->owner();
        }
        else
            ++body;
    }
}

void NavManagerImpl::stepSweepWaves(double now)
{
    for (auto wave = sweepWaves_.begin(); wave != sweepWaves_.end();)
    {
        NavSweepWave* pWave = *wave;
        // A wave may have finished between two updates; it is then not updated again, only
        // removed. The second test catches a wave that finishes in this very update, so it does
        // not linger until the next.
        if (!pWave->finished())
            pWave->update(now);
        if (pWave->finished())
        {
            wave = sweepWaves_.erase(wave);
            delete pWave->owner();
        }
        else
            ++wave;
    }
}

void NavManagerImpl::addBallisticBody(NavBallisticBody* pBody)
{
    ballisticBodies_.push_back(pBody);
}

// Removing a body that is no longer listed does nothing, which the destructor and
// stepBallisticBodies count on.
void NavManagerImpl::removeBallisticBody(NavBallisticBody* pBody)
{
    ballisticBodies_.remove(pBody);
}

void NavManagerImpl::addSweepWave(NavSweepWave* pWave)
{
    sweepWaves_.push_back(pWave);
}

void NavManagerImpl::removeSweepWave(NavSweepWave* pWave)
{
    sweepWaves_.remove(pWave);
}

void NavManagerImpl::addImmobileBody(NavImmobileSight* pSight)
{
    // Storage is set aside with the first sight, so a space without any allocates none.
    if (immobileBodies_.capacity() == 0)
        immobileBodies_.reserve(64);
    immobileBodies_.push_back(pSight);
}

void NavManagerImpl::removeImmobileBody(NavImmobileSight* pSight)
{
    const auto at = std::find(immobileBodies_.begin(), immobileBodies_.end(), pSight);
    if (at != immobileBodies_.end())
        immobileBodies_.erase(at);
}

// Appends the sights whose entity now stands within radius of the point, the rim included, and
// returns their number. Height plays no part.
std::size_t NavManagerImpl::sightTargetsInCircle(const MexPoint2d& point, float radius,
                                                 ctl_pvector<NavImmobileSight>& out) const
{
    // Each sight is filed in one cell: no stamp is needed.
    std::size_t count = 0;
    const float reach = radius * radius;
    for (NavGridCircleIterator cells(*pGrid_, point.x(), point.y(), radius, false); !cells.done(); cells.next())
    {
        const auto* pList = cells.cell()->sightTargets();
        if (!pList)
            continue;
        for (NavImmobileSight* pSight : *pList)
        {
            const MexPoint3d at = pSight->entity().globalTransform().position();
            const float dx = at.x() - point.x();
            const float dy = at.y() - point.y();
            if (dx * dx + dy * dy <= reach)
            {
                out.push_back(pSight);
                ++count;
            }
        }
    }
    return count;
}

// Writes the settings and the sizes of the registries as readable text for diagnosis.
std::ostream& operator<<(std::ostream& out, const NavManagerImpl& space)
{
    out << "NavManagerImpl start\n"
        << "  lookahead " << space.lookaheadTime() << " circle threshold " << space.circleObstacleThreshold()
        << " barrier threshold " << space.barrierObstacleThreshold() << " group separation "
        << space.groupSeparationThreshold() << "\n"
        << "  move out of way " << space.moveOutOfWayThreshold() << " wait " << space.moveOutOfWayWaitTime()
        << " escape factor " << space.rangeChaseEscapeFactor() << " evade cosine " << space.maxMajorEvadeCosine()
        << " local intersects " << space.maxLocalIntersectsPerIteration() << "\n"
        << "  line of sight " << space.onScreenLosInterval() << " / " << space.offScreenLosInterval()
        << " fluids 0x" << std::hex << space.fluidAttributes() << " interior 0x" << space.interiorAttribute()
        << std::dec << (space.wholeLevelInterior() ? " whole level interior" : "") << "\n"
        << "  " << space.clearanceTable() << "\n"
        << "  height regions " << space.heightRegions().size() << " projectiles " << space.ballisticBodies().size()
        << " sweep waves " << space.sweepWaves().size() << (space.sync() ? " network game" : "") << "\n"
        << "  " << space.grid() << "NavManagerImpl end";
    return out;
}

// Works the value out on first use; a negative value means not yet known. The clearance table must
// be filled by then, since later changes to it are not seen while the stored value stands.
float NavManagerImpl::followerReachClearance()
{
    if (followerReachClearance_ < 0.0f)
        followerReachClearance_ = clearanceTable_.largestClearance();
    return followerReachClearance_;
}
