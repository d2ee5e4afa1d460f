/*
 * Holds a fog grid for each tracked race and rebuilds them all at each refill: the grids are
 * cleared, then the circles of mobile bodies, immobile sights and revealed places are carved
 * again. All three kinds of source end in markCircle, which converts the circle to cell units and
 * carves it for the races of a mask. Circles from revealCircle are kept as a list and take effect
 * at the next refill, as does their removal.
 */
#include "navigation/impl/fogofwarhandlerimpl.hpp"

#include "navigation/immobilesight.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/sensor.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
// A floor or ceiling in cell units as an integer. Values beyond any grid's reach are held at
// ±2^29, so that the truncation is defined and a rectangle's width still fits; NaN gives 0.
std::int32_t toCell(float value)
{
    constexpr float limit = 536870912.0f;
    // Tested first, because NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value < -limit)
        return -536870912;
    if (value > limit)
        return 536870912;
    return static_cast<std::int32_t>(value);
}

bool usableCellSize(float cellSize)
{
    return std::isfinite(cellSize) && cellSize > 0.0f;
}
} // namespace

// Starting lastUpdate_ at minus infinity makes the time since the last update infinite until a
// refill has been done.
NavFogOfWarHandlerImpl::NavFogOfWarHandlerImpl(NavManagerImpl* pSpace, const MexPoint2d& origin, float cellSize,
                                               std::uint32_t columns, std::uint32_t rows)
    : pSpace_(pSpace), cellSize_(cellSize), inverseCellSize_(0.0f),
      lastUpdate_(-std::numeric_limits<double>::infinity()), inert_(!usableCellSize(cellSize))
{
    if (inert_)
    {
        bounds_ = MexAlignedBox2d(origin, origin);
        return;
    }
    inverseCellSize_ = 1.0f / cellSize;
    bounds_ = MexAlignedBox2d(origin.x(), origin.y(), origin.x() + cellSize * static_cast<float>(columns),
                              origin.y() + cellSize * static_cast<float>(rows));
    cellRange_ = NavFogCellRect{0, 0, static_cast<std::int32_t>(columns), static_cast<std::int32_t>(rows)};
}

NavFogOfWarHandlerImpl::~NavFogOfWarHandlerImpl() = default;

// With the origin at 0 and cells of 2, a box from x 3 to 7 gives floor(1.5) = 1 and ceil(3.5) = 4,
// so 3 columns starting at column 1. The rectangle is not clipped to the grid and can start at a
// negative index. When inert, the inverse size is 0 and the result is all zeros.
NavFogCellRect NavFogOfWarHandlerImpl::cellRect(const MexAlignedBox2d& box) const
{
    const MexPoint2d& origin = bounds_.minCorner();
    NavFogCellRect rect;
    rect.column = toCell(std::floor((box.xMin() - origin.x()) * inverseCellSize_));
    rect.row = toCell(std::floor((box.yMin() - origin.y()) * inverseCellSize_));
    rect.columns = toCell(std::ceil((box.xMax() - origin.x()) * inverseCellSize_)) - rect.column;
    rect.rows = toCell(std::ceil((box.yMax() - origin.y()) * inverseCellSize_)) - rect.row;
    return rect;
}

void NavFogOfWarHandlerImpl::markCircle(const MexPoint2d& centre, float radius, const NavRaceMask& races)
{
    if (inert_ || std::fabs(radius) <= 0.0001f)
        return;
    // The circle is converted once, at the first race that has a grid, so a mask without tracked
    // races costs only the lookups.
    bool first = true;
    NavFogCellRect rect;
    MexPoint2d cellCentre;
    float cellRadius = 0.0f;
    // The races of the mask in ascending order.
    for (std::uint32_t bits = races.mask; bits != 0; bits &= bits - 1)
    {
        // The lowest set bit is the race number, and the loop step clears that bit: a mask of 22,
        // binary 10110, gives races 1, 2 and 4.
        const auto grid = grids_.find(static_cast<std::uint32_t>(std::countr_zero(bits)));
        if (grid == grids_.end())
            continue;
        if (first)
        {
            rect = cellRect(MexAlignedBox2d(centre, radius));
            // Returns rather than going on to the next race, since the grids share one size and a
            // miss for one is a miss for all.
            if (rect.empty() || !rect.overlaps(cellRange_))
                return;
            const MexPoint2d& origin = bounds_.minCorner();
            cellCentre.set((centre.x() - origin.x()) * inverseCellSize_, (centre.y() - origin.y()) * inverseCellSize_);
            cellRadius = radius * inverseCellSize_;
            first = false;
        }
        grid->second->carveCircle(rect, cellCentre, cellRadius);
    }
}

