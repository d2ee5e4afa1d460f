#pragma once
// VLLogMessageBroker: replicates the logic of a network game. A sender packs an event into a logic
// message (messagecodec.hpp) and hands it to the network layer for every other player; each other
// player's broker checks the message and makes the same change to its copy of the world.
//
// Receiving: while buffering is on, messages are kept in arrival order (at most 65,536 messages and
// 16 MiB; beyond either they are dropped); otherwise anything kept is applied first, then the
// message. A message is dispatched on its type to that type's receiver (messagedispatch.cpp), which
// applies it at once. A message that is too short for its type, or that its receiver finds out of
// range, not finite or from a sender without the authority for it, is dropped and counted; types
// 35 and those above 63 are ignored.
//
// Authority: receivers get the sender's player id. The multiplayer set-up tells the broker which
// races each player drives (setRacesOfPlayer); a player it was not told of drives none. The host is
// read from the network's player list at each receipt, so after a migration the successor is host.
//
// The concrete broker (the game screens') answers the player and session callbacks and switches
// the buffering. At most one broker exists; it registers itself with VLLogNetwork. Main thread only.

#include "game/logic/orders/commandid.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/services/messagetypes.hpp"

#include "containers/string.hpp"
#include "network/error.hpp"
#include "navigation/bodystate.hpp"
#include "network/messagehandler.hpp"

#include <bitset>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

class MexPoint3d;
class MexTransform3d;
class VLLogActor;
class VLLogCorpse;
class VLLogImmobileActor;
class VLLogMessageBrokerImpl;
class VLLogMessageWriter;
class VLLogReceivedMessage;
class VLLogScore;
class MexPoint3d;
class MexTransform3d;
class VLLogOperation;
class VLLogSpell;
class SpellTacticTargeter;
struct VLLogActorCreationRecord;
struct VLLogCaughtActor;
struct VLLogEnchantmentRecord;
struct VLLogReceivedCast;

class VLLogMessageBroker : public NetMessageHandler
{
public:
    using PlayerId = std::uint32_t;
    // Bit r stands for race r (0 to 8).
    using RaceMask = std::uint16_t;
    static constexpr RaceMask raceBit(int race) { return static_cast<RaceMask>(1u << race); }

    // The flags of a send: bit 1 sends at once instead of in the next compound packet; NO_GUARANTEED
    // changes nothing. Every sender of the catalogue passes NO_SPECIAL_FLAGS.
    enum SendFlags : int
    {
        NO_SPECIAL_FLAGS = 0,
        NO_GUARANTEED = 1,
        SEND_AT_ONCE = 2
    };

    // At most this much is kept while buffering.
    static constexpr std::uint32_t maximumBufferedMessages = 65536;
    static constexpr std::uint32_t maximumBufferedBytes = 16u << 20;

    // Reads the navigation packet rate ("network\max navigation space packets per second", the
    // default value, local machine) and registers with VLLogNetwork. Buffering is off.
    VLLogMessageBroker();
    // Clears the registration; messages still kept are discarded.
    ~VLLogMessageBroker() override;
    VLLogMessageBroker(const VLLogMessageBroker&) = delete;
    VLLogMessageBroker& operator=(const VLLogMessageBroker&) = delete;

