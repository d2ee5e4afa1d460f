/*
 * Looks for the nearest free spot around a point by pushing probes outwards along a fan of rays.
 * Bodies touching the centre give the rays their starting distances; the nearest probe is then
 * tested again and again, and moves out past whatever new bodies it meets until it meets none. The
 * fan grows from 4 to 8 to 16 rays as the earlier ones run out. Marks written on the bodies keep a
 * ray from collecting the same ones at successive probes. A separate path, findStepAside, tries a
 * fixed list of moves that take one actor out of another's way.
 */
#include "navigation/freepositionsearch.hpp"

#include "navigation/avoidanceareabody.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/spacebody.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/circle2d.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kAxisTolerance = 0.0001f;
constexpr float kPi = std::numbers::pi_v<float>;

// Rotates counterclockwise by an angle in radians and keeps the length.
MexVec2 turned(const MexVec2& v, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return MexVec2(c * v.x() - s * v.y(), s * v.x() + c * v.y());
}

MexPoint2d along(const MexPoint2d& from, const MexVec2& direction, float distance)
{
    return MexPoint2d(from.x() + direction.x() * distance, from.y() + direction.y() * distance);
}
} // namespace

NavFreePositionSearch::NavFreePositionSearch(NavManagerImpl& space, const MexPoint2d& centre, float radius,
                                             const RaceFilter& actorFilter, const ObstacleFilter& obstacleFilter,
                                             bool ignoreActors)
    : centre_(centre),
      radius_(radius),
      probeRadius_(radius + space.hullMargin()),
      pSpace_(&space),
      actorFilter_(actorFilter),
      obstacleFilter_(obstacleFilter),
      ignoreActors_(ignoreActors)
{
    rays_.reserve(4);
}

NavFreePositionSearch::~NavFreePositionSearch() = default;

void NavFreePositionSearch::setMaxDistance(float distance)
{
    maxDistance_ = distance;
    useMaxDistance_ = true;
}

void NavFreePositionSearch::setPreferredDirection(const MexVec2& direction)
{
    preferredDirection_ = direction;
    usePreferredDirection_ = true;
}

// Appends the bodies touching the probe that do not carry this mark, marks them, and returns how
// many were added. Zero therefore means nothing new at this point, not that out is empty.
std::size_t NavFreePositionSearch::gather(const MexPoint2d& point, std::uint32_t mark,
                                          ctl_pvector<NavSpaceBody>& out) const
{
    const MexCircle2d probe(point, probeRadius_);
    const std::size_t before = out.size();

    NavMarkedObstacleFilter marked(mark);
    if (obstacleFilter_.isSet())
        marked.setNext(obstacleFilter_);
    ctl_pvector<NavObstacle> obstacles;
    pSpace_->obstaclesInCircle(probe, &marked, obstacles);
    for (NavObstacle* pObstacle : obstacles)
        out.push_back(pObstacle->body());

    // An area can be listed in several grid cells. The stamp, fresh for this call, lets it be
    // tested once, whether or not it turns out to overlap.
    const std::uint32_t stamp = pSpace_->nextQueryStamp();
    for (NavGridCircleIterator cells(pSpace_->grid(), point.x(), point.y(), probeRadius_, false); !cells.done();
         cells.next())
    {
        const auto* pAreas = cells.cell()->avoidanceAreas();
        if (!pAreas)
            continue;
        for (NavAvoidanceAreaBody* pArea : *pAreas)
        {
            if (pArea->queryStamp() == stamp)
                continue;
            pArea->queryStamp(stamp);
            if (pArea->searchMark() != mark && pArea->overlapsCircle(probe))
                out.push_back(pArea);
        }
    }

    if (!ignoreActors_)
    {
        NavStampFilter marks(mark);
        if (actorFilter_.isSet())
            marks.setNext(actorFilter_);
        ctl_pvector<NavMobileActor> actors;
        pSpace_->actorsInCircle(probe, true, &marks, actors);
        for (NavMobileActor* pActor : actors)
            out.push_back(&pActor->impl());
    }

    // Starts at the old size, since the entries before it came from earlier calls. A body holds
    // one mark at a time, so marking it for this ray replaces another ray's mark.
    for (std::size_t i = before; i < out.size(); ++i)
        out[i]->searchMark(mark);
    return out.size() - before;
}

