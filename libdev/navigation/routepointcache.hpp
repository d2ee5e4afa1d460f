#pragma once
// NavRoutePointCache: for one point (the actor's position or a goal), the nearest beacon of each
// of the space's graphs that the actor can reach directly, and, for a point under cover, the
// beacon in the open by which a flier leaves. Each is computed at most once per point; moving
// the point by less than 0.0001 on every axis keeps them.

#include "navigation/mobileactorroute.hpp"

#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <optional>

class NavBeacon;
class NavBeaconGraph;
class NavMobileActorImpl;
class NavRouteActor;

class NavRoutePointCache
{
public:
    explicit NavRoutePointCache(NavMobileActorImpl* pActor) : body_(std::in_place, *pActor), pActor_(&*body_) {}
    explicit NavRoutePointCache(const NavRouteActor* pActor) : pActor_(pActor) {}

    NavRoutePointCache(const NavRoutePointCache&) = delete;
    NavRoutePointCache& operator=(const NavRoutePointCache&) = delete;

    // False, keeping everything, when the point is (within 0.0001) the cached one.
    bool setPoint(const MexPoint3d& point);
    // The flying graph's beacon in high flight (reached from the way out when the point is under
    // cover), else the ground graph's.
    NavBeacon* beaconForMode();
    void computeExit();

    const MexPoint3d& point() const { return point_; }
    NavBeacon* groundBeacon() const { return pGroundBeacon_; }
    NavBeacon* flightBeacon() const { return pFlightBeacon_; }
    NavBeacon* exitBeacon() const { return pExitBeacon_; }
    float exitHeight() const { return exitHeight_; }
    bool interior() const { return interior_; }
    bool valid() const { return valid_; }
    bool exitKnown() const { return exitKnown_; }

private:
    NavBeacon* groundBeaconOfPoint();
    NavBeacon* nearestReachable(NavBeaconGraph& graph, float x, float y, std::uint32_t attributes,
                                bool ground) const;

    MexPoint3d point_;
    float exitHeight_ = 0.0f;
    std::optional<NavMobileActorRoute> body_;
    const NavRouteActor* pActor_;
    NavBeacon* pGroundBeacon_ = nullptr;
    NavBeacon* pFlightBeacon_ = nullptr;
    NavBeacon* pExitBeacon_ = nullptr;
    bool interior_ = false;
    bool valid_ = false;
    bool groundKnown_ = false;
    bool flightKnown_ = false;
    bool exitKnown_ = false;
};

std::ostream& operator<<(std::ostream& out, const NavRoutePointCache& cache);
