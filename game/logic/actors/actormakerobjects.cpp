// The actor maker's collectable objects: made from the hand-held object data and placed in the
// world, announced by a session's host; the copies of a host's objects keep its world ids.

#include "game/logic/actors/actormaker.hpp"

#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/ingredientobject.hpp"
#include "game/logic/actors/manasprite.hpp"
#include "game/logic/actors/talismanobject.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "base/usererror.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/ingredientdata.hpp"
#include "maths/transform3d.hpp"
#include "network/network.hpp"

#include <cmath>
#include <string>

namespace
{
// Callers pass the result of their own data lookup as known; kind and name only fill the message.
// An unknown object is reported as a recoverable error, and the false result makes the caller
// return null before anything is constructed.
bool knownObject(bool known, std::string_view kind, std::string_view name)
{
    if (known)
        return true;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << "The " << kind << " \"" << name << "\" is not in the data: no object is made"
                    << std::endl;
    return false;
}

// Guards the WithId creators, whose id and transform come from the caller. Unlike knownObject it
// reports nothing: a refused copy is just a null result.
bool usableCopy(std::uint32_t worldId, const MexTransform3d& transform)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Id 0 and the limit itself are both out of range: with a limit of 100, ids 1 to 99 can pass.
    // An id already in use is refused too, so two objects never share one through this path.
    if (worldId == 0 || worldId >= scenario.actorIdLimit() || scenario.isIdInUse(worldId))
        return false;
    // All twelve elements must be finite; a single NaN or infinity refuses the whole transform
    // before an object is placed with it.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(transform.element(row, column)))
                return false;
    return true;
}

// The broker of a session this computer hosts.
VLLogMessageBroker* hostBroker()
{
    // The session broker can be null, so it is tested before the host question. A null result
    // means only that nothing is announced; the creators still make and return their object.
    VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker();
    return pBroker && NetNetwork::instance().isHost() ? pBroker : nullptr;
}

// Keeps the concrete type, so a creator can construct, place and return its object in one
// expression. The same raw pointer comes back, and nothing here deletes it.
template <class Object>
Object* placed(Object* pObject, const MexTransform3d& transform)
{
    pObject->placeInWorld(transform);
    return pObject;
}

// The announcement carries where the object was put.
MexTransform3d placeOf(const VLLogHandHeldObject& object, const MexTransform3d& wanted)
{
    // An object without an entity has no transform of its own to read, so the requested one stands
    // in.
    return object.hasEntity() ? object.globalTransform() : wanted;
}
} // namespace

// The order matters: the name is checked before construction, and placement comes before the
// announcement, which reads the object's final transform and its clientData(). Without a hosted
// session the food is still made, but no message goes out.
VLLogFoodObject* VLLogActorMaker::createFood(std::string_view name, const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isFood(name), "food", name))
        return nullptr;
    VLLogFoodObject* pFood = placed(new VLLogFoodObject(name), transform);
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendCreateFood(name, placeOf(*pFood, transform), pFood->clientData());
    return pFood;
}

VLLogCampaignArtifact* VLLogActorMaker::createCampaignArtifact(std::string_view name, const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isCampaignArtifact(name), "campaign artifact", name))
        return nullptr;
    VLLogCampaignArtifact* pArtifact = placed(new VLLogCampaignArtifact(name), transform);
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendCreateCampaignArtifact(name, placeOf(*pArtifact, transform), pArtifact->clientData());
    return pArtifact;
}

VLLogEnchantedItem* VLLogActorMaker::createEnchantedItem(std::string_view name, const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isEnchantedItem(name), "enchanted item", name))
        return nullptr;
    VLLogEnchantedItem* pItem = placed(new VLLogEnchantedItem(name), transform);
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendCreateEnchantedItem(name, placeOf(*pItem, transform), pItem->clientData());
    return pItem;
}

