#pragma once
// NavAvoidanceArea: the handle through which the game logic (scenario areas, spells) makes an
// avoidance area in a navigation space. The handle owns its area. The space deletes the handle
// when the area expires and at the space's end: its maker must not delete it after that.

#include "containers/countedptr.hpp"

class MexPoint2d;
class NavAvoidanceAreaBody;
class NavManager;
class NavRaceFilter;

class NavAvoidanceArea
{
public:
    // The local planner avoids only areas of weight 1.0.
    NavAvoidanceArea(NavManager& space, const MexPoint2d& centre, float radius, float height, float weight);
    ~NavAvoidanceArea();

    NavAvoidanceArea(const NavAvoidanceArea&) = delete;
    NavAvoidanceArea& operator=(const NavAvoidanceArea&) = delete;

    // The actors the filter matches are not kept out.
    void setExemption(const CtlCountedPtr<NavRaceFilter>& exemption);
    // World time after which the space deletes the area.
    void setExpiryTime(double time);

    NavAvoidanceAreaBody& body() const { return *pBody_; }

private:
    NavAvoidanceAreaBody* pBody_;
};
