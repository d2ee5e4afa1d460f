/*
 * Tests an obstacle's body for its height, attributes, client data, search mark or size, to decide
 * whether a query leaves it out. matchesChain on the first filter asks the linked ones in turn
 * until one matches. A handle without a body is matched by none of these tests.
 */
#include "navigation/obstaclefilter.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/spacebody.hpp"

#include "world/entity.hpp"

NavObstacleFilter::~NavObstacleFilter() = default;

bool NavObstacleFilter::matchesChain(const NavObstacle& obstacle) const
{
    // Recursion ends at the filter with no next one, so a chain must not lead back to itself.
    return matches(obstacle) || (next_.isSet() && next_->matchesChain(obstacle));
}

bool NavClearanceFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    // The comparison is strict, here and in the low filter: with h 2, a bottom at exactly 2 is
    // matched by neither.
    return pBody && (withGround_ ? pBody->bottom() : pBody->bottomAboveGround()) > h_;
}

bool NavLowObstacleFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    return pBody && (withGround_ ? pBody->bottom() : pBody->bottomAboveGround()) < h_;
}

bool NavAttributeFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    // With mask 6, attributes 2 and 6 match; 3 does not, because its bit 1 lies outside the mask.
    return pBody && pBody->attributes() != 0 && (pBody->attributes() & ~mask_) == 0;
}

bool NavNoAttributeFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    // An obstacle with no attributes matches here whatever the mask, unlike in the filter above.
    return pBody && (pBody->attributes() & mask_) == 0;
}

bool NavClientDataFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    return pBody && pBody->entity() && pBody->entity()->clientData() == clientData_;
}

bool NavMarkedObstacleFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    return pBody && pBody->searchMark() == mark_;
}

bool NavSmallObstacleFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    return pBody && !pBody->isLarge();
}
