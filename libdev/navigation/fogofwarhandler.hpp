#pragma once
// NavFogOfWarHandler: the fog of war of a navigation space. For each tracked race it keeps a fog
// grid over the level and refills it at an interval from what the race and its friends see and
// from the circles revealed to it. The handler attaches itself to the space, which runs its
// update every frame; the scenario deletes it before the space.

#include <cstdint>
#include <iosfwd>

class MexCircle2d;
class MexPoint2d;
class NavFogGrid;
class NavFogOfWarHandlerImpl;
class NavManager;

class NavFogOfWarHandler
{
public:
    // Cells of cellSize from origin; a cell size that is not finite and above 0 makes an inert
    // handler (a warning), with no cells, whose update and marking do nothing.
    NavFogOfWarHandler(NavManager& space, const MexPoint2d& origin, float cellSize, std::uint32_t columns,
                       std::uint32_t rows);
    ~NavFogOfWarHandler();

    NavFogOfWarHandler(const NavFogOfWarHandler&) = delete;
    NavFogOfWarHandler& operator=(const NavFogOfWarHandler&) = delete;

    // The lower corner of the grids in the world and the side of a cell.
    const MexPoint2d& origin() const;
    float cellSize() const;

    void setUpdateInterval(double seconds);
    // Minus infinity until the first refill.
    double lastUpdateTime() const;

    bool tracksRace(const std::uint32_t& race) const;
    // The race gets a grid of full fog; a race tracked already keeps its grid.
    void trackRace(const std::uint32_t& race);
    // Null for a race that is not tracked.
    NavFogGrid* raceGrid(const std::uint32_t& race) const;
    void revealCircle(const std::uint32_t& race, const MexCircle2d& circle);
    void clearRevealedCircles(const std::uint32_t& race);

    // Refills the grids when the interval has passed since the last refill.
    void update(NavManager& space);

    NavFogOfWarHandlerImpl& impl() const { return *pImpl_; }

private:
    NavFogOfWarHandlerImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const NavFogOfWarHandler& handler);

bool hasFogOfWar(const NavManager& space);
// Null when no handler is attached.
NavFogOfWarHandler* fogOfWar(const NavManager& space);