    void messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length) override;
    // Called after a received message made the local player's own wizard or gave it its spells.
    virtual void playerWizardChanged();
    // The navigation-space message (type 31) of the actors driven here that changed, at most once
    // per navigation packet interval (world time), with the network's maximum ping plus the
    // interval as the horizon. False while the interval runs, without a navigation space, below
    // 26 free bytes or when nothing changed; the bytes stay valid until the next call.
    bool fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room) override;

    // Through NetNetwork::broadcastMessage (mode 1 with SEND_AT_ONCE, else 0); the network's result.
    NetError sendToAll(const std::uint8_t* pBytes, std::uint32_t length, int flags);
    // A writer's message; one that failed is not sent (SEND_FAILED).
    NetError sendToAll(const VLLogMessageWriter& message, int flags = NO_SPECIAL_FLAGS);
    // Through NetNetwork::sendMessage; the flags are not used.
    NetError sendToPlayer(PlayerId player, const std::uint8_t* pBytes, std::uint32_t length, int flags);

    // Type 32: this computer's world time, sent by the host every 10 s (VLLogNetwork::update).
    void sendWorldTime();

    // The world's objects and the races (objectmessages.cpp).
    // Type 14: the actor picked the object up from the world.
    void sendPickedUp(std::uint16_t actorId, std::uint16_t objectId);
    // Type 15: mana for the actor's master wizard (nothing sends it: every computer pays itself).
    void sendManaToMaster(std::uint16_t actorId, std::int32_t amount);
    // Type 16: the place of power (its id, 7,000 or more) lost its occupier; host only.
    void sendPlaceOfPowerReleased(std::uint16_t placeId);
    // Type 17: the actor occupies the place of power; host only. Nothing for an id below 7,000.
    void sendPlaceOfPowerOccupied(std::uint16_t placeId, std::uint16_t actorId);
    // Type 27: the corpse went away.
    void sendCorpseGone(std::uint16_t corpseId);
    // Types 28 and 29: the immobile actor's behaviour took, or dropped, a target.
    void sendBehaviourTargetSet(std::uint16_t actorId, std::uint16_t targetId);
    void sendBehaviourTargetCleared(std::uint16_t actorId);
    // Types 45 to 47: an inventory object used by its holder, given to another, dropped into the world.
    void sendUseObjectOn(std::uint16_t actorId, std::uint16_t objectId);
    void sendGiveObject(std::uint16_t giverId, std::uint16_t objectId, std::uint16_t receiverId);
    void sendDropObject(std::uint16_t actorId, std::uint16_t objectId, const MexTransform3d& transform);
    // Type 61: the race's new count of gooey blob masses.
    void sendRaceBlobCount(std::int32_t race, std::uint16_t count);
    // Type 63 (ours): the user (0 for the rules) used the immobile actor, which the replacement of
    // that id (0 for none made here) took the place of.
    void sendImmobileUsed(std::uint16_t userId, std::uint16_t actorId, std::uint16_t replacementId);

    // The orders (ordermessages.hpp): each sender makes the order's command id from the actor's
    // world id (VLLogCommandId::next), sends it with the queue mode (0 to 3) and returns it.
    VLLogCommandId sendPickUp(std::uint16_t actorId, const MexPoint3d& point, std::uint32_t mode);
    VLLogCommandId sendAttack(std::uint16_t actorId, std::uint16_t targetId, std::uint32_t mode);
    VLLogCommandId sendMoveTo(std::uint16_t actorId, const MexPoint3d& destination, float tolerance,
                              std::uint32_t mode, bool ontoPlaceOfPower);
    VLLogCommandId sendFollow(std::uint16_t actorId, std::uint16_t targetId, std::uint32_t mode, bool flag);
    VLLogCommandId sendMoveAndTurn(std::uint16_t actorId, const MexPoint3d& position, const MexPoint3d& facePoint,
                                   std::uint32_t firstFlag, std::uint32_t secondFlag, std::uint32_t thirdFlag,
                                   std::uint32_t mode);
    VLLogCommandId sendCounterattack(std::uint16_t actorId, std::uint16_t attackerId, std::uint32_t value,
                                     std::uint32_t mode);
    VLLogCommandId sendEatCorpse(std::uint16_t actorId, std::uint16_t corpseId, std::uint32_t mode);
    // Type 21: the order of that id has ended; with the position and heading of the actor's
    // navigation body when the actor it names is mobile.
    void sendOrderEnded(const VLLogCommandId& commandId);
    // The common path of a received order, which the broker owns from the call: marked to be
    // followed until death or termination when the flag says so; modes 0 to 2 go through the
    // operations minister; mode 3 becomes the sub-operation of the front operation of the actor's
    // queue (started first when it is not), and is deleted when the queue is empty.
    static void giveReceivedOrder(VLLogActor* pActor, VLLogOperation* pOperation, std::uint32_t mode,
                                  bool followUntilDeath);
    // A received order's operation, which the broker owns from the call, as a network copy with
    // the command id, given through giveReceivedOrder with the mode word's queue mode and flag.
    static void giveReceivedCopy(VLLogActor* pActor, VLLogOperation* pOperation, const VLLogCommandId& commandId,
                                 std::uint32_t modeWord);

    // Type 37: the race's disposition toward another race, from the computer that drives the race.
    void sendSetDisposition(std::int32_t race, std::int32_t towardRace, Disposition disposition);
    // Type 59: the race's 116-byte score block.
    void sendRaceScores(const VLLogScore& score);
    // Type 44: the actor's navigation body holds the motion mode on every computer.
    void sendHoldMotionMode(std::uint16_t id, NavMotionMode mode);
    // Type 62: the scoring-system option, sent by the host when it starts a multiplayer game.
    void sendScoringSystem(int option);

    // Actor creation (creationmessages.hpp). The host announces a new wizard (0), mobile actor (3)
    // or immobile actor (22) with its world id; another computer asks the host for one (1, 4, 23,
    // world id 0, hit points and mana at their maxima). Objects placed in the world: food (8), an
    // enchanted item (9), a campaign artifact (10), a mana sprite (11), an ingredient (12).
    void sendCreateWizard(std::uint32_t id, std::int32_t race, std::string_view className,
                          const MexTransform3d& transform, std::int32_t hitPoints, std::int32_t maxHitPoints,
                          std::int32_t mana, std::int32_t maxMana);
    void sendRequestWizard(std::int32_t race, std::string_view className, const MexTransform3d& transform,
                           std::int32_t hitPoints, std::int32_t maxHitPoints, std::int32_t mana, std::int32_t maxMana);
    void sendCreateMobileActor(std::uint32_t id, std::int32_t race, std::string_view className,
                               const MexTransform3d& transform, std::int32_t hitPoints, std::int32_t maxHitPoints,
                               std::uint32_t creationFlag);
    void sendRequestMobileActor(std::int32_t race, std::string_view className, const MexTransform3d& transform,
                                std::int32_t hitPoints, std::int32_t maxHitPoints, std::uint32_t creationFlag);
    void sendCreateImmobileActor(std::uint32_t id, std::int32_t race, std::string_view className,
                                 const MexTransform3d& transform, std::int32_t hitPoints, std::int32_t maxHitPoints,
                                 std::uint32_t creationFlag);
    // Type 23 naming a used actor (ours) asks for its replacement, of its race, whoever drives it.
    void sendRequestImmobileActor(std::int32_t race, std::string_view className, const MexTransform3d& transform,
                                  std::int32_t hitPoints, std::int32_t maxHitPoints, std::uint32_t creationFlag,
                                  std::uint32_t usedActorId = 0);
    void sendCreateFood(std::string_view typeName, const MexTransform3d& transform, std::uint32_t id);
    void sendCreateEnchantedItem(std::string_view typeName, const MexTransform3d& transform, std::uint32_t id);
    void sendCreateCampaignArtifact(std::string_view typeName, const MexTransform3d& transform, std::uint32_t id);
    void sendCreateIngredient(std::string_view typeName, const MexTransform3d& transform, std::uint32_t id);
    void sendCreateManaSprite(const MexTransform3d& transform, std::uint32_t id, std::uint8_t flag1, std::uint8_t flag2);
    // Type 36: bit i stands for spell index i (0 to 511).
    void sendWizardSpells(std::uint32_t wizardId, const std::bitset<512>& spells);
    // Type 2, which nothing sends and receivers pass over.
    void sendActorPosition(std::uint32_t id, const MexPoint3d& position);

    // Actor state (actorstatemessages.hpp). Times travel as 1/256ths of a second.
    // Type 5: damage dealt here, with the victim's hit points after it and the attacker (0 for
    // none) and its race.
    void sendActorDamaged(std::uint32_t victimId, std::int32_t hitPoints, bool ignoresDamage, std::uint32_t attackerId,
                          std::int32_t race);
    void sendSetHitPoints(std::uint32_t id, std::int32_t hitPoints);
    void sendSetMana(std::uint32_t id, std::int32_t mana);
    // Type 33 from a computer that is not the host; the host answers and changes with type 34.
    void sendRequestChangeRace(std::uint32_t id, std::int32_t race);
    void sendChangeRace(std::uint32_t id, std::int32_t race);
    void sendUpgraded(std::uint32_t id, std::uint32_t upgradeIndex);
    void sendRevived(std::uint32_t id, std::uint32_t upgradeIndex, const MexPoint3d& position);
    // Type 52, to the computer that drives the actor's race: the burn's times, small value, point,
    // count and effect.
    void sendSetOnFire(std::uint32_t id, double firstTime, std::int32_t value, double secondTime,
                       const MexPoint3d& point, std::uint32_t count, std::string_view effectName);
    void sendBurnEffect(std::uint32_t id, double firstTime, double secondTime, double value, const MexPoint3d& point,
                        std::string_view effectName);
    void sendTransformation(std::uint32_t id, bool transformed);
    void sendDamagedForm(std::uint32_t id);
    void sendActivityStarted(std::uint32_t id, std::int32_t code);
    void sendActivityEnded(std::uint32_t id, std::int32_t code);
    void sendBuried(std::uint32_t victimId, std::int32_t race);
    void sendDied(std::uint32_t id);

    // Spells and enchantments (spellmessages.hpp); spell indexes travel in 16 bits, enchantment
    // codes whole (1 to 20).
    // Types 24 to 26: the caster cast the spell at the actor, at the point or on the corpse.
    void sendCastAtActor(std::uint16_t casterId, std::uint16_t targetId, std::uint32_t spellIndex);
    void sendCastAtLocation(std::uint16_t casterId, const MexPoint3d& point, std::uint32_t spellIndex);
    void sendCastAtCorpse(std::uint16_t casterId, std::uint16_t corpseId, std::uint32_t spellIndex);
    // Types 39 to 42: the enchantment of the code and spell index laid on the actor; for a race (40),
    // with the point the actor flees from (41), with the actor whose form a wizard takes (42).
    void sendAddEnchantment(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex);
    void sendAddRaceEnchantment(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex, std::int32_t race);
    void sendAddFear(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex, const MexPoint3d& point);
    void sendAddMorph(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex, std::uint16_t formActorId);
    // Type 43: the actor's first enchantment of the code went.
    void sendRemoveEnchantment(std::uint16_t actorId, std::int32_t code);
    // Type 51: messages of at most 30 caught actors, each with the centre and the caster's race;
    // one message of 0 records when nothing was caught.
    void sendTornadoCatch(const MexPoint3d& centre, std::int32_t race, const std::vector<VLLogCaughtActor>& caughtActors);
    // The actor's targeter whose spell has the index, searched from its last to its first; null
    // when none.
    static SpellTacticTargeter* spellTacticForSpell(const VLLogActor& actor, std::int32_t spellIndex);
    // A received cast: the caster's spell casts at what the message names, as a remote copy
    // (nothing is announced again).
    virtual void castReceivedSpell(VLLogSpell& spell, const VLLogReceivedCast& cast);

    // Switching buffering off applies what was kept, in arrival order, before it returns.
    void setBuffering(bool on);
    bool isBuffering() const;
    std::uint32_t bufferedCount() const;

    // The races the player drives, as bits; a later call replaces the set.
    void setRacesOfPlayer(PlayerId player, RaceMask races);
    RaceMask racesOfPlayer(PlayerId player) const;
    // Messages dropped since the broker was built: too short, out of range, not finite, without
    // authority, or beyond the buffering limits.
    std::uint32_t droppedCount() const;
    void countDropped();
    // The logic messages handed to the network by sendToAll that it took, and those received and
    // dispatched here (kept ones once they are dispatched), navigation-space packets left out of
    // both: once each side has received as many as the other sent, nothing is on the way.
    std::uint32_t sentCount() const;
    std::uint32_t receivedCount() const;

    // A class travels as its position in the game data's class list: the first position whose name
    // equals the name, 0 when none does (0 is a real class: senders check vlLogFindClassIndex).
    static std::uint16_t classNameIndex(std::string_view className);
    // The name at a position below the class count (receivers check VLLogMessageReader::className).
    static const string& className(std::uint16_t index);

    // The scenario's actor of the world id when it has one, else null; stored in the output and
    // returned.
    static VLLogActor* actorFromId(std::uint32_t id, VLLogActor** ppActor);
    // The same for the u16 at offset 5 of the message (null for a message too short to hold it).
    static VLLogActor* actorFromMessage(const VLLogReceivedMessage& message, VLLogActor** ppActor);
    // The corpse of the world id in the world objects store, else null.
    static VLLogCorpse* worldObjectFromId(std::uint32_t id, VLLogCorpse** ppCorpse);

    // Seconds between navigation-space packets: 1 / the registry's rate when above 0, else 0.25.
    double navigationPacketInterval() const;

    friend std::ostream& operator<<(std::ostream& out, const VLLogMessageBroker& broker);

