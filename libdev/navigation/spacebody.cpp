/*
 * Holds the shared behaviour of bodies in the navigation grid, and the lifetime rules of
 * obstacles. Local planners and grid cells each keep a count on a body: the destructor uses the
 * first to detach planners, and releaseFromCell uses the second to delete an obstacle with its
 * last cell. addToGrid and removeFromGrid must keep the cell count equal to the number of cells
 * listing the body.
 */
#include "navigation/spacebody.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/griditerator.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/obstacle.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/point3d.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
std::uint32_t gBodySerial = 0;
} // namespace

NavSweptDisc::NavSweptDisc(const MexPoint2d& from, const MexVec2& unit, float distance, float discRadius)
    : origin(from), direction(unit), length(distance), radius(discRadius)
{
    refreshBounds();
}

void NavSweptDisc::refreshBounds()
{
    // The circle is centred halfway along the path. From (0, 0) along (1, 0) with length 10 and
    // radius 2, it has centre (5, 0) and radius 7, which covers the disc at both ends.
    const float half = 0.5f * length;
    bounds = MexCircle2d(MexPoint2d(origin.x() + half * direction.x(), origin.y() + half * direction.y()),
                         half + radius);
}

float NavSegment::ensureLength()
{
    // Whoever moves an end must set length back to 0, or the old length is returned.
    if (length == 0.0f)
        length = std::sqrt(start.sqrDistance(end));
    return length;
}

NavSpaceBody::NavSpaceBody(NavManagerImpl* pSpace) : pSpace_(pSpace), serial_(++gBodySerial) {}

NavSpaceBody::~NavSpaceBody()
{
    // Every local planner that still holds the body lets go of it; each lowers the count.
    if (plannerCount_ == 0)
        return;
    // The derived part is already destroyed here, so a planner may not ask the body about its
    // shape while forgetting it.
    for (NavMobileActorImpl* pActor : pSpace_->mobileActors())
    {
        pActor->localPlanner().forgetObstacle(this);
        if (plannerCount_ == 0)
            break;
    }
}

float NavSpaceBody::tangentsFor(const NavMobileActorImpl& actor, bool useInteractionClearance, MexVec2& direction1,
                                float& length1, MexVec2& direction2, float& length2) const
{
    const MexPoint2d position(actor.position().x(), actor.position().y());
    return tangents(position, useInteractionClearance ? actor.interactionClearance() : actor.clearance(), direction1,
                    length1, direction2, length2);
}

std::ostream& operator<<(std::ostream& out, const NavSpaceBody& body)
{
    body.print(out);
    return out;
}

NavObstacleBody::NavObstacleBody(NavManagerImpl* pSpace, NavObstacle* pHandle, float groundHeight, float bottom,
                                 float top, std::uint32_t attributes)
    : NavSpaceBody(pSpace), groundHeight_(groundHeight), bottom_(bottom), top_(top), attributes_(attributes),
      pHandle_(pHandle)
{
    // An interior bit of 0 means the space has none. Taking the bit out keeps it from counting in
    // isPassableFor, and interior_ must be set before the cover check that reads it.
    const std::uint32_t interiorBit = pSpace->interiorAttribute();
    if (interiorBit != 0 && (attributes_ & interiorBit) != 0)
    {
        interior_ = 1;
        attributes_ &= ~interiorBit;
    }
    markCoverStaleIfNeeded();
}

NavObstacleBody::~NavObstacleBody() { markCoverStaleIfNeeded(); }

void NavObstacleBody::markCoverStaleIfNeeded() const
{
    // Only interior obstacles and those raised at least half the tallest actor above ground matter
    // here: with a tallest actor of 4, a bottom at 2 marks the beacons stale and one at 1.5 does
    // not.
    if (interior_ != 0 || bottom_ >= 0.5f * space()->clearanceTable().tallestActor())
        space()->markGroundBeaconsStale();
}

bool NavObstacleBody::isPassableFor(std::uint32_t attributes) const
{
    // The actor needs every attribute of the obstacle: 0110 is passable for 0111 but not for 0010.
    // An obstacle without attributes is passable for nobody.
    return attributes_ != 0 && (attributes_ & attributes) == attributes_;
}

bool NavObstacleBody::asMobileActor(NavMobileActorImpl*& /*pActor*/) const { return false; }

int NavObstacleBody::containment(const MexPoint3d& point, float& depth) const
{
    if (point.z() < bottom())
        return 2;
    if (point.z() > top())
        return 1;
    float inside = 0.0f;
    if (!depthInside(MexPoint2d(point.x(), point.y()), inside))
        return 3;
    // Depth is the distance to the nearest face or side and is set only for result 0. With a band
    // from 0 to 10, z at 9 and 4 inside the footprint, it is 1.
    depth = std::min({inside, point.z() - bottom(), top() - point.z()});
    return 0;
}

void NavObstacleBody::addToGrid(const MexAlignedBox2d& box)
{
    const std::uint32_t fluid = space()->fluidAttributes();
    for (NavGridCircleIterator cells(space()->grid(), box, false); !cells.done(); cells.next())
    {
        NavGridCell* pCell = cells.cell();
        pCell->addObstacle(this);
        ++cellCount_;
        if ((fluid & attributes_) != 0)
            pCell->setFluid();
    }
}

void NavObstacleBody::removeFromGrid(const MexAlignedBox2d& box)
{
    if (cellCount_ == 0)
        return;
    // The extra count keeps the total above zero until the loop is done: three cells go 4, 3, 2, 1
    // and then 0. Reaching 0 here doesn't delete the body.
    ++cellCount_;
    for (NavGridCircleIterator cells(space()->grid(), box, false); !cells.done(); cells.next())
    {
        NavGridCell* pCell = cells.cell();
        const auto* pList = pCell->obstacles();
        // The box may cover cells that don't list the body, and only real removals may lower the
        // count.
        if (pList && std::find(pList->begin(), pList->end(), this) != pList->end())
        {
            pCell->removeObstacle(this);
            --cellCount_;
        }
    }
    --cellCount_;
}

void NavObstacleBody::releaseFromCell(NavObstacleBody* pBody)
{
    if (pBody->cellCount_ == 0 || --pBody->cellCount_ != 0)
        return;
    // Both values are read before the body is deleted, and the handle drops its pointer first so
    // that it isn't left pointing at a deleted body.
    NavObstacle* pHandle = pBody->pHandle_;
    const bool ownsHandle = pBody->ownsHandle_ != 0;
    if (pHandle)
        pHandle->forgetBody();
    delete pBody;
    if (ownsHandle)
        delete pHandle;
}
