#pragma once
// VLLogNavCallbacks: what navigation asks of the logic. A changed motion mode notifies the actor's
// observers (event 1, data 12) and, for an actor driven here in a network game, goes to the other
// players as a hold-motion-mode message when a broker is registered.
//
// A blockage is resolved by moving an idle, friendly blocker driven here out of the way; failing
// that such blockers follow the blocked actor for 3 s (newest first); failing that the blocked
// actor attacks the first enemy blocker that is not immune. Game thread only.

#include "navigation/logiccallbacks.hpp"

class VLLogNavCallbacks : public NavLogicCallbacks
{
public:
    // The observers' event and data for a changed motion mode.
    static constexpr std::int32_t motionModeEvent = 1;
    static constexpr std::int32_t motionModeData = 12;

    VLLogNavCallbacks();
    ~VLLogNavCallbacks() override;

    Resolution resolveBlockage(NavLogicObject blocked, const ctl_vector<NavLogicObject>& blockers,
                               const ctl_vector<MexVec2>& directions) override;
    bool moveActorAside(std::uint16_t worldId, const MexPoint3d& point) override;
    void motionModeChanged(NavLogicObject actor, NavMotionMode mode) override;
    void announceMotionMode(std::uint16_t worldId, NavMotionMode mode) override;

    // Both ids name actors, a is mobile and b is its aggression target.
    bool isAggressionTargetOf(NavLogicObject a, NavLogicObject b) const;
};
