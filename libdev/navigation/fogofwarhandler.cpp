/*
 * Forwards the public fog of war interface to an implementation object and ties the handler's
 * lifetime to its navigation space. Construction attaches the handler to the space and destruction
 * detaches it. In between, update compares world time with the last refill and passes the work on
 * once the interval is over.
 */
#include "navigation/fogofwarhandler.hpp"

#include "navigation/impl/fogofwarhandlerimpl.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"

#include "base/usererror.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "world/manager.hpp"

#include <ostream>

NavFogOfWarHandler::NavFogOfWarHandler(NavManager& space, const MexPoint2d& origin, float cellSize,
                                       std::uint32_t columns, std::uint32_t rows)
    : pImpl_(new NavFogOfWarHandlerImpl(&space.impl(), origin, cellSize, columns, rows))
{
    // An inert handler only warns; it is still attached to the space below.
    if (pImpl_->inert())
    {
        BaseUserError::instance().setErrorType(BaseUserError::WARNING);
        BaseUserError::instance().stream()
            << "Fog of war with cell size " << cellSize << " has no cells and shows nothing" << std::endl;
    }
    space.impl().setFogOfWar(this);
}

// The space is reached through pImpl_, so it must outlive the handler and pImpl_ is deleted last.
// The space is cleared only if it still points here, which leaves a handler attached later in
// place.
NavFogOfWarHandler::~NavFogOfWarHandler()
{
    NavManagerImpl& space = pImpl_->space();
    if (space.fogOfWar() == this)
        space.clearFogOfWar();
    delete pImpl_;
}

const MexPoint2d& NavFogOfWarHandler::origin() const
{
    return pImpl_->bounds().minCorner();
}

float NavFogOfWarHandler::cellSize() const
{
    return pImpl_->cellSize();
}

void NavFogOfWarHandler::setUpdateInterval(double seconds)
{
    pImpl_->updateInterval(seconds);
}

double NavFogOfWarHandler::lastUpdateTime() const
{
    return pImpl_->lastUpdate();
}

bool NavFogOfWarHandler::tracksRace(const std::uint32_t& race) const
{
    return pImpl_->raceGrid(race) != nullptr;
}

void NavFogOfWarHandler::trackRace(const std::uint32_t& race)
{
    pImpl_->trackRace(race);
}

NavFogGrid* NavFogOfWarHandler::raceGrid(const std::uint32_t& race) const
{
    return pImpl_->raceGrid(race);
}

void NavFogOfWarHandler::revealCircle(const std::uint32_t& race, const MexCircle2d& circle)
{
    pImpl_->revealCircle(race, {circle.centre().x(), circle.centre().y(), circle.radius()});
}

void NavFogOfWarHandler::clearRevealedCircles(const std::uint32_t& race)
{
    pImpl_->clearRevealedCircles(race);
}

void NavFogOfWarHandler::update(NavManager&)
{
    const double now = W4dManager::instance().time();
    // Before the first refill the last update is minus infinity, so the difference is infinite and
    // the first call refills. With an interval of 0.5 and a refill at 10.0, a call at 10.4 does
    // nothing and one at 10.5 refills.
    if (now - pImpl_->lastUpdate() >= pImpl_->updateInterval())
        pImpl_->refill(now);
}

std::ostream& operator<<(std::ostream& out, const NavFogOfWarHandler& handler)
{
    return out << handler.impl();
}

bool hasFogOfWar(const NavManager& space)
{
    return space.impl().fogOfWar() != nullptr;
}

NavFogOfWarHandler* fogOfWar(const NavManager& space)
{
    return space.impl().fogOfWar();
}