bool NavFreePositionSearch::find(MexPoint2d& out)
{
    found_.clear();
    found_.reserve(64);
    rays_.clear();
    if (gather(centre_, pSpace_->nextSearchSerial(), found_) == 0)
    {
        out = centre_;
        return true;
    }

    startInside_.clear();
    const MexCircle2d atCentre(centre_, 0.01f);
    // Runs parallel to found_, and so to the first entries of a ray's bodies. The flag is 0 only
    // for a large body that touches the probe without covering the centre, and only when large
    // obstacles are to be kept off.
    for (const NavSpaceBody* pBody : found_)
        startInside_.push_back(keepOffLargeObstacles_ && pBody->isLarge() && !pBody->overlapsCircle(atCentre) ? 0 : 1);

    MexVec2 first(1.0f, 0.0f);
    if (usePreferredDirection_)
        first = preferredDirection_;
    else
    {
        float x = 0.0f;
        float y = 0.0f;
        // The sum of the away directions points out of the crowd. If they cancel out, the first
        // ray stays at (1, 0).
        for (const NavSpaceBody* pBody : found_)
        {
            MexVec2 away;
            pBody->awayDirection(centre_, away);
            x += away.x();
            y += away.y();
        }
        const float length = std::sqrt(x * x + y * y);
        if (length > 0.0f)
            first.set(x / length, y / length);
    }
    addRays(first, 4, 0.5f * kPi);

    for (;;)
    {
        NavFreePositionRay* pBest = nullptr;
        // Taking the shortest ray first makes the spot found the nearest one among the rays in
        // use. A ray that is done or has reached its limit is passed over.
        for (NavFreePositionRay& ray : rays_)
            if (!ray.done && ray.distance < ray.limit && (!pBest || ray.distance < pBest->distance))
                pBest = &ray;
        if (pBest)
        {
            const MexPoint2d probe = along(centre_, pBest->direction, pBest->distance);
            // The spot is also taken when new bodies turn up but none of them gives an exit
            // distance. Otherwise the ray has moved or is done, and the choice starts again.
            if (gather(probe, pBest->mark, pBest->bodies) == 0 || !advance(*pBest))
            {
                out = probe;
                return true;
            }
            continue;
        }
        const MexVec2 base = rays_.front().direction;
        // A new fan is added only once no ray is left to try. The second lies at 45 degrees
        // between the first four, and the third at 22.5 degrees between those eight.
        if (rays_.size() == 4)
            addRays(turned(base, 0.25f * kPi), 4, 0.5f * kPi);
        else if (rays_.size() == 8)
            addRays(turned(base, 0.125f * kPi), 8, 0.25f * kPi);
        else
            return false;
    }
}

void NavFreePositionSearch::addRays(const MexVec2& base, std::size_t count, float step)
{
    rays_.reserve(rays_.size() + count);
    for (std::size_t i = 0; i < count; ++i)
    {
        NavFreePositionRay ray;
        ray.direction = turned(base, static_cast<float>(i) * step);
        ray.mark = pSpace_->nextSearchSerial();
        ray.bodies.reserve(64);
        // Starting from the bodies at the centre, the advance below puts the new ray beyond them
        // before its first probe.
        ray.bodies = found_;
        ray.limit = limitFor(ray.direction);
        rays_.push_back(std::move(ray));
        advance(rays_.back());
    }
}

// Moves the ray past the bodies added since the last call. Distances are measured from the centre,
// not from the present probe, so the largest one clears them all: exits at 3 and 5 put the probe
// at 5.
bool NavFreePositionSearch::advance(NavFreePositionRay& ray) const
{
    bool answered = false;
    float largest = 0.0f;
    for (std::size_t i = ray.nextIndex; i < ray.bodies.size(); ++i)
    {
        const NavSpaceBody* pBody = ray.bodies[i];
        float candidate = 0.0f;
        if (!pBody->exitDistance(centre_, probeRadius_, ray.direction, candidate))
            continue;
        const bool startedInside = i < startInside_.size() && startInside_[i] != 0;
        if (keepOffLargeObstacles_ && pBody->isLarge() && !startedInside)
        {
            NavSegment way{centre_, along(centre_, ray.direction, candidate)};
            if (pBody->crossesSegment(way))
            {
                // Returns true although the ray did not move: false would make find accept the
                // present probe as free.
                ray.done = true;
                return true;
            }
        }
        if (!answered || candidate > largest)
            largest = candidate;
        answered = true;
    }
    ray.nextIndex = ray.bodies.size();
    // The probe only ever moves outwards.
    if (answered)
        ray.distance = std::max(ray.distance, largest);
    return answered;
}

float NavFreePositionSearch::limitFor(const MexVec2& direction) const
{
    const MexAlignedBox2d extent = pSpace_->terrainBounds();
    float limit = (extent.yMax() - extent.yMin()) + (extent.xMax() - extent.xMin());
    // Distance at which the circle reaches the terrain edge. With the edge at 100, the centre at
    // 90, radius 2 and a component of 0.5, it is (100 - 90 - 2) / 0.5 = 16.
    const auto edge = [this](float component, float low, float high, float at) {
        return component > 0.0f ? (high - at - radius_) / component : (low - at + radius_) / component;
    };
    // A component near 0 would make the division blow up, and that edge hardly matters to such a
    // ray.
    if (std::fabs(direction.x()) > kAxisTolerance)
        limit = std::min(limit, edge(direction.x(), extent.xMin(), extent.xMax(), centre_.x()));
    if (std::fabs(direction.y()) > kAxisTolerance)
        limit = std::min(limit, edge(direction.y(), extent.yMin(), extent.yMax(), centre_.y()));
    if (useMaxDistance_)
        limit = std::min(limit, maxDistance_);
    return limit;
}

