/*
 * Tries six link names in a fixed order and stops at the first hit; the actor form only adds a
 * check for an entity.
 */
#include "game/logic/spells/castinglink.hpp"

#include "game/logic/actors/actor.hpp"

#include "world/entity.hpp"

bool findCastingLink(const W4dEntity& entity, W4dEntity** ppLink)
{
    static const char* const names[] = {"cast", "r_cast", "l_cast", "r_hand", "l_hand", "hip"};
    for (const char* pName : names)
        if (entity.findLink(pName, ppLink))
            return true;
    return false;
}

bool findCastingLink(const VLLogActor& actor, W4dEntity** ppLink)
{
    // The check must come first, because the entity pointer is dereferenced.
    return actor.hasEntity() && findCastingLink(*actor.pEntity(), ppLink);
}
