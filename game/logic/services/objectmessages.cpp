// The messages of the world's objects and of the races: objects picked up, used, given and
// dropped (14, 45 to 47), mana for a master wizard (15), places of power released and occupied
// (16, 17), corpses gone (27), the targets of immobile behaviours (28, 29) and a race's count of
// gooey blob masses (61), and an immobile actor's use (63, ours).
//
// Who may send each: 14 the driver of the actor or the host (the host gives a client wizard's
// starting sprites); 15 to 17 the host; 27, the end of a corpse raised, the host or a player whose
// casters raise the dead; 28, 29 and 45 to 47 the driver of the actor at offset 5; 61 the host or
// the driver of the race; 63 (ours, an immobile actor used) the driver of the user's race, or the
// host for a use by the rules. Targets, objects and receivers may be any race's.

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/services/senderspells.hpp"

#include "game/data/classdata.hpp"
#include "game/data/spelldata.hpp"
#include "maths/transform3d.hpp"

namespace
{
// The place of power ids begin here; type 17 carries the id less this.
constexpr std::uint32_t firstPlaceOfPowerId = 7000;
constexpr std::uint32_t largestWorldId = 0xFFFF;

enum class Kind
{
    ANY,
    MOBILE,
    IMMOBILE
};

// The actor of the id when the scenario has it and it is of the kind; null otherwise.
VLLogActor* actorOfKind(std::uint16_t id, Kind kind)
{
    VLLogActor* pActor = nullptr;
    if (!VLLogMessageBroker::actorFromId(id, &pActor))
        return nullptr;
    if ((kind == Kind::MOBILE && !pActor->isMobile()) || (kind == Kind::IMMOBILE && !pActor->isImmobile()))
        return nullptr;
    return pActor;
}

// The actor at offset 5 for a message only its driver may send: null, and the message dropped
// (counted), when the sender does not drive its race; null, uncounted, when it is missing or not of
// the kind.
VLLogActor* drivenActor(VLLogReceivedMessage& message, std::uint16_t id, Kind kind, bool hostToo)
{
    VLLogActor* pActor = nullptr;
    if (!VLLogMessageBroker::actorFromId(id, &pActor))
        return nullptr;
    if (!message.senderDrivesRace(pActor->race()) && !(hostToo && message.senderIsHost()))
    {
        message.drop();
        return nullptr;
    }
    return actorOfKind(id, kind);
}

// False, and the message dropped, when its reader failed.
bool readOk(VLLogReceivedMessage& message)
{
    if (message.reader().ok())
        return true;
    message.drop();
    return false;
}

// The object of the world id in the list; null when the list holds none.
template <class Object, class List>
Object* heldObject(const List& list, std::uint16_t objectId)
{
    for (Object* pObject : list)
        if (pObject && pObject->clientData() == objectId)
            return pObject;
    return nullptr;
}

// The object of the world id among all that the actor holds.
VLLogInventoryObject* heldObject(VLLogActor& actor, std::uint16_t objectId)
{
    VLLogInventory& inventory = actor.inventory();
    if (VLLogInventoryObject* pObject = heldObject<VLLogUseableInventoryObject>(inventory.useableObjects(), objectId))
        return pObject;
    return heldObject<VLLogNonUseableInventoryObject>(inventory.nonUseableObjects(), objectId);
}

// False, and the message dropped, unless the host sent it.
bool fromHost(VLLogReceivedMessage& message)
{
    if (message.senderIsHost())
        return true;
    message.drop();
    return false;
}
} // namespace

void VLLogMessageBroker::sendPickedUp(std::uint16_t actorId, std::uint16_t objectId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::PICKED_UP);
    out.u16(actorId);
    out.u16(objectId);
    sendToAll(out);
}

void VLLogMessageBroker::receivePickedUp(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const std::uint16_t objectId = in.u16();
    VLLogActor* pActor = nullptr;
    VLLogHandHeldObject* pObject = nullptr;
    if (!readOk(message) || !(pActor = drivenActor(message, actorId, Kind::MOBILE, true)) ||
        !VLLogScenarioImpl::instance().worldObjectsStore().findObjectById(objectId, &pObject))
        return;
    pActor->pickUpObject(*pObject, true);
}

void VLLogMessageBroker::sendManaToMaster(std::uint16_t actorId, std::int32_t amount)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::MANA_TO_MASTER);
    out.u16(actorId);
    out.i32(amount);
    sendToAll(out);
}

