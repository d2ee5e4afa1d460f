// The actor's change into the damaged form of its class.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"

#include "game/data/actor.hpp"
#include "world/entity.hpp"

void VLLogActor::becomeDamagedForm()
{
    deleteTargetShape();
    // The weapons hang on the old entity: they go before it and are made again on the new one.
    deleteWeapons();
    deleteSpellTactics();
    VLPhysActor& physical = physicalActor();
    // The physical actor switches to the damaged form's class as it makes the new entity.
    if (W4dEntity* pOld = physical.replaceEntity())
    {
        clearEntity();
        entity(&physical.entity());
        if (auto* pImmobile = dynamic_cast<VLLogImmobileActor*>(this))
            pImmobile->rebindObstacles();
        delete pOld;
    }
    pImpl_->dataReloaded();
    buildWeapons();
    buildSpellTactics();
    physical.entity().updateBoundingVolume();
    setHealthFraction(1.0f);
    // Attackers aimed at the old target shape: they aim again at the new one.
    notifyObservers(1, FORM_CHANGED);
}
