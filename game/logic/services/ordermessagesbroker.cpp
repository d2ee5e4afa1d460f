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
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/counterattackoperation.hpp"
#include "game/logic/orders/eatcorpseoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "world/entity.hpp"

#include <cmath>

namespace
{
// Reads the order; false, and the message dropped, when the reader failed.
template <typename Message>
bool readOrder(VLLogReceivedMessage& message, Message& order)
{
    // The fields are read first and the reader is asked once afterwards, so an order may be half
    // filled when this returns false. Callers must return without looking at it.
    order.read(message.reader());
    if (message.reader().ok())
        return true;
    message.drop();
    return false;
}

// The actor that the command id names, when the sender drives its race; null, and the message
// dropped, when it does not; null, uncounted, when the actor is not here.
VLLogActor* actorOfCommand(VLLogReceivedMessage& message, const VLLogCommandId& commandId)
{
    // The race comes from the actor itself, so authority can be judged only after the lookup
    // succeeds. An unknown id therefore ends quietly, while a known actor driven by someone else
    // costs the sender a dropped message.
    VLLogActor* pActor = nullptr;
    if (!VLLogMessageBroker::actorFromId(commandId.actorId(), &pActor))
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
VLLogActor* orderedActor(VLLogReceivedMessage& message, std::uint16_t actorId, const VLLogCommandId& commandId,
                         bool mobileOnly)
{
    // Authority is tested on the actor in the command id, while the order names its actor
    // separately. This comparison ties the two together: with actorId 7 and a command id naming 9,
    // the message is dropped before any lookup, so the right to order 9 gives no hold over 7.
    if (commandId.actorId() != actorId)
    {
        message.drop();
        return nullptr;
    }
    VLLogActor* pActor = actorOfCommand(message, commandId);
    // The mobile test comes after the authority test and does not call drop(), so a permitted
    // sender's order for an immobile actor is ignored without being counted against the message.
    return pActor && (!mobileOnly || pActor->isMobile()) ? pActor : nullptr;
}

// Looks up a target or opponent without asking who drives its race, unlike actorOfCommand. Use it
// for the second actor of an order, not for the one that is to obey.
VLLogActor* otherActor(std::uint16_t id)
{
    VLLogActor* pActor = nullptr;
    return VLLogMessageBroker::actorFromId(id, &pActor);
}

// The navigation body of a mobile actor of the id; null for another actor, or without navigation.
NavMobileActor* navigationBodyOf(std::uint16_t id)
{
    // The order of the tests matters: the actor must be found before isMobile() is called on it,
    // and hasNavigation() must hold before navigation() is used. pBody counts as set only when
    // mobileActorById succeeds.
    VLLogActor* pActor = nullptr;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    NavMobileActor* pBody = nullptr;
    if (!VLLogMessageBroker::actorFromId(id, &pActor) || !pActor->isMobile() || !scenario.hasNavigation() ||
        !scenario.navigation().terrain().mobileActorById(id, pBody))
        return nullptr;
    return pBody;
}

// Senders write the queue mode alone: bit 2 and above are 0.
std::uint32_t modeWord(std::uint32_t mode)
{
    // Higher bits are cut off whatever the caller passes, so a mode of 4 goes out as 0.
    return mode & vllogordermode::queueModeBits;
}
} // namespace

// Common end of the order senders, which leave the command id empty. The id is made from the
// order's actor, which is what orderedActor compares on the other side, and must be set before
// encoding. The returned id is the same one that the receivers' copies carry, so passing it to
// sendOrderEnded later ends those copies.
template <typename Message>
VLLogCommandId VLLogMessageBroker::sendOrder(Message& order)
{
    order.commandId = VLLogCommandId::next(order.actorId);
    order.mode = modeWord(order.mode);
    VLLogMessageBuffer buffer;
    sendToAll(vlLogEncode(buffer, order));
    return order.commandId;
}

VLLogCommandId VLLogMessageBroker::sendPickUp(std::uint16_t actorId, const MexPoint3d& point, std::uint32_t mode)
{
    // The empty braces hold the place of the command id, which sendOrder fills in. The other
    // senders follow the same pattern, and the values must stay in the message's own field order.
    VLLogPickUpMessage order{actorId, point, {}, mode};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendAttack(std::uint16_t actorId, std::uint16_t targetId, std::uint32_t mode)
{
    VLLogAttackMessage order{actorId, targetId, {}, mode};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendMoveTo(std::uint16_t actorId, const MexPoint3d& destination, float tolerance,
                                              std::uint32_t mode, bool ontoPlaceOfPower)
{
    VLLogMoveToMessage order{actorId, destination, tolerance, {}, mode, ontoPlaceOfPower};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendFollow(std::uint16_t actorId, std::uint16_t targetId, std::uint32_t mode,
                                              bool flag)
{
    VLLogFollowMessage order{actorId, targetId, {}, mode, flag};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendMoveAndTurn(std::uint16_t actorId, const MexPoint3d& position,
                                                   const MexPoint3d& facePoint, std::uint32_t firstFlag,
                                                   std::uint32_t secondFlag, std::uint32_t thirdFlag,
                                                   std::uint32_t mode)
{
    // The two points share a type, and so do the three flags, so swapped arguments would still
    // compile; keep this order in step with the message.
    VLLogMoveAndTurnMessage order{actorId, position, facePoint, firstFlag, secondFlag, thirdFlag, {}, mode};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendCounterattack(std::uint16_t actorId, std::uint16_t attackerId,
                                                     std::uint32_t value, std::uint32_t mode)
{
    VLLogCounterattackMessage order{actorId, attackerId, value, {}, mode};
    return sendOrder(order);
}

VLLogCommandId VLLogMessageBroker::sendEatCorpse(std::uint16_t actorId, std::uint16_t corpseId, std::uint32_t mode)
{
    VLLogEatCorpseMessage order{actorId, corpseId, {}, mode};
    return sendOrder(order);
}

// Tells the other players that an order is over. The final position and heading are added when the
// actor has a navigation body here; otherwise hasFinalPosition is left as constructed and the
// message serves to cancel the order by its id.
void VLLogMessageBroker::sendOrderEnded(const VLLogCommandId& commandId)
{
    VLLogOrderEndedMessage ended;
    ended.commandId = commandId;
    if (const NavMobileActor* pBody = navigationBodyOf(commandId.actorId()))
    {
        // The body faces along its entity's x axis.
        MexVec3 direction;
        pBody->entity().globalTransform().xBasis(direction);
        ended.hasFinalPosition = true;
        ended.position = pBody->position();
        // The heading is an angle in the horizontal plane in radians, and z plays no part. A body
        // facing (0, 1) gives atan2(1, 0), about 1.571, which receiveOrderEnded turns back into
        // (0, 1) with cosine and sine.
        ended.heading = std::atan2(direction.y(), direction.x());
    }
    VLLogMessageBuffer buffer;
    sendToAll(vlLogEncode(buffer, ended));
}

// Marks the operation before passing it on, because giveReceivedOrder may delete it and nothing
// may touch it afterwards. The command id set here is what lets a later order-ended message find
// and cancel this copy.
void VLLogMessageBroker::giveReceivedCopy(VLLogActor* pActor, VLLogOperation* pOperation,
                                          const VLLogCommandId& commandId, std::uint32_t modeWord)
{
    pOperation->setCommandId(commandId);
    pOperation->setNetworkCopy(true);
    // The received word carries two things, which are separated here: the queue mode and the
    // follow-until-death flag.
    giveReceivedOrder(pActor, pOperation, vllogordermode::queueMode(modeWord),
                      vllogordermode::followsUntilDeath(modeWord));
}

// Takes over the operation in all cases: it goes to the operations minister, becomes the
// sub-operation of the order at the front of the queue, or is deleted. Callers must not use the
// pointer after the call.
void VLLogMessageBroker::giveReceivedOrder(VLLogActor* pActor, VLLogOperation* pOperation, std::uint32_t mode,
                                           bool followUntilDeath)
{
    if (followUntilDeath)
        pOperation->setFollowUntilDeathOrTermination(true);
    if (mode != vllogordermode::SUB_OPERATION)
    {
        VLLogIOperationsMinister::issue(pActor, pOperation, static_cast<std::int32_t>(mode));
        return;
    }
    VLLogIStrategyQueue& queue = pActor->strategyQueue();
    // A sub-operation needs a parent. With an empty queue there is no order to hang it on, so it
    // is discarded instead of being issued as an order of its own.
    if (queue.isEmpty())
    {
        delete pOperation;
        return;
    }
    VLLogOperation* pFront = queue.front();
    // The front order may still be waiting to begin; it is started first so that the sub-operation
    // is attached to an order already under way.
    if (!pFront->isStarted())
        pFront->start();
    pFront->setSubOperation(pOperation);
}

// The message names a point rather than an object, so the receiver picks the object nearest to
// that point in its own world. If none is found, the order lapses without a drop. The condition
// below stops at the first failure, so orderedActor never sees an order that was not read
// properly.
void VLLogMessageBroker::receivePickUp(VLLogReceivedMessage& message)
{
    VLLogPickUpMessage order;
    VLLogActor* pActor = nullptr;
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, true)))
        return;
    // isMobile() has already been tested, but the operation needs the derived type. The cast
    // supplies it, and its null result is checked before use.
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    VLLogHandHeldObject* pObject = nullptr;
    if (!pMobile || !VLLogScenarioImpl::instance().worldObjectsStore().nearestObject(order.point, &pObject))
        return;
    giveReceivedCopy(pActor, new VLLogPickUpObjectOperation(pMobile, pObject), order.commandId, order.mode);
}

void VLLogMessageBroker::receiveAttack(VLLogReceivedMessage& message)
{
    VLLogAttackMessage order;
    VLLogActor* pActor = nullptr;
    VLLogActor* pTarget = nullptr;
    // False lets immobile actors attack too. The target is looked up last, after the sender's
    // authority is settled, and one that is not known here ends the order quietly.
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, false)) ||
        !(pTarget = otherActor(order.targetId)))
        return;
    giveReceivedCopy(pActor, new VLLogAttackOperation(pActor, pTarget), order.commandId, order.mode);
}

