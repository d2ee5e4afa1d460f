/*
 * Scans the places once and keeps the best free index so far, with places.size() standing for none
 * found yet.
 */
#include "game/screens/core/nearestfreeslot.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

std::size_t vlGuiNearestFreeSlot(std::span<const MexTransform2d> places, const std::function<bool(std::size_t)>& isFree,
                                 const MexPoint2d& pointer)
{
    std::size_t nearest = places.size();
    float nearestDistance = 0.0f;
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        if (!isFree(i))
            continue;
        const MexPoint2d at = places[i].position();
        const float dx = at.x() - pointer.x();
        const float dy = at.y() - pointer.y();
        const float distance = dy * dy + dx * dx;
        // The first free slot is taken whatever its distance. After that the strict comparison
        // keeps the earlier index on a tie.
        if (nearest == places.size() || distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}