void VLLogMessageBroker::receiveManaToMaster(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const std::int32_t amount = in.i32();
    VLLogActor* pActor = nullptr;
    if (!readOk(message) || !fromHost(message) || !(pActor = actorOfKind(actorId, Kind::MOBILE)))
        return;
    pActor->giveManaToMasterWizard(static_cast<float>(amount));
}

void VLLogMessageBroker::sendPlaceOfPowerReleased(std::uint16_t placeId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::PLACE_OF_POWER_RELEASED);
    out.u16(placeId);
    sendToAll(out);
}

void VLLogMessageBroker::receivePlaceOfPowerReleased(VLLogReceivedMessage& message)
{
    const std::uint16_t placeId = message.reader().u16();
    if (placeId < firstPlaceOfPowerId)
        message.reader().fail();
    if (!readOk(message) || !fromHost(message))
        return;
    if (VLLogPlaceOfPower* pPlace = VLLogScenarioImpl::instance().placeOfPowerById(placeId))
    {
        if (pPlace->isOccupied())
            pPlace->releaseOccupier();
        pPlace->updateState();
    }
}

void VLLogMessageBroker::sendPlaceOfPowerOccupied(std::uint16_t placeId, std::uint16_t actorId)
{
    if (placeId < firstPlaceOfPowerId)
        return; // not a place of power: nothing is sent
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::PLACE_OF_POWER_OCCUPIED);
    out.u16(actorId);
    out.u16(static_cast<std::uint16_t>(placeId - firstPlaceOfPowerId));
    sendToAll(out);
}

void VLLogMessageBroker::receivePlaceOfPowerOccupied(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const std::uint32_t placeId = in.u16() + firstPlaceOfPowerId;
    if (placeId > largestWorldId)
        in.fail();
    VLLogActor* pActor = nullptr;
    if (!readOk(message) || !fromHost(message) || !(pActor = actorOfKind(actorId, Kind::MOBILE)))
        return;
    // A place past the last is dropped.
    if (VLLogPlaceOfPower* pPlace = VLLogScenarioImpl::instance().placeOfPowerById(placeId))
    {
        pPlace->setOccupier(pActor);
        pPlace->updateState();
    }
}

void VLLogMessageBroker::sendCorpseGone(std::uint16_t corpseId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::CORPSE_GONE);
    out.u16(corpseId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveCorpseGone(VLLogReceivedMessage& message)
{
    const std::uint16_t corpseId = message.reader().u16();
    VLLogCorpse* pCorpse = nullptr;
    if (!readOk(message) || !worldObjectFromId(corpseId, &pCorpse))
        return;
    if (!message.senderIsHost() && !vlLogSenderCanCastClass(message, RAISE_DEAD))
    {
        message.drop();
        return;
    }
    pCorpse->stopUpdates();
}

namespace
{
// The behaviour of the immobile actor of the world id; null without one.
VLLogImmobileBehaviour* behaviourOf(std::uint16_t actorId)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasActor(actorId))
        return nullptr;
    auto* pActor = dynamic_cast<VLLogImmobileActor*>(&scenario.actor(actorId));
    return pActor && pActor->hasBehaviour() ? &pActor->behaviour() : nullptr;
}
} // namespace

