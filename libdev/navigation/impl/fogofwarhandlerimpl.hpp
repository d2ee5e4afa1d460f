#pragma once
// NavFogOfWarHandlerImpl: the state behind NavFogOfWarHandler: the area covered, its cells, the
// grids of the tracked races and the circles revealed to races, both kept by race number and
// visited in ascending order, and the carving of one sight source into the grids of every race
// that shares it. A handler whose cell size is not finite and above 0 is inert: it holds no
// cells, and refilling and marking do nothing.

#include "navigation/foggrid.hpp"
#include "navigation/racemask.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "maths/alignedbox2d.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class MexPoint2d;
class NavImmobileSight;
class NavManagerImpl;
class NavMobileActorImpl;

class NavFogOfWarHandlerImpl
{
public:
    struct Circle
    {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };
    using Grids = std::map<std::uint32_t, CtlCountedPtr<NavFogGrid>>;
    using RevealedCircles = std::map<std::uint32_t, ctl_vector<Circle>>;

    NavFogOfWarHandlerImpl(NavManagerImpl* pSpace, const MexPoint2d& origin, float cellSize, std::uint32_t columns,
                           std::uint32_t rows);
    ~NavFogOfWarHandlerImpl();

    NavFogOfWarHandlerImpl(const NavFogOfWarHandlerImpl&) = delete;
    NavFogOfWarHandlerImpl& operator=(const NavFogOfWarHandlerImpl&) = delete;

    bool inert() const { return inert_; }

    // The cells under the box: floor of its lower corner, ceiling of its upper one, in cell units.
    NavFogCellRect cellRect(const MexAlignedBox2d& box) const;
    // Carves the circle into the grid of every race of the mask that has one.
    void markCircle(const MexPoint2d& centre, float radius, const NavRaceMask& races);
    // The body's sight circle, for its race's friends and the races it shares its sight with.
    void markActor(const NavMobileActorImpl& body);
    // The sight's circle, for its race's friends.
    void markImmobile(const NavImmobileSight& sight);

    // Clears every grid, carves every source, and remembers the time.
    void refill(double now);

    // A tracked race keeps the grid it has.
    void trackRace(std::uint32_t race);
    // Null for a race that is not tracked.
    NavFogGrid* raceGrid(std::uint32_t race) const;
    void revealCircle(std::uint32_t race, const Circle& circle);
    void clearRevealedCircles(std::uint32_t race);

    NavManagerImpl& space() const { return *pSpace_; }
    const MexAlignedBox2d& bounds() const { return bounds_; }
    const NavFogCellRect& cellRange() const { return cellRange_; }
    float cellSize() const { return cellSize_; }
    float inverseCellSize() const { return inverseCellSize_; }
    const Grids& grids() const { return grids_; }
    const RevealedCircles& revealed() const { return revealed_; }
    double updateInterval() const { return updateInterval_; }
    void updateInterval(double seconds) { updateInterval_ = seconds; }
    double lastUpdate() const { return lastUpdate_; }

private:
    NavManagerImpl* pSpace_;
    MexAlignedBox2d bounds_;
    NavFogCellRect cellRange_;
    float cellSize_;
    float inverseCellSize_;
    Grids grids_;
    RevealedCircles revealed_;
    double updateInterval_ = 0.0;
    double lastUpdate_;
    bool inert_;
};

std::ostream& operator<<(std::ostream& out, const NavFogOfWarHandlerImpl& handler);
