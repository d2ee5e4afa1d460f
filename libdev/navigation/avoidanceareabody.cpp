/*
 * Keeps a round area filed in its navigation space and answers geometric queries about it.
 * Construction enters the body in the space's list and the grid cells, then builds an outline
 * around the disc once; the destructor undoes the filing. applies decides whether the area matters
 * to an actor and its destination, while detourVertex picks the corner to steer by from the stored
 * outline. The contact, tangent and exit queries work from centre and radius instead.
 */
#include "navigation/avoidanceareabody.hpp"

#include "navigation/clearancegeometry.hpp"
#include "navigation/clearancetable.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/terrain.hpp"

#include "maths/circle2d.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

NavAvoidanceAreaBody::NavAvoidanceAreaBody(NavManagerImpl* pSpace, NavAvoidanceArea* pHandle,
                                           const MexPoint2d& centre, float radius, float height, float weight)
    : NavSpaceBody(pSpace),
      centre_(centre),
      radius_(radius),
      height_(height),
      groundHeight_(pSpace->terrain().height(centre.x(), centre.y())),
      weight_(weight),
      pHandle_(pHandle)
{
    pSpace->addAvoidanceArea(this);
    for (NavGridCircleIterator cells(pSpace->grid(), box(), false); !cells.done(); cells.next())
        cells.cell()->addAvoidanceArea(this);

    // Built for the largest clearance in the table, so one ring serves actors up to that size. The
    // space gets the same clearance for its least detour distance, which detourVertex reads.
    const float clearance = pSpace->clearanceTable().largestClearance();
    outline_.clear();
    appendOutline(clearance, 1.5f * clearance, outline_);
    pSpace->minDetourDistance(clearance);
}

NavAvoidanceAreaBody::~NavAvoidanceAreaBody()
{
    if (registered_)
    {
        space()->removeAvoidanceArea(this);
        // Centre and radius must not change after construction: this walk has to visit the same
        // cells, or the grid would keep pointers to a deleted body.
        for (NavGridCircleIterator cells(space()->grid(), box(), false); !cells.done(); cells.next())
            cells.cell()->removeAvoidanceArea(this);
        registered_ = false;
    }
    exemption_.reset();
}

MexAlignedBox2d NavAvoidanceAreaBody::box() const
{
    return MexAlignedBox2d(centre_.x() - radius_, centre_.y() - radius_, centre_.x() + radius_,
                           centre_.y() + radius_);
}

bool NavAvoidanceAreaBody::sweepContact(const NavSweptDisc& sweep, float& distance) const
{
    return sweepDiscAgainstDisc(sweep.origin, sweep.direction, sweep.length, sweep.radius, centre_, radius_, distance);
}

float NavAvoidanceAreaBody::tangents(const MexPoint2d& position, float clearance, MexVec2& direction1,
                                     float& length1, MexVec2& direction2, float& length2) const
{
    // The tangents are taken to a disc widened by the hull margin, which then comes off the depth.
    // With a margin of 0.2, a depth of 0.5 returns 0.3 and one of 0.15 returns 0.
    const float margin = space()->hullMargin();
    const float depth =
        tangentsToDisc(position, radius_ + clearance + margin, centre_, direction1, length1, direction2, length2);
    return std::max(0.0f, depth - margin);
}

void NavAvoidanceAreaBody::awayDirection(const MexPoint2d& point, MexVec2& direction) const
{
    const float dx = point.x() - centre_.x();
    const float dy = point.y() - centre_.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    // At the exact centre the length is zero, so the x axis stands in and nothing is divided by
    // zero.
    direction = length > 0.0f ? MexVec2(dx / length, dy / length) : MexVec2(1.0f, 0.0f);
}

bool NavAvoidanceAreaBody::exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                                        float& distance) const
{
    return exitDistanceFromDisc(point, radius, direction, centre_, radius_, distance);
}

void NavAvoidanceAreaBody::appendOutline(float clearance, float /*margin*/, ctl_vector<MexPoint2d>& hull) const
{
    // The sides of a regular octagon lie nearer its centre than the corners by the factor
    // cos(pi/8), about 0.924, so the corners are pushed out until the sides clear the disc too.
    // Radius 4 and clearance 1 give 5 / 0.924 - 4 + 0.001, about 1.413.
    const float outer = (clearance + radius_) / std::cos(std::numbers::pi_v<float> / 8.0f) - radius_ + 0.001f;
    circleOutline(centre_, radius_, clearance, outer, hull);
}

