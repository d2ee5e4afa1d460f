/*
 * Decides whether a line hits an entity by looking up the entity's client data as a world id: the
 * scenario's actor of that id answers, and without one the entity's own geometry does.
 */
#include "game/logic/services/linetester.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "maths/line3d.hpp"

VLLogActorLineTester::VLLogActorLineTester() : pScenario_(&VLLogScenario::instance()) {}

bool VLLogActorLineTester::intersects(const W4dEntity& entity, const MexLine3d& line, float* pDistance,
                                      W4dEntity::Accuracy accuracy)
{
    const std::uint32_t id = entity.clientData();
    if (!pScenario_->hasActor(id))
        return entity.intersectsLine(line, pDistance, accuracy);
    float entry = 0.0f;
    float exit = 0.0f;
    if (!pScenario_->actor(id).lineQuery(line, entry, exit))
        return false;
    // The entry distance is the one reported; a miss leaves the caller's distance untouched.
    if (pDistance)
        *pDistance = entry;
    return true;
}
