#pragma once
// What the route tests share: a real-time clock that moves a fixed step at every reading, an
// actor standing at a point for the route code, and a small beacon graph builder.

#include "navigation/tests/navfixture.hpp"

#include "navigation/beacon.hpp"
#include "navigation/beacongraph.hpp"
#include "navigation/routeactor.hpp"

#include "devices/time.hpp"
#include "maths/point2d.hpp"
#include "system/metafile.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"

#include <initializer_list>
#include <vector>

namespace navtest
{
// Files read from disk, and the demo attribute names "water" (bit 11) and "interior" (bit 12)
// known: call before making a space, which looks the interior bit up when it is made.
inline bool defineDemoAttributes()
{
    UtlAttributeMaskSet& names = W4dManager::instance().attributeMaskSet();
    names.define("water", 10);
    names.define("interior", 11);
    SysMetaFile::setUseMetaFile(false);
    return true;
}

// Each reading moves the clock on by step seconds.
class StepClock : public DevTime
{
public:
    explicit StepClock(double step) : step_(step) {}
    double time() const override
    {
        now_ += step_;
        return now_;
    }
    void step(double seconds) { step_ = seconds; }
    int readings() const { return static_cast<int>(now_ / step_ + 0.5); }

private:
    double step_;
    mutable double now_ = 0.0;
};

class StandingActor : public NavRouteActor
{
    NavManagerImpl& space_;

public:
    StandingActor(NavManager& space, const MexPoint3d& position, float clearance = 0.5f)
        : space_(space.impl()), position_(position), clearance_(clearance)
    {
    }
    NavManagerImpl& routeSpace() const override { return space_; }
    MexPoint3d routePosition() const override { return position_; }
    float routeClearance() const override { return clearance_; }
    float routeHeight() const override { return height_; }
    std::uint32_t routeAttributes() const override { return attributes_; }
    std::uint32_t routePassAttributes() const override { return passAttributes_; }
    std::uint32_t routeFlightAttributes() const override { return 0; }
    NavMotionMode routeMotionMode() const override { return mode_; }
    CoverState routeCoverState() const override { return cover_; }

    MexPoint3d position_;
    float clearance_;
    float height_ = 2.0f;
    std::uint32_t attributes_ = 0;
    std::uint32_t passAttributes_ = 0;
    NavMotionMode mode_ = NavMotionMode::GROUND;
    CoverState cover_ = COVER_UNKNOWN;
};

// Adds beacons of one size at the points, then arcs between the numbered pairs (from 0).
inline std::vector<NavBeacon*> addBeacons(NavBeaconGraph& graph, std::initializer_list<MexPoint2d> points,
                                          float size = 2.0f)
{
    std::vector<NavBeacon*> beacons;
    for (const MexPoint2d& p : points)
        beacons.push_back(graph.addBeacon(p, size));
    return beacons;
}

inline void addArcs(NavBeaconGraph& graph, const std::vector<NavBeacon*>& beacons,
                    std::initializer_list<std::pair<int, int>> pairs)
{
    for (const auto& [a, b] : pairs)
        graph.addArc(beacons[static_cast<std::size_t>(a)], beacons[static_cast<std::size_t>(b)]);
}

// A side x side lattice of beacons 2 apart from (1, 1), each joined to its right and upper
// neighbour.
inline std::vector<NavBeacon*> addLattice(NavBeaconGraph& graph, int side, float size = 1.0f)
{
    std::vector<NavBeacon*> beacons;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            beacons.push_back(graph.addBeacon(
                MexPoint2d(1.0f + 2.0f * static_cast<float>(column), 1.0f + 2.0f * static_cast<float>(row)), size));
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            const std::size_t at = static_cast<std::size_t>(row * side + column);
            if (column + 1 < side)
                graph.addArc(beacons[at], beacons[at + 1]);
            if (row + 1 < side)
                graph.addArc(beacons[at], beacons[at + static_cast<std::size_t>(side)]);
        }
    return beacons;
}
} // namespace navtest