// Works in the passer's frame: d is its direction, which must have length 1, and n the normal on
// the stepper's side. False means either that the stepper is already clear of the passer's line or
// that no move is free. In the second case out has been overwritten, so use it only on true.
bool NavFreePositionSearch::findStepAside(const NavMobileActorImpl& stepper, const NavMobileActorImpl& passer,
                                          const MexPoint2d& passerPosition, const MexVec2& passerDirection,
                                          MexPoint2d& out) const
{
    const float R = stepper.clearance() + passer.interactionClearance();
    const MexPoint2d at(stepper.position().x(), stepper.position().y());
    const MexVec2& d = passerDirection;
    MexVec2 n(d.y(), -d.x());
    float s = (at.x() - passerPosition.x()) * n.x() + (at.y() - passerPosition.y()) * n.y();
    if (s < 0.0f)
    {
        n.set(-n.x(), -n.y());
        s = -s;
    }
    if (s >= R)
        return false;

    // D takes the stepper clear on its own side, E across the line to the other. With R 3, s 1 and
    // clearance 0.5, D is 2 and E is 4, which ends 3 from the line either way.
    const float D = std::max(R - s, 2.0f * stepper.clearance());
    const float E = D + 2.0f * s;
    const float root2 = std::sqrt(2.0f);
    const auto unit = [root2](float x, float y) { return MexVec2(x / root2, y / root2); };
    struct Move
    {
        MexVec2 direction;
        float length;
    };
    // Order is preference: the stepper's own side first, then the far side, and straight ahead of
    // the passer last. Diagonals are longer by the root of 2, so their sideways part is still D or
    // E.
    const Move moves[] = {
        {n, D},
        {unit(n.x() + d.x(), n.y() + d.y()), root2 * D},
        {unit(n.x() - d.x(), n.y() - d.y()), root2 * D},
        {MexVec2(-n.x(), -n.y()), E},
        {unit(d.x() - n.x(), d.y() - n.y()), root2 * E},
        {unit(-n.x() - d.x(), -n.y() - d.y()), root2 * E},
        {d, E},
    };

    // What the stepper might meet on any of its moves.
    ctl_pvector<NavSpaceBody> bodies;
    ctl_pvector<NavMobileActorImpl> moving;
    // Gathered once for all the moves, so the radius has to cover the longest of them, root2 * E.
    stepper.neighbourhood(root2 * E + R + pSpace_->maxInteractionClearance(), false, bodies, moving);
    for (NavMobileActorImpl* pActor : moving)
        bodies.push_back(pActor);
    const MexCircle2d reach(at, root2 * E + R);
    for (NavAvoidanceAreaBody* pArea : pSpace_->avoidanceAreas())
        if (pArea->overlapsCircle(reach))
            bodies.push_back(pArea);

    bool free = false;
    for (const Move& move : moves)
    {
        free = stepIsFree(at, move.direction, move.length, R, bodies, out);
        if (free)
            break;
    }
    return free;
}

namespace
{
// An actor stands within reach of the point when its centre does; anything else when its
// footprint does.
bool withinReach(const NavSpaceBody& body, const MexPoint2d& point, float reach)
{
    NavMobileActorImpl* pActor = nullptr;
    if (body.asMobileActor(pActor))
    {
        const MexPoint2d centre(pActor->position().x(), pActor->position().y());
        return centre.sqrDistance(point) < reach * reach;
    }
    return body.overlapsCircle(MexCircle2d(point, reach));
}
} // namespace

// Tries the plain step first. If something is near, it makes one longer attempt, just past the
// furthest exit among those near bodies.
bool NavFreePositionSearch::stepIsFree(const MexPoint2d& from, const MexVec2& direction, float length, float reach,
                                       const ctl_pvector<NavSpaceBody>& bodies, MexPoint2d& out) const
{
    out = along(from, direction, length);
    ctl_pvector<NavSpaceBody> near;
    for (NavSpaceBody* pBody : bodies)
        if (withinReach(*pBody, out, reach))
            near.push_back(pBody);
    if (near.empty())
        return true;

    bool answered = false;
    float largest = 0.0f;
    for (const NavSpaceBody* pBody : near)
    {
        float distance = 0.0f;
        if (!pBody->exitDistance(from, reach + pSpace_->hullMargin(), direction, distance))
            continue;
        // A large body in the way rules the move out; it is not stepped past.
        if (pBody->isLarge())
            return false;
        if (!answered || distance > largest)
            largest = distance;
        answered = true;
    }
    if (answered)
        out = along(from, direction, largest);
    // The longer step may have run into other bodies, so the whole list is checked again. If no
    // near body gave an exit, out has not moved and this check fails.
    for (const NavSpaceBody* pBody : bodies)
        if (withinReach(*pBody, out, reach))
            return false;
    return true;
}
