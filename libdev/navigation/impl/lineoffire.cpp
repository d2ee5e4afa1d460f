/*
 * Finds the first thing a segment meets by narrowing one hit record: obstacles fill it, then the
 * ground and then the actors replace it only when strictly nearer. A second function turns that
 * record into an attack result and, where there is one, the blocking entity.
 */
#include "navigation/impl/lineoffire.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "maths/line3d.hpp"

NavLineOfFireHit navFirstOnLineOfFire(const NavManagerImpl& space, const MexLine3d& segment, NavLogicObject exclude1,
                                      NavLogicObject exclude2, bool obstacles, bool actors)
{
    NavLineOfFireHit hit;
    if (obstacles)
    {
        NavObstacleBody* pObstacle = nullptr;
        float at = 0.0f;
        if (space.nearestObstacleOnSegment(segment.end1(), segment.end2(), exclude1, exclude2, pObstacle, at))
        {
            hit.kind = NavLineOfFireHit::OBSTACLE;
            hit.distance = at;
            hit.pObstacle = pObstacle;
        }
        float ground = 0.0f;
        // On equal distances the earlier hit stays: with an obstacle at 9, ground at 9 changes
        // nothing but ground at 8 takes over and clears the obstacle pointer.
        if (space.terrain().intersectGround(segment, ground) &&
            (hit.kind == NavLineOfFireHit::NONE || ground < hit.distance))
        {
            hit.kind = NavLineOfFireHit::GROUND;
            hit.distance = ground;
            hit.pObstacle = nullptr;
        }
    }
    if (actors)
    {
        const NavLineOfFireFilter filter(exclude1, exclude2);
        NavMobileActorImpl* pActor = nullptr;
        float at = 0.0f;
        if (space.nearestActorOnSegment(segment, &filter, pActor, at) &&
            (hit.kind == NavLineOfFireHit::NONE || at < hit.distance))
        {
            hit.kind = NavLineOfFireHit::ACTOR;
            hit.distance = at;
            hit.pObstacle = nullptr;
            hit.pActor = pActor;
        }
    }
    return hit;
}

NavAttackResult navBlockedBy(const NavLineOfFireHit& hit, W4dEntity*& pEntity)
{
    if (hit.kind == NavLineOfFireHit::ACTOR)
    {
        pEntity = hit.pActor->entity();
        return ATTACK_BLOCKED_BY_ACTOR;
    }
    if (hit.kind == NavLineOfFireHit::OBSTACLE && hit.pObstacle->entity())
    {
        pEntity = hit.pObstacle->entity();
        return ATTACK_BLOCKED_BY_OBJECT;
    }
    // A hit of kind NONE ends here too, so callers must check for it first. pEntity is left
    // unwritten on this path.
    return ATTACK_BLOCKED;
}