void NavFogOfWarHandlerImpl::markActor(const NavMobileActorImpl& body)
{
    const NavSensor& sensor = body.sensor();
    // The union of both masks, so a race that is in each is still carved once.
    const NavRaceMask races(pSpace_->raceRelations().entry(body.race()).mask | sensor.sharedWith().mask);
    markCircle(MexPoint2d(body.position().x(), body.position().y()), sensor.sightRadius(), races);
}

void NavFogOfWarHandlerImpl::markImmobile(const NavImmobileSight& sight)
{
    const MexPoint3d at = sight.entity().globalTransform().position();
    markCircle(MexPoint2d(at.x(), at.y()), sight.sightRadius(), pSpace_->raceRelations().entry(sight.race()));
}

void NavFogOfWarHandlerImpl::refill(double now)
{
    if (inert_)
        return;
    // Nothing below undoes a carving, so without this the places seen at an earlier refill would
    // remain.
    for (auto& [race, grid] : grids_)
        grid->clear();
    for (const NavMobileActorImpl* pBody : pSpace_->mobileActors())
        markActor(*pBody);
    for (const NavImmobileSight* pSight : pSpace_->immobileBodies())
        markImmobile(*pSight);
    for (const auto& [race, circles] : revealed_)
    {
        // A race beyond the largest has no place in a race mask.
        if (race > static_cast<std::uint32_t>(NavRaceMask::maxRace))
            continue;
        // The mask names this race alone: unlike a sight source, a revealed circle is not shared
        // with the race's friends.
        const NavRaceMask only(1u << race);
        for (const Circle& circle : circles)
            markCircle(MexPoint2d(circle.x, circle.y), circle.radius, only);
    }
    // An inert handler returned earlier and keeps its starting time.
    lastUpdate_ = now;
}

// A new grid shows no sources until the next refill or marking. A race of 32 or more can be given
// a grid, but marking cannot reach it, as a mask has bits 0 to 31.
void NavFogOfWarHandlerImpl::trackRace(std::uint32_t race)
{
    if (grids_.count(race) == 0)
    {
        const std::uint32_t columns = static_cast<std::uint32_t>(cellRange_.columns);
        const std::uint32_t rows = static_cast<std::uint32_t>(cellRange_.rows);
        grids_.emplace(race, CtlCountedPtr<NavFogGrid>(new NavFogGrid(columns, rows)));
    }
}

NavFogGrid* NavFogOfWarHandlerImpl::raceGrid(std::uint32_t race) const
{
    const auto grid = grids_.find(race);
    // The pointer is borrowed: the counted reference stays in grids_, from which nothing is erased
    // while the handler lives.
    return grid == grids_.end() ? nullptr : grid->second.operator->();
}

void NavFogOfWarHandlerImpl::revealCircle(std::uint32_t race, const Circle& circle)
{
    ctl_vector<Circle>& circles = revealed_[race];
    // No capacity means the lookup has just made the list.
    if (circles.capacity() == 0)
        circles.reserve(16);
    circles.push_back(circle);
}

void NavFogOfWarHandlerImpl::clearRevealedCircles(std::uint32_t race)
{
    revealed_.erase(race);
}

std::ostream& operator<<(std::ostream& out, const NavFogOfWarHandlerImpl& handler)
{
    out << "NavFogOfWarHandlerImpl start\n";
    if (handler.inert())
        out << "  inert: cell size " << handler.cellSize() << "\n";
    else
        out << "  cells " << handler.cellRange() << " of " << handler.cellSize() << " from "
            << handler.bounds().minCorner() << "\n";
    out << "  interval " << handler.updateInterval() << " last update " << handler.lastUpdate() << "\n";
    for (const auto& [race, grid] : handler.grids())
        out << "  race " << race << ": " << *grid << "\n";
    for (const auto& [race, circles] : handler.revealed())
        out << "  race " << race << " revealed circles " << circles.size() << "\n";
    return out << "NavFogOfWarHandlerImpl end";
}