void VLLogMessageBroker::receiveMoveTo(VLLogReceivedMessage& message)
{
    VLLogMoveToMessage order;
    VLLogActor* pActor = nullptr;
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, true)))
        return;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    if (!pMobile)
        return;
    auto* pMove = new VLLogMoveToOperation(pMobile, order.destination, true, order.tolerance);
    // Set before the hand-over, since giveReceivedCopy may delete the operation.
    pMove->setOntoPlaceOfPower(order.ontoPlaceOfPower);
    giveReceivedCopy(pActor, pMove, order.commandId, order.mode);
}

void VLLogMessageBroker::receiveFollow(VLLogReceivedMessage& message)
{
    VLLogFollowMessage order;
    VLLogActor* pActor = nullptr;
    VLLogActor* pTarget = nullptr;
    // As with an attack, the ordered actor need not be mobile and the target may belong to any
    // race; both must be known here or no operation is made.
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, false)) ||
        !(pTarget = otherActor(order.targetId)))
        return;
    auto* pFollow = new VLLogFollowOperation(pActor, pTarget, false);
    pFollow->setFlag(order.flag);
    giveReceivedCopy(pActor, pFollow, order.commandId, order.mode);
}

// This message has no separate actor id, so actorOfCommand is enough and there is nothing to
// compare. The order is cancelled first, and only then is the body considered for its final
// position.
void VLLogMessageBroker::receiveOrderEnded(VLLogReceivedMessage& message)
{
    VLLogOrderEndedMessage ended;
    if (!readOrder(message, ended))
        return;
    VLLogActor* pActor = actorOfCommand(message, ended.commandId);
    if (!pActor)
        return;
    pActor->cancelOrderByCommandId(ended.commandId);
    NavMobileActor* pBody = ended.hasFinalPosition ? navigationBodyOf(ended.commandId.actorId()) : nullptr;
    // A body still moving after the cancellation is left alone: giving it the final position would
    // replace the destination it is heading for.
    if (!pBody || pBody->isMoving())
        return;
    // The copy walks to where its owner's actor ended the order and turns as it did, until the
    // latency has passed.
    auto* pDestination = new NavExplicitDestination(pBody, ended.position, 0);
    // Zero tolerance asks for the exact spot that the owner reported, not merely its
    // neighbourhood.
    pDestination->setTolerance(0.0f);
    pDestination->setFinalHeading(MexVec2(std::cos(ended.heading), std::sin(ended.heading)));
    // The expiry is an absolute world time. At world time 100.0 with an estimated latency of 0.2,
    // the correction lapses at 100.2, so it does not hold the body indefinitely.
    pDestination->setExpiryTime(worldTimeNow() + VLLogNetwork::instance().estimatedLatency());
    pBody->setDestination(NavMobileActor::Destination(pDestination));
}

