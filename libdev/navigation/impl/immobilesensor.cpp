/*
 * Answers a sensor's questions about space, entity, race and position from the immobile sight it
 * holds by reference, so the sight must outlive it. Positions are read from the entity's transform
 * at each call, and a changed radius is passed on to the space's race relations.
 */
#include "navigation/impl/immobilesensor.hpp"

#include "navigation/immobilesight.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/racerelations.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"

#include <algorithm>

NavImmobileSensor::NavImmobileSensor(NavImmobileSight& sight)
    : NavSensor(sight.space(), sight.race(), 0.0f, false), sight_(sight)
{
}

NavManagerImpl& NavImmobileSensor::space() const
{
    return sight_.space();
}
W4dEntity& NavImmobileSensor::entity() const
{
    return sight_.entity();
}
std::int32_t NavImmobileSensor::race() const
{
    return sight_.race();
}

void NavImmobileSensor::feetPosition(MexPoint3d& point) const
{
    point = sight_.entity().globalTransform().position();
}

void NavImmobileSensor::eyePosition(MexPoint3d& point) const
{
    const MexPoint3d feet = sight_.entity().globalTransform().position();
    const float top = sight_.entity().boundingVolume().box().maxCorner().z();
    // A box top of 0.4 is raised to 1.0, so feet at z 5 give an eye at z 6.
    point.set(feet.x(), feet.y(), feet.z() + std::max(top, 1.0f));
}

void NavImmobileSensor::sightRadiusChanged(float radius)
{
    space().raceRelations().raiseImmobileSightRadius(radius);
}
