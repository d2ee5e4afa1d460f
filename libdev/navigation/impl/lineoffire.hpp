#pragma once
// What a line of fire meets first: the nearest of an obstacle, the ground and (when asked) a
// mobile actor along a segment, with the logic objects given left out of the obstacles and the
// actors.

#include "navigation/attackresult.hpp"
#include "navigation/racerelations.hpp"

#include <cstdint>

class MexLine3d;
class NavManagerImpl;
class NavObstacleBody;
class NavMobileActorImpl;
class W4dEntity;

struct NavLineOfFireHit
{
    enum Kind : std::int32_t
    {
        NONE = 0,
        GROUND = 1,
        OBSTACLE = 2,
        ACTOR = 3
    };

    Kind kind = NONE;
    float distance = 0.0f;
    NavObstacleBody* pObstacle = nullptr;
    NavMobileActorImpl* pActor = nullptr;
};

// Obstacles and the ground (unless only actors are asked for), then actors when asked for; an
// actor counts only when nearer than the obstacle or ground hit.
NavLineOfFireHit navFirstOnLineOfFire(const NavManagerImpl& space, const MexLine3d& segment, NavLogicObject exclude1,
                                      NavLogicObject exclude2, bool obstacles, bool actors);

// What a hit blocks the shot as: the ground or an obstacle of no entity, an obstacle's entity or
// an actor's (written to pEntity).
NavAttackResult navBlockedBy(const NavLineOfFireHit& hit, W4dEntity*& pEntity);