// The name is checked first, so an unknown food is reported even when the id is bad as well. The
// copy takes the given id and is not announced, so making it never causes another creation
// message.
VLLogFoodObject* VLLogActorMaker::createFoodWithId(std::uint32_t worldId, std::string_view name,
                                                   const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isFood(name), "food", name) ||
        !usableCopy(worldId, transform))
        return nullptr;
    return placed(new VLLogFoodObject(worldId, name), transform);
}

VLLogEnchantedItem* VLLogActorMaker::createEnchantedItemWithId(std::uint32_t worldId, std::string_view name,
                                                             const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isEnchantedItem(name), "enchanted item", name) ||
        !usableCopy(worldId, transform))
        return nullptr;
    return placed(new VLLogEnchantedItem(worldId, name), transform);
}

VLLogCampaignArtifact* VLLogActorMaker::createCampaignArtifactWithId(std::uint32_t worldId, std::string_view name,
                                                                     const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isCampaignArtifact(name), "campaign artifact", name) ||
        !usableCopy(worldId, transform))
        return nullptr;
    return placed(new VLLogCampaignArtifact(worldId, name), transform);
}

namespace
{
// VLLogActor::pickUpObject asks an object for both properties: noScore() skips the race's score
// and isQuietPickUp() skips the pick-up effect.
VLLogManaSprite* withFlags(VLLogManaSprite* pSprite, bool noScore, bool quiet)
{
    pSprite->setNoScore(noScore);
    pSprite->setQuietPickUp(quiet);
    return pSprite;
}
} // namespace

// The sprite has no name to look up; it counts as known when the store holds mana sprite data at
// all.
VLLogManaSprite* VLLogActorMaker::createManaSprite(const MexTransform3d& transform, bool noScore, bool quiet)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().manaSprite() != nullptr, "mana sprite", "manasprite"))
        return nullptr;
    // The flags are set before placement, so the sprite already has them when it enters the world.
    VLLogManaSprite* pSprite = placed(withFlags(new VLLogManaSprite, noScore, quiet), transform);
    // The flags travel as numbers: noScore true with quiet false is sent as 1, then 0.
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendCreateManaSprite(placeOf(*pSprite, transform), pSprite->clientData(), noScore ? 1 : 0,
                                      quiet ? 1 : 0);
    return pSprite;
}

VLLogManaSprite* VLLogActorMaker::createManaSpriteWithId(std::uint32_t worldId, const MexTransform3d& transform,
                                                         bool noScore, bool quiet)
{
    // The fixed words serve only the error message, as in createManaSprite.
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().manaSprite() != nullptr, "mana sprite", "manasprite") ||
        !usableCopy(worldId, transform))
        return nullptr;
    return placed(withFlags(new VLLogManaSprite(worldId), noScore, quiet), transform);
}

VLLogIngredientObject* VLLogActorMaker::createIngredient(std::string_view name, const MexTransform3d& transform)
{
    // Ingredients are looked up in their own data store, not in the hand-held object store.
    if (!knownObject(VLPhysIngredientDataStore::instance().isIngredient(name), "ingredient", name))
        return nullptr;
    VLLogIngredientObject* pIngredient = placed(new VLLogIngredientObject(name), transform);
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendCreateIngredient(name, placeOf(*pIngredient, transform), pIngredient->clientData());
    return pIngredient;
}

VLLogIngredientObject* VLLogActorMaker::createIngredientWithId(std::uint32_t worldId, std::string_view name,
                                                               const MexTransform3d& transform)
{
    if (!knownObject(VLPhysIngredientDataStore::instance().isIngredient(name), "ingredient", name) ||
        !usableCopy(worldId, transform))
        return nullptr;
    return placed(new VLLogIngredientObject(worldId, name), transform);
}

// The talisman is checked and placed like the other objects, but no message is sent from here,
// even when this computer hosts a session.
VLLogTalismanObject* VLLogActorMaker::createTalisman(std::string_view name, const MexTransform3d& transform)
{
    if (!knownObject(VLPhysHandHeldObjectDataStore::instance().isTalisman(name), "talisman", name))
        return nullptr;
    return placed(new VLLogTalismanObject(name), transform);
}