bool NavAvoidanceAreaBody::overlapsBox(const MexAlignedBox2d& other) const { return box().intersects(other, true); }

bool NavAvoidanceAreaBody::overlapsCircle(const MexCircle2d& circle) const
{
    const float reach = circle.radius() + radius_;
    return circle.centre().sqrDistance(centre_) <= reach * reach;
}

void NavAvoidanceAreaBody::print(std::ostream& out) const
{
    out << " Avoidance area at " << centre_ << " radius " << radius_ << std::endl;
}

bool NavAvoidanceAreaBody::applies(const NavMobileActorImpl& actor, const MexPoint2d& destination) const
{
    if (exemption_.isSet() && exemption_->matchesChain(actor.facade()))
        return false;
    if (overlapsCircle(MexCircle2d(destination, actor.clearance())))
        return false;
    const NavBodyState& state = actor.state();
    // The altitude is compared with height_, not with top(); at exactly that height the area still
    // applies.
    return !(state.motionMode == NavMotionMode::HIGH_FLIGHT && height_ < state.altitude);
}

MexPoint2d NavAvoidanceAreaBody::detourVertex(const NavMobileActorImpl& actor, const MexPoint2d& target,
                                              const MexPoint2d*& pNext) const
{
    pNext = nullptr;
    const std::size_t count = outline_.size();
    if (count == 0)
        return target;
    const MexPoint2d p(actor.position().x(), actor.position().y());
    // The normal (nx, ny) is perpendicular to the line through centre and target, and is flipped
    // if needed to point to the actor's side. With the centre at (0, 0), target (10, 0) and actor
    // (-10, -1) it is (0, -10); the product is 10, so the outline is walked by rising index.
    float nx = target.y() - centre_.y();
    float ny = centre_.x() - target.x();
    bool firstSide = true;
    if ((p.x() - centre_.x()) * nx + (p.y() - centre_.y()) * ny < 0.0f)
    {
        nx = -nx;
        ny = -ny;
        firstSide = false;
    }
    const auto forward = [count, firstSide](std::size_t i) { return firstSide ? (i + 1) % count : (i + count - 1) % count; };
    const auto backward = [count, firstSide](std::size_t i) { return firstSide ? (i + count - 1) % count : (i + 1) % count; };
    const auto positive = [this, nx, ny](std::size_t i) {
        const MexPoint2d& v = outline_[i];
        return (v.x() - centre_.x()) * nx + (v.y() - centre_.y()) * ny >= 0.0f;
    };

    // The first vertex, in walking order, of the run of vertices on the actor's side.
    std::size_t start = 0;
    // Limits the search to one lap in case all vertices, or none, lie on the actor's side. With
    // none, the walk below does not run and target is returned.
    std::size_t steps = 0;
    if (positive(0))
        while (steps++ < count && positive(backward(start)))
            start = backward(start);
    else
        while (steps++ < count && !positive(start))
            start = forward(start);

    const float least = space()->minDetourDistance() * space()->minDetourDistance();
    bool seen = false;
    bool chosen = false;
    float nearest = 0.0f;
    std::size_t choice = 0;
    std::size_t i = start;
    for (std::size_t visited = 0; visited < count && positive(i); ++visited, i = forward(i))
    {
        const MexPoint2d& v = outline_[i];
        const MexPoint2d& after = outline_[forward(i)];
        // A negative product means that the edge leaving v leads away from the actor. Vertices
        // before the first such one are skipped; those after it stay eligible.
        if (!seen)
            seen = (p.x() - v.x()) * (after.x() - v.x()) + (p.y() - v.y()) * (after.y() - v.y()) < 0.0f;
        if (!seen)
            continue;
        const float distance = p.sqrDistance(v);
        // A vertex within the least detour distance is passed over, so an actor that has reached
        // one is sent on to another.
        if (distance > least && (!chosen || distance < nearest))
        {
            chosen = true;
            nearest = distance;
            choice = i;
        }
    }
    if (!chosen)
        return target;
    // Points into outline_, so it is valid only while the area lives.
    pNext = &outline_[forward(choice)];
    return outline_[choice];
}
