// The broker's order messages (ordermessages.hpp): their senders, their receivers and the common
// path of a received order.
//
// Authority: an order, and the order-ended message, come only from the player who drives the race
// of the ordered actor (for type 21 the one the command id names); an order's command id must name
// the actor at offset 5. A peer's order for an actor driven here would take it over: it is dropped
// like any other order from a player without the authority. Targets may be any race's.

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/receivedmessage.hpp"

namespace
{
// Reads the order; false, and the message dropped, when the reader failed.
template <typename Message>
bool readOrder(VLLogReceivedMessage& message, Message& order)
{
    order.read(message.reader());
    if (message.reader().ok())
        return true;
    message.drop();
    return false;
}

// The actor that the command id names, when the sender drives its race; null, and the message
// dropped, when it does not; null, uncounted, when the actor is not here.
VLLogActor* actorOfCommand(VLLogReceivedMessage& message, const VLLogWireCommandId& commandId)
{
    VLLogActor* pActor = nullptr;
    if (!VLLogMessageBroker::actorFromId(commandId.actorId, &pActor))
        return nullptr;
    if (!message.senderDrivesRace(pActor->race()))
    {
        message.drop();
        return nullptr;
    }
    return pActor;
}

// The ordered actor of a received order, as actorOfCommand, once the command id names it; null,
// uncounted, for a mobile-only order and an actor that is not mobile.
VLLogActor* orderedActor(VLLogReceivedMessage& message, std::uint16_t actorId, const VLLogWireCommandId& commandId,
                         bool mobileOnly)
{
    if (commandId.actorId != actorId)
    {
        message.drop();
        return nullptr;
    }
    VLLogActor* pActor = actorOfCommand(message, commandId);
    return pActor && (!mobileOnly || pActor->isMobile()) ? pActor : nullptr;
}

VLLogActor* otherActor(std::uint16_t id)
{
    VLLogActor* pActor = nullptr;
    return VLLogMessageBroker::actorFromId(id, &pActor);
}
} // namespace

void VLLogMessageBroker::receivePickUp(VLLogReceivedMessage& message)
{
    VLLogPickUpMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, true))
        return;
    VLLogHandHeldObject* pObject = nullptr;
    if (!VLLogScenarioImpl::instance().worldObjectsStore().nearestObject(order.point, &pObject))
        return;
    // Checked: there is no pick-up operation to give yet.
}

void VLLogMessageBroker::receiveAttack(VLLogReceivedMessage& message)
{
    VLLogAttackMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, false) ||
        !otherActor(order.targetId))
        return;
    // Checked: there is no attack operation to give yet.
}

void VLLogMessageBroker::receiveMoveTo(VLLogReceivedMessage& message)
{
    VLLogMoveToMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, true))
        return;
}

void VLLogMessageBroker::receiveFollow(VLLogReceivedMessage& message)
{
    VLLogFollowMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, false) ||
        !otherActor(order.targetId))
        return;
    // Checked: there is no follow operation to give yet.
}

void VLLogMessageBroker::receiveOrderEnded(VLLogReceivedMessage& message)
{
    VLLogOrderEndedMessage ended;
    if (!readOrder(message, ended))
        return;
    VLLogActor* pActor = actorOfCommand(message, ended.commandId);
    if (!pActor)
        return;
}

void VLLogMessageBroker::receiveMoveAndTurn(VLLogReceivedMessage& message)
{
    VLLogMoveAndTurnMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, true))
        return;
    // Checked: there is no move-and-turn operation to give yet.
}

void VLLogMessageBroker::receiveCounterattack(VLLogReceivedMessage& message)
{
    VLLogCounterattackMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, true) ||
        !otherActor(order.attackerId))
        return;
    // Checked: there is no counterattack operation to give yet.
}

void VLLogMessageBroker::receiveEatCorpse(VLLogReceivedMessage& message)
{
    VLLogEatCorpseMessage order;
    if (!readOrder(message, order) || !orderedActor(message, order.actorId, order.commandId, true))
        return;
    VLLogCorpse* pCorpse = nullptr;
    if (!worldObjectFromId(order.corpseId, &pCorpse))
        return;
    // Checked: there is no eat-corpse operation to give yet.
}
