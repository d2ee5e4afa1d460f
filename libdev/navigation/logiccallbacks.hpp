#pragma once
// NavLogicCallbacks: what navigation asks the game logic to do for it. The logic installs its
// implementation in the navigation space, which owns it.

#include "navigation/bodystate.hpp"
#include "navigation/racerelations.hpp"

#include "containers/vector.hpp"
#include "maths/vec2.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;

class NavLogicCallbacks
{
public:
    enum Resolution : std::int32_t
    {
        NOT_RESOLVED = 0,
        RESOLVED = 1,
        // Resolved, and the actor counts as blocked meanwhile.
        RESOLVED_STILL_BLOCKED = 2
    };

    NavLogicCallbacks() = default;
    virtual ~NavLogicCallbacks();

    NavLogicCallbacks(const NavLogicCallbacks&) = delete;
    NavLogicCallbacks& operator=(const NavLogicCallbacks&) = delete;

    // The blocked actor cannot go on; each blocker stands in its way along its direction.
    virtual Resolution resolveBlockage(NavLogicObject blocked, const ctl_vector<NavLogicObject>& blockers,
                                       const ctl_vector<MexVec2>& directions) = 0;
    // Orders the actor of the world id to walk to the point; true when an order was given.
    virtual bool moveActorAside(std::uint16_t worldId, const MexPoint3d& point) = 0;
    virtual void motionModeChanged(NavLogicObject actor, NavMotionMode mode) = 0;
    // Tells the other computers of the change.
    virtual void announceMotionMode(std::uint16_t worldId, NavMotionMode mode) = 0;
};

std::ostream& operator<<(std::ostream& out, const NavLogicCallbacks& callbacks);
