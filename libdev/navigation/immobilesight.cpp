/*
 * Ties an immobile entity to the navigation space and hands sight questions to a sensor it owns.
 * The cell is looked up once, from the entity's position at construction, and is not looked up
 * again if the entity moves. Registration, cell and sensor are set up in that order.
 */
#include "navigation/immobilesight.hpp"

#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/impl/immobilesensor.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/manager.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <ostream>

NavImmobileSight::NavImmobileSight(W4dEntity* pEntity, NavManager& space, std::int32_t race)
    : pEntity_(pEntity), pSpace_(&space.impl()), pSensor_(nullptr), pCell_(nullptr), race_(race)
{
    pSpace_->addImmobileBody(this);
    const MexPoint3d at = pEntity_->globalTransform().position();
    pCell_ = pSpace_->grid().cellAt(at.x(), at.y());
    // Off the grid there is no cell, and the sight is registered with the space alone.
    if (pCell_)
        pCell_->addSightTarget(this);
    // Built last, as the sensor is given this object and can then find its cell set.
    pSensor_ = new NavImmobileSensor(*this);
}

NavImmobileSight::~NavImmobileSight()
{
    // Null off the grid or after forgetCell, when there is no cell list to leave.
    if (pCell_)
        pCell_->removeSightTarget(this);
    pSpace_->removeImmobileBody(this);
    delete pSensor_;
}

void NavImmobileSight::updateSight()
{
    pSensor_->update();
}

void NavImmobileSight::dueCheck()
{
    pSensor_->dueCheck(W4dManager::instance().time());
}

void NavImmobileSight::setSightRadius(float radius)
{
    pSensor_->setSightRadius(radius);
}

float NavImmobileSight::sightRadius() const
{
    return pSensor_->sightRadius();
}

bool NavImmobileSight::wasSeenBy(const std::int32_t& race, const double& seconds) const
{
    return pSensor_->seenWithin(race, seconds);
}

bool NavImmobileSight::lastSeenPosition(const std::int32_t& race, MexPoint3d& position) const
{
    return pSensor_->lastSeenPosition(race, position);
}

std::ostream& operator<<(std::ostream& out, const NavImmobileSight& sight)
{
    return out << "NavImmobileSight of race " << sight.race() << (sight.cell() ? "" : " outside the grid") << ": "
               << sight.sensor();
}