void VLLogMessageBroker::sendBehaviourTargetSet(std::uint16_t actorId, std::uint16_t targetId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::BEHAVIOUR_TARGET_SET);
    out.u16(actorId);
    out.u16(targetId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveBehaviourTargetSet(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const std::uint16_t targetId = in.u16();
    if (!readOk(message) || !drivenActor(message, actorId, Kind::IMMOBILE, false))
        return;
    // The behaviour looks the target up itself: a corpse is no actor, and a spell-casting
    // behaviour drops its old target even when the id names nothing.
    if (VLLogImmobileBehaviour* pBehaviour = behaviourOf(actorId))
        pBehaviour->setTargetById(targetId);
}

void VLLogMessageBroker::sendBehaviourTargetCleared(std::uint16_t actorId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::BEHAVIOUR_TARGET_CLEARED);
    out.u16(actorId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveBehaviourTargetCleared(VLLogReceivedMessage& message)
{
    const std::uint16_t actorId = message.reader().u16();
    if (!readOk(message) || !drivenActor(message, actorId, Kind::IMMOBILE, false))
        return;
    if (VLLogImmobileBehaviour* pBehaviour = behaviourOf(actorId))
        pBehaviour->clearTarget();
}

void VLLogMessageBroker::sendUseObjectOn(std::uint16_t actorId, std::uint16_t objectId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::OBJECT_USED);
    out.u16(actorId);
    out.u16(objectId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveObjectUsed(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const std::uint16_t objectId = in.u16();
    VLLogActor* pActor = nullptr;
    if (!readOk(message) || !(pActor = drivenActor(message, actorId, Kind::MOBILE, false)))
        return;
    if (auto* pObject = heldObject<VLLogUseableInventoryObject>(pActor->inventory().useableObjects(), objectId))
        pObject->useOn(*pActor, true);
}

void VLLogMessageBroker::sendGiveObject(std::uint16_t giverId, std::uint16_t objectId, std::uint16_t receiverId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::OBJECT_GIVEN);
    out.u16(giverId);
    out.u16(objectId);
    out.u16(receiverId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveObjectGiven(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t giverId = in.u16();
    const std::uint16_t objectId = in.u16();
    const std::uint16_t receiverId = in.u16();
    VLLogActor* pGiver = nullptr;
    VLLogActor* pReceiver = nullptr;
    if (!readOk(message) || !(pGiver = drivenActor(message, giverId, Kind::MOBILE, false)) ||
        !(pReceiver = actorOfKind(receiverId, Kind::MOBILE)))
        return;
    if (VLLogInventoryObject* pObject = heldObject(*pGiver, objectId))
        pObject->giveTo(*pReceiver);
}

void VLLogMessageBroker::sendDropObject(std::uint16_t actorId, std::uint16_t objectId, const MexTransform3d& transform)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::OBJECT_DROPPED);
    out.u16(actorId);
    out.transform(transform);
    out.u16(objectId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveObjectDropped(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t actorId = in.u16();
    const MexTransform3d transform = in.transform();
    const std::uint16_t objectId = in.u16();
    VLLogActor* pActor = nullptr;
    if (!readOk(message) || !(pActor = drivenActor(message, actorId, Kind::MOBILE, false)))
        return;
    if (VLLogInventoryObject* pObject = heldObject(*pActor, objectId))
        pObject->placeInWorld(transform);
}

void VLLogMessageBroker::sendRaceBlobCount(std::int32_t race, std::uint16_t count)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::RACE_BLOB_COUNT);
    out.u16(count);
    out.u32(static_cast<std::uint32_t>(race));
    sendToAll(out);
}

void VLLogMessageBroker::receiveRaceBlobCount(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t count = in.u16();
    const std::int32_t race = in.race();
    if (!readOk(message))
        return;
    if (!message.senderIsHost() && !message.senderDrivesRace(race))
    {
        message.drop();
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (scenario.hasRaces())
        scenario.race(race).setGooeyBlobCount(count);
}

void VLLogMessageBroker::sendImmobileUsed(std::uint16_t userId, std::uint16_t actorId, std::uint16_t replacementId)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::IMMOBILE_USED);
    out.u16(userId);
    out.u16(actorId);
    out.u16(replacementId);
    sendToAll(out);
}

void VLLogMessageBroker::receiveImmobileUsed(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t userId = in.u16();
    const std::uint16_t actorId = in.u16();
    const std::uint16_t replacementId = in.u16();
    if (!readOk(message))
        return;
    auto* pUsed = dynamic_cast<VLLogImmobileActor*>(actorOfKind(actorId, Kind::IMMOBILE));
    VLLogActor* pUser = nullptr;
    if (!pUsed || pUsed->isDead() || (userId != 0 && !actorFromId(userId, &pUser)))
        return;
    // The user's driver tells of a use, the host of one by the rules; only a usable actor is used.
    const bool fromUser = pUser ? message.senderDrivesRace(pUser->race()) : message.senderIsHost();
    if (!fromUser || !pUsed->immobileData().usable())
    {
        message.drop();
        return;
    }
    // The replacement the host announced, when it is here and of the class the used actor names;
    // on the host, for a use made elsewhere, the one it made at the user's request.
    VLLogImmobileActor* pReplacement = nullptr;
    if (replacementId == 0)
        pReplacement = takeRequestedReplacement(actorId);
    else if (replacementId != actorId)
        pReplacement = dynamic_cast<VLLogImmobileActor*>(actorOfKind(replacementId, Kind::IMMOBILE));
    const VLPhysImmobileObjectData& data = pUsed->immobileData();
    if (pReplacement && (pReplacement->isDead() || !data.hasReplacementModelWhenUsed() ||
                         pReplacement->physicalData().name() != data.replacementModelWhenUsed()))
        pReplacement = nullptr;
    pUsed->useFromNetwork(pReplacement);
}