void VLLogMessageBroker::receiveMoveAndTurn(VLLogReceivedMessage& message)
{
    VLLogMoveAndTurnMessage order;
    VLLogActor* pActor = nullptr;
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, true)))
        return;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    if (!pMobile)
        return;
    // Both points are passed on as received; turning the message's flag words into settings is
    // left to fromMessageFlags.
    giveReceivedCopy(pActor,
                     VLLogMoveAndTurnOperation::fromMessageFlags(pMobile, order.position, order.facePoint,
                                                                 order.firstFlag, order.secondFlag),
                     order.commandId, order.mode);
}

void VLLogMessageBroker::receiveCounterattack(VLLogReceivedMessage& message)
{
    VLLogCounterattackMessage order;
    VLLogActor* pActor = nullptr;
    VLLogActor* pOpponent = nullptr;
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, true)) ||
        !(pOpponent = otherActor(order.attackerId)))
        return;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    if (!pMobile)
        return;
    // The value travels as an unsigned word and becomes signed again here, so a sender's -1, sent
    // as 4294967295, arrives as -1.
    giveReceivedCopy(pActor,
                     new VLLogCounterattackOperation(pMobile, pOpponent, static_cast<std::int32_t>(order.value)),
                     order.commandId, order.mode);
}

void VLLogMessageBroker::receiveEatCorpse(VLLogReceivedMessage& message)
{
    VLLogEatCorpseMessage order;
    VLLogActor* pActor = nullptr;
    if (!readOrder(message, order) || !(pActor = orderedActor(message, order.actorId, order.commandId, true)))
        return;
    VLLogCorpse* pCorpse = nullptr;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    // The corpse is found by its id, unlike the object of a pick-up, which is found by position. A
    // corpse no longer known here ends the order without a drop.
    if (!pMobile || !worldObjectFromId(order.corpseId, &pCorpse))
        return;
    giveReceivedCopy(pActor, new VLLogEatCorpseOperation(pMobile, pCorpse), order.commandId, order.mode);
}
