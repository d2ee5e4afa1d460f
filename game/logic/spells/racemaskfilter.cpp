/*
 * Tells a navigation query which obstacles to leave out, going from obstacle to body to entity to
 * the scenario's actor and its race.
 */
#include "game/logic/spells/racemaskfilter.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "navigation/obstacle.hpp"
#include "navigation/spacebody.hpp"
#include "world/entity.hpp"

bool VLLogRaceMaskFilter::matches(const NavObstacle& obstacle) const
{
    const NavObstacleBody* pBody = obstacle.body();
    const W4dEntity* pEntity = pBody ? pBody->entity() : nullptr;
    if (!pEntity)
        return true;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    const std::uint32_t id = pEntity->clientData();
    if (!scenario.hasActor(id))
        return true;
    const auto race = static_cast<std::int32_t>(scenario.actor(id).race());
    // The range is tested first, so a race outside it is never looked up in the mask and its actor
    // isn't left out.
    return race >= 0 && race <= NavRaceMask::maxRace && mask_.contains(race);
}