private:
    using Receiver = void (VLLogMessageBroker::*)(VLLogReceivedMessage& message);
    // The receiver of a type; null for a type whose family has no receivers yet.
    static Receiver receiverOf(std::uint32_t type);
    void dispatchBuffered();

    void receiveWorldTime(VLLogReceivedMessage& message);
    // Only the records of actors of races the sender drives reach the navigation space (a message
    // that loses records counts once as dropped); one shorter than its count says is dropped.
    void receiveNavigationSpace(VLLogReceivedMessage& message);
    // From the driver of the actor's race, for a mobile actor and modes 0 to 2.
    void receiveHoldMotionMode(VLLogReceivedMessage& message);
    // From the host only, and 0 or 1.
    void receiveScoringSystem(VLLogReceivedMessage& message);
    // From the driver of the first race, races 0 to 8, dispositions 0 to 4.
    void receiveDisposition(VLLogReceivedMessage& message);
    // Creation: 0, 3 and 22 from the host (3 also from the driver of its race for an id of that
    // race's band); requests 1 and 4 on the host from the driver of the race, 23 also for race 0,
    // and a replacement (23 naming its used actor) as receiveReplacementRequest says.
    // An id in use here is dropped with a warning.
    void receiveActorCreation(VLLogReceivedMessage& message);
    // On the host, the replacement of a used actor of any race, when that actor is here and not
    // used, its class is replaced by the class asked for, the race is its race, and an actor of a
    // race the sender drives stands within use range of it; the replacement is made (and
    // announced) at once and given to the use that follows (type 63). A used actor that is gone or
    // dead here leaves the request untaken, uncounted (a use made here crossed it); one already
    // given a replacement takes no second.
    void receiveReplacementRequest(VLLogReceivedMessage& message, const VLLogActorCreationRecord& record);
    // The replacement that receiveReplacementRequest made for the used actor, taken (once); null
    // when none was made or it is gone.
    VLLogImmobileActor* takeRequestedReplacement(std::uint32_t usedActorId);
    // 8 to 12 from the host.
    void receiveObjectPlacement(VLLogReceivedMessage& message);
    // From the driver of the wizard's race.
    void receiveWizardSpells(VLLogReceivedMessage& message);
    // From the host, or the driver of the attacking race or of the victim's race; only the victim's
    // driver raises hit points. From a driver of the attacking race only, at most the largest blow
    // that an actor of its races could have dealt the victim (vlLogSenderReach), and dropped when
    // none reaches it. Where the victim is driven, answered with the hit points after it.
    void receiveActorDamaged(VLLogReceivedMessage& message);
    // 6, 7, 33, 34, 49, 54 to 58 and 60, with the authority each type needs (actorstatemessages.cpp):
    // another player's hit points only as a heal its casters could give, its race change only as a
    // subversion, its activities only as a gooey blob's.
    void receiveActorValue(VLLogReceivedMessage& message);
    // From the host.
    void receiveRevived(VLLogReceivedMessage& message);
    // 52 from the host, or from a player whose actor holds a fire weapon or casts a fire spell that
    // reaches the victim (vlLogSenderReach) or stands within its burn radius of it (its fire may
    // have spread there); 53 from the driver of the actor's race.
    void receiveBurn(VLLogReceivedMessage& message);
    // From the host or the driver of the score's race, 1 to 8.
    void receiveRaceScores(VLLogReceivedMessage& message);
    // Spells and enchantments (spellmessages.cpp): 24 to 26 from the driver of the caster's race,
    // 40 from the driver of the enchanting race, 42 from the wizard's, 51 from the driver of the
    // tornado caster's race, 39, 41 and 43 from the actor's driver or a player whose casters could
    // have laid or ended the enchantment.
    void receiveCast(VLLogReceivedMessage& message);
    void receiveEnchantment(VLLogReceivedMessage& message);
    void receiveTornadoCatch(VLLogReceivedMessage& message);
    void sendEnchantment(VLLogMessageType type, const VLLogEnchantmentRecord& record);

    // The world's objects and the races; objectmessages.cpp says who may send each.
    void receivePickedUp(VLLogReceivedMessage& message);
    void receiveManaToMaster(VLLogReceivedMessage& message);
    void receivePlaceOfPowerReleased(VLLogReceivedMessage& message);
    void receivePlaceOfPowerOccupied(VLLogReceivedMessage& message);
    void receiveCorpseGone(VLLogReceivedMessage& message);
    void receiveBehaviourTargetSet(VLLogReceivedMessage& message);
    void receiveBehaviourTargetCleared(VLLogReceivedMessage& message);
    void receiveObjectUsed(VLLogReceivedMessage& message);
    void receiveObjectGiven(VLLogReceivedMessage& message);
    void receiveObjectDropped(VLLogReceivedMessage& message);
    void receiveRaceBlobCount(VLLogReceivedMessage& message);
    void receiveImmobileUsed(VLLogReceivedMessage& message);

    // The orders (ordermessagesbroker.cpp): each from the driver of the ordered actor's race.
    void receivePickUp(VLLogReceivedMessage& message);
    void receiveAttack(VLLogReceivedMessage& message);
    void receiveMoveTo(VLLogReceivedMessage& message);
    void receiveFollow(VLLogReceivedMessage& message);
    void receiveOrderEnded(VLLogReceivedMessage& message);
    void receiveMoveAndTurn(VLLogReceivedMessage& message);
    void receiveCounterattack(VLLogReceivedMessage& message);
    void receiveEatCorpse(VLLogReceivedMessage& message);
    // Makes the order's command id and mode word, sends it and returns the id.
    template <typename Message>
    VLLogCommandId sendOrder(Message& order);

    VLLogMessageBrokerImpl* pImpl_;
};
