// The actor's side of the objects it picks up and holds: the pick-up effect, the hand-over and the
// race's score, which counts an object once however often it changes hands; the automatic use of
// held objects.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "network/network.hpp"

#include <vector>

namespace
{
// The automatic-use check follows an arrival by the transfer time and this.
constexpr double autoUseMargin = 0.02;
} // namespace

void VLLogActor::pickUpObject(VLLogHandHeldObject& object, bool fromNetwork)
{
    // An inventory object shows it as it joins its holder's inventory.
    if (!object.isQuietPickUp() && !dynamic_cast<const VLLogInventoryObject*>(&object))
        showPickUpEffect(object);
    object.pickUp(*this, fromNetwork);
    const std::int32_t ownRace = race();
    if (object.noScore() || object.wasCollectedByRace(ownRace))
        return;
    VLLogScenario::instance().raceScore(ownRace).countPickUp(object.objectType());
    object.markCollectedByRace(ownRace);
}

void VLLogActor::requestAutoUseObjectCheck()
{
    if (inventory().hasUseableObjects() && !isLocalPlayerWizard())
        VLLogActorEvent::schedule(VLLogInventoryObject::transferTime() + autoUseMargin, this, AUTO_USE_OBJECT_CHECK);
}

void VLLogActor::autoUseObjectCheck()
{
    if (NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(race()))
        return;
    // A copy: a use or a gift changes the list.
    const std::vector<VLLogUseableInventoryObject*> objects(inventory().useableObjects().begin(),
                                                            inventory().useableObjects().end());
    VLLogScenario& scenario = VLLogScenario::instance();
    for (VLLogUseableInventoryObject* pObject : objects)
    {
        if (!pObject || pObject->isInTransfer() || pObject->isUsedUp())
            continue;
        if (pObject->canBeUsedOnOwner() && pObject->wantsToBeUsedByOwner())
        {
            useObject(*pObject);
            return;
        }
        if (!isWizard() && hasMasterWizard())
        {
            pObject->giveTo(*masterWizard());
            return;
        }
        if (isAIWizard() && scenario.gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME &&
            scenario.hasLocalRace() && scenario.disposition(race(), scenario.localRace()) == Disposition::PARTY_MEMBER &&
            scenario.localRaceHasController() && scenario.localController().hasWizard())
        {
            pObject->giveTo(*scenario.localController().wizard());
            return;
        }
    }
}

void VLLogActor::useObject(VLLogUseableInventoryObject& object)
{
    pImpl_->usingObject_ = true;
    object.useOn(*this, false);
    pImpl_->usingObject_ = false;
    if (hitPoints() <= 0)
        onHitPointsExhausted();
}
