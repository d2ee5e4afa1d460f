#pragma once
// NavRouteActor: what the route code reads of the mobile actor it plans for, at the moment it
// plans: its space and position, the disc and height it needs, the obstacle attributes it
// passes, its motion mode and whether it stands under cover.

#include "navigation/bodystate.hpp"

#include "maths/point3d.hpp"

#include <cstdint>

class NavManagerImpl;

class NavRouteActor
{
public:
    enum CoverState : std::int32_t
    {
        COVER_UNKNOWN = 0,
        IN_THE_OPEN = 1,
        UNDER_COVER = 2
    };

    virtual ~NavRouteActor();

    virtual NavManagerImpl& routeSpace() const = 0;
    virtual MexPoint3d routePosition() const = 0;
    virtual float routeClearance() const = 0;
    virtual float routeHeight() const = 0;
    // The actor's own obstacle attributes.
    virtual std::uint32_t routeAttributes() const = 0;
    // The attributes of the obstacles it passes in its current mode.
    virtual std::uint32_t routePassAttributes() const = 0;
    // The two attribute masks of its flight data, or-ed.
    virtual std::uint32_t routeFlightAttributes() const = 0;
    virtual NavMotionMode routeMotionMode() const = 0;
    virtual CoverState routeCoverState() const = 0;
};
