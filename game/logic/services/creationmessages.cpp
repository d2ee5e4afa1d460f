// The actor creation messages' layouts, their senders and their receivers.

#include "game/logic/services/creationmessages.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/services/impl/actorfields.hpp"
#include "game/logic/services/impl/messagebrokerimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/spelldatastore.hpp"
#include "network/network.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

using namespace vllogfields;

namespace
{
// The size comes from an empty map because a bitset's size is asked of an object. The 512 spell
// bits pack into 64 bytes, and the writer and the reader of the spell message both use this
// constant, so their byte counts stay equal.
constexpr std::size_t spellMapBytes = VLLogSpellMap().size() / 8;
} // namespace

// A request carries no world id of its own. Its id slot holds 0, or the used actor's id for an
// immobile actor, and the host gives the new actor its id.
bool vlLogIsCreationRequest(VLLogMessageType type)
{
    return type == VLLogMessageType::REQUEST_WIZARD || type == VLLogMessageType::REQUEST_MOBILE_ACTOR ||
           type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR;
}

// The layout turns on this: wizard messages end with mana and maximum mana, the other creation
// messages with the creation flag. Writer and reader must ask the same question, or they disagree
// on the bytes that follow the hit points.
bool vlLogIsWizardCreation(VLLogMessageType type)
{
    return type == VLLogMessageType::CREATE_WIZARD || type == VLLogMessageType::REQUEST_WIZARD;
}

// The order of fields is the wire format: id slot, class name, race, transform, hit points,
// maximum, then mana or flag. vlLogReadActorCreation takes them in the same order, so a change
// here needs the same change there.
VLLogMessageWriter vlLogWriteActorCreation(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                           const VLLogActorCreationRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    // One id slot serves two meanings. An immobile request puts the used actor in it (0 when none
    // is replaced); for the other requests 0 is written whatever record.id holds.
    if (type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR)
        writeId(out, record.usedActorId);
    else
        writeId(out, vlLogIsCreationRequest(type) ? 0 : record.id);
    out.className(record.className);
    writeRace(out, record.race);
    out.transform(record.transform);
    writeUnsignedAmount(out, record.hitPoints);
    writeUnsignedAmount(out, record.maxHitPoints);
    if (vlLogIsWizardCreation(type))
    {
        writeUnsignedAmount(out, record.mana);
        writeUnsignedAmount(out, record.maxMana);
    }
    else
        out.u32(record.creationFlag);
    return out;
}

bool vlLogReadActorCreation(VLLogMessageReader& in, VLLogMessageType type, VLLogActorCreationRecord& record)
{
    // The flag tells readId that this is a request, where 0 is an expected value in the id slot.
    record.id = readId(in, vlLogIsCreationRequest(type));
    record.usedActorId = 0;
    // The slot was read into record.id, but here it names the used actor. As usedActorId has just
    // been cleared, the swap also leaves the id at 0: a slot of 1200 gives usedActorId 1200 and id
    // 0.
    if (type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR)
        std::swap(record.id, record.usedActorId);
    record.className = in.className();
    record.race = in.race();
    record.transform = in.transform();
    record.hitPoints = readUnsignedAmount(in);
    record.maxHitPoints = readUnsignedAmount(in);
    // Only one branch's fields are filled; those of the other keep what the caller's record held.
    if (vlLogIsWizardCreation(type))
    {
        record.mana = readUnsignedAmount(in);
        record.maxMana = readUnsignedAmount(in);
    }
    else
        record.creationFlag = in.u32();
    // Failure is asked for once, at the end. After false the record may be partly filled and must
    // not be used.
    return in.ok();
}

// Here the transform comes before the id, the reverse of the actor creation layout. A mana sprite
// has no type name and sends two flag bytes in its place.
VLLogMessageWriter vlLogWriteObjectPlacement(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                             const VLLogObjectPlacementRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    out.transform(record.transform);
    writeId(out, record.id);
    if (type == VLLogMessageType::CREATE_MANA_SPRITE)
    {
        out.u8(record.flag1);
        out.u8(record.flag2);
    }
    else
        out.text(record.typeName);
    return out;
}

bool vlLogReadObjectPlacement(VLLogMessageReader& in, VLLogMessageType type, VLLogObjectPlacementRecord& record)
{
    record.transform = in.transform();
    record.id = readId(in, false);
    // The bytes are kept as they came; receiveObjectPlacement turns any value other than 0 into
    // true.
    if (type == VLLogMessageType::CREATE_MANA_SPRITE)
    {
        record.flag1 = in.u8();
        record.flag2 = in.u8();
    }
    else
        record.typeName = in.text();
    return in.ok();
}

VLLogMessageWriter vlLogWriteWizardSpells(VLLogMessageBuffer& buffer, const VLLogWizardSpellsRecord& record)
{
    VLLogMessageWriter out(buffer, VLLogMessageType::WIZARD_SPELLS);
    writeId(out, record.id);
    std::uint8_t map[spellMapBytes] = {};
    // Spells are packed lowest bit first. Spell 10 goes to byte 10 / 8 = 1 at bit 10 % 8 = 2, so
    // it adds 4 to map[1].
    for (std::size_t index = 0; index < record.spells.size(); ++index)
        if (record.spells.test(index))
            map[index / 8] |= static_cast<std::uint8_t>(1u << (index % 8));
    out.bytes(map, sizeof map);
    return out;
}

bool vlLogReadWizardSpells(VLLogMessageReader& in, VLLogWizardSpellsRecord& record)
{
    record.id = readId(in, false);
    std::uint8_t map[spellMapBytes] = {};
    in.bytes(map, sizeof map);
    // The caller's record may hold spells from earlier use, and the loop below only sets bits, so
    // they are cleared first.
    record.spells.reset();
    // Indexes the spell data do not hold are ignored.
    const std::size_t count = std::min(record.spells.size(), VLPhysSpellDataStoreImpl::instance().nSpells());
    // The in.ok() test keeps a failed read from setting any spell. Each bit is found as the writer
    // placed it: 4 in map[1] gives index 8 + 2 = 10.
    for (std::size_t index = 0; index < count && in.ok(); ++index)
        if (map[index / 8] & (1u << (index % 8)))
            record.spells.set(index);
    return in.ok();
}

// The id comes first and then the point, the order in which vlLogReadActorPosition takes them.
VLLogMessageWriter vlLogWriteActorPosition(VLLogMessageBuffer& buffer, const VLLogActorPositionRecord& record)
{
    VLLogMessageWriter out(buffer, VLLogMessageType::ACTOR_POSITION);
    writeId(out, record.id);
    out.point(record.position);
    return out;
}

bool vlLogReadActorPosition(VLLogMessageReader& in, VLLogActorPositionRecord& record)
{
    record.id = readId(in, false);
    record.position = in.point();
    return in.ok();
}

// The broker's senders.

namespace
{
VLLogActorCreationRecord creationRecord(std::uint32_t id, std::int32_t race, std::string_view className,
                                        const MexTransform3d& transform, std::int32_t hitPoints,
                                        std::int32_t maxHitPoints)
{
    // Fills only what all actor creations share. Mana, the creation flag and the used actor's id
    // keep their defaults until the calling sender sets them.
    VLLogActorCreationRecord record;
    record.id = id;
    record.race = race;
    // A string_view need not end with a 0 byte, so the name is copied by its length into a
    // std::string before it becomes the record's string.
    record.className = string(std::string(className));
    record.transform = transform;
    record.hitPoints = hitPoints;
    record.maxHitPoints = maxHitPoints;
    return record;
}

void sendWizardCreation(VLLogMessageBroker& broker, VLLogMessageType type, VLLogActorCreationRecord record,
                        std::int32_t mana, std::int32_t maxMana)
{
    // The record is a copy passed by value, so the mana can be added here without touching the
    // caller's.
    record.mana = mana;
    record.maxMana = maxMana;
    VLLogMessageBuffer buffer;
    broker.sendToAll(vlLogWriteActorCreation(buffer, type, record));
}

void sendActorCreation(VLLogMessageBroker& broker, VLLogMessageType type, VLLogActorCreationRecord record,
                       std::uint32_t creationFlag)
{
    record.creationFlag = creationFlag;
    // The writer works in this buffer, so the buffer has to live until sendToAll has returned.
    VLLogMessageBuffer buffer;
    broker.sendToAll(vlLogWriteActorCreation(buffer, type, record));
}

void sendPlacement(VLLogMessageBroker& broker, VLLogMessageType type, std::string_view typeName,
                   const MexTransform3d& transform, std::uint32_t id)
{
    // Serves the four kinds that are placed by type name. Mana sprites carry flags instead and
    // build their record in sendCreateManaSprite.
    VLLogObjectPlacementRecord record;
    record.transform = transform;
    record.id = id;
    record.typeName = string(std::string(typeName));
    VLLogMessageBuffer buffer;
    broker.sendToAll(vlLogWriteObjectPlacement(buffer, type, record));
}
} // namespace

void VLLogMessageBroker::sendCreateWizard(std::uint32_t id, std::int32_t race, std::string_view className,
                                          const MexTransform3d& transform, std::int32_t hitPoints,
                                          std::int32_t maxHitPoints, std::int32_t mana, std::int32_t maxMana)
{
    sendWizardCreation(*this, VLLogMessageType::CREATE_WIZARD,
                       creationRecord(id, race, className, transform, hitPoints, maxHitPoints), mana, maxMana);
}

void VLLogMessageBroker::sendRequestWizard(std::int32_t race, std::string_view className,
                                           const MexTransform3d& transform, std::int32_t hitPoints,
                                           std::int32_t maxHitPoints, std::int32_t mana, std::int32_t maxMana)
{
    // The id is given as 0 because the host chooses it; the requesting computer learns it when the
    // host announces the wizard.
    sendWizardCreation(*this, VLLogMessageType::REQUEST_WIZARD,
                       creationRecord(0, race, className, transform, hitPoints, maxHitPoints), mana, maxMana);
}

void VLLogMessageBroker::sendCreateMobileActor(std::uint32_t id, std::int32_t race, std::string_view className,
                                               const MexTransform3d& transform, std::int32_t hitPoints,
                                               std::int32_t maxHitPoints, std::uint32_t creationFlag)
{
    sendActorCreation(*this, VLLogMessageType::CREATE_MOBILE_ACTOR,
                      creationRecord(id, race, className, transform, hitPoints, maxHitPoints), creationFlag);
}

void VLLogMessageBroker::sendRequestMobileActor(std::int32_t race, std::string_view className,
                                                const MexTransform3d& transform, std::int32_t hitPoints,
                                                std::int32_t maxHitPoints, std::uint32_t creationFlag)
{
    sendActorCreation(*this, VLLogMessageType::REQUEST_MOBILE_ACTOR,
                      creationRecord(0, race, className, transform, hitPoints, maxHitPoints), creationFlag);
}

void VLLogMessageBroker::sendCreateImmobileActor(std::uint32_t id, std::int32_t race, std::string_view className,
                                                 const MexTransform3d& transform, std::int32_t hitPoints,
                                                 std::int32_t maxHitPoints, std::uint32_t creationFlag)
{
    sendActorCreation(*this, VLLogMessageType::CREATE_IMMOBILE_ACTOR,
                      creationRecord(id, race, className, transform, hitPoints, maxHitPoints), creationFlag);
}

void VLLogMessageBroker::sendRequestImmobileActor(std::int32_t race, std::string_view className,
                                                  const MexTransform3d& transform, std::int32_t hitPoints,
                                                  std::int32_t maxHitPoints, std::uint32_t creationFlag,
                                                  std::uint32_t usedActorId)
{
    // The used actor's id is added after the shared fields. When it is not 0, the host handles the
    // message in receiveReplacementRequest, with other checks than a plain request gets.
    VLLogActorCreationRecord record = creationRecord(0, race, className, transform, hitPoints, maxHitPoints);
    record.usedActorId = usedActorId;
    sendActorCreation(*this, VLLogMessageType::REQUEST_IMMOBILE_ACTOR, record, creationFlag);
}

void VLLogMessageBroker::sendCreateFood(std::string_view typeName, const MexTransform3d& transform, std::uint32_t id)
{
    sendPlacement(*this, VLLogMessageType::CREATE_FOOD, typeName, transform, id);
}

void VLLogMessageBroker::sendCreateEnchantedItem(std::string_view typeName, const MexTransform3d& transform,
                                                 std::uint32_t id)
{
    sendPlacement(*this, VLLogMessageType::CREATE_ENCHANTED_ITEM, typeName, transform, id);
}

void VLLogMessageBroker::sendCreateCampaignArtifact(std::string_view typeName, const MexTransform3d& transform,
                                                    std::uint32_t id)
{
    sendPlacement(*this, VLLogMessageType::CREATE_CAMPAIGN_ARTIFACT, typeName, transform, id);
}

void VLLogMessageBroker::sendCreateIngredient(std::string_view typeName, const MexTransform3d& transform,
                                              std::uint32_t id)
{
    sendPlacement(*this, VLLogMessageType::CREATE_INGREDIENT, typeName, transform, id);
}

void VLLogMessageBroker::sendCreateManaSprite(const MexTransform3d& transform, std::uint32_t id, std::uint8_t flag1,
                                              std::uint8_t flag2)
{
    // The type name stays unset, since this type's layout has no place for it.
    VLLogObjectPlacementRecord record;
    record.transform = transform;
    record.id = id;
    record.flag1 = flag1;
    record.flag2 = flag2;
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteObjectPlacement(buffer, VLLogMessageType::CREATE_MANA_SPRITE, record));
}

void VLLogMessageBroker::sendWizardSpells(std::uint32_t wizardId, const std::bitset<512>& spells)
{
    VLLogMessageBuffer buffer;
    // The braces fill the record in its member order, id and then spells, so reordering the
    // record's members would break this call.
    sendToAll(vlLogWriteWizardSpells(buffer, {wizardId, spells}));
}

void VLLogMessageBroker::sendActorPosition(std::uint32_t id, const MexPoint3d& position)
{
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteActorPosition(buffer, {id, position}));
}

// The broker's receivers.

namespace
{
// A copy under an id that an actor or object holds here would reserve it twice.
bool idIsFree(std::uint32_t id, VLLogMessageType type)
{
    // This is more than a question: it can take the id from a corpse, and it reports a warning
    // when it answers false. Callers therefore ask it last, once the sender's right to create has
    // been checked.
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.isIdInUse(id))
        return true;
    // Corpses decay on each computer's own clock: one still lying here under an id that the host
    // has freed and given again goes now.
    VLLogCorpse* pCorpse = nullptr;
    // An actor that holds the id keeps it; only when there is none is the corpse looked for.
    // pCorpse is used only after the lookup has answered true.
    if (!scenario.hasActor(id) && VLLogMessageBroker::worldObjectFromId(id, &pCorpse))
    {
        pCorpse->giveUpWorldId();
        return true;
    }
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "A creation message (type " << static_cast<std::uint32_t>(type) << ") names world id " << id
                    << ", which is in use here; it is dropped" << std::endl;
    return false;
}

// A wizard's copy, or on the host the wizard asked for (a new world id, announced by the maker):
// the character of the race and class takes the received maxima, the wizard the hit points and
// mana. Answers the wizard; none when the cast has no such character.
VLLogWizard* applyWizardCreation(VLLogMessageType type, const VLLogActorCreationRecord& record)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // This lookup may answer null and makes nothing. A new character comes only from the
    // characterData call below, after the cast, the race and the class name have been checked,
    // because both names come out of a message.
    VLLogCharacterData* pCharacter = scenario.findCharacterData(record.race, record.className);
    // A player's character lives on the player's computer: the host's wizard made for a request,
    // or the copy of another computer's wizard, gets a character of its own here, of a known
    // wizard class only.
    if (!pCharacter && VLLogScenario::instance().castOfCharacters() && scenario.raceHasName(record.race) &&
        VLPhysDataParser::instance().wizardObjectData(record.className.view()))
        pCharacter = &scenario.characterData(record.race, record.className);
    if (!pCharacter)
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "A wizard creation message (type " << static_cast<std::uint32_t>(type)
                        << ") names no character of race " << record.race << " and class " << record.className
                        << "; it is dropped" << std::endl;
        return nullptr;
    }
    // The maxima go to the character before the wizard is made from it, so the wizard starts with
    // the received limits next to its hit points and mana.
    pCharacter->setMaxHitPoints(record.maxHitPoints);
    pCharacter->setMaxMana(record.maxMana);
    // A wizard stands where it asked to be: the host searches no free place for one.
    return VLLogActorMaker::createWizardFromNetwork(
        vlLogIsCreationRequest(type) ? 0 : record.id, static_cast<VLPhysRace>(record.race),
        std::string_view(record.className.c_str(), record.className.length()), record.transform, pCharacter,
        record.hitPoints, record.mana);
}

// Makes the copy, or on the host the actor asked for (a new world id, announced by the maker),
// with the received values, standing. An immobile actor's creation flag is its actor type too.
void applyActorCreation(VLLogMessageType type, const VLLogActorCreationRecord& record)
{
    const std::uint32_t id = vlLogIsCreationRequest(type) ? 0 : record.id;
    const auto race = static_cast<VLPhysRace>(record.race);
    // For the mobile types, isValidCreationFlag has already refused values above CREATURE before
    // this cast.
    const auto actorType = static_cast<VLLogActor::ActorType>(record.creationFlag);
    VLLogActor* pActor = nullptr;
    if (type == VLLogMessageType::CREATE_MOBILE_ACTOR || type == VLLogMessageType::REQUEST_MOBILE_ACTOR)
        pActor = VLLogActorMaker::createMobileActorFromNetwork(id, race, record.className, record.transform,
                                                               record.hitPoints, record.maxHitPoints, actorType);
    else if (type == VLLogMessageType::CREATE_IMMOBILE_ACTOR || type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR)
        pActor = VLLogActorMaker::createImmobileActorFromNetwork(id, race, record.className, record.transform,
                                                                 record.hitPoints, record.maxHitPoints, actorType);
    // The pointer is still null when the maker gave no actor, and then there is nothing to
    // animate.
    if (pActor)
        pActor->playStandAnimation();
}

// A mobile actor's creation flag is its actor type.
bool isValidCreationFlag(VLLogMessageType type, std::uint32_t flag)
{
    // Wizard messages pass as well: they carry no flag, and their record keeps its default.
    const bool mobile = type == VLLogMessageType::CREATE_MOBILE_ACTOR || type == VLLogMessageType::REQUEST_MOBILE_ACTOR;
    return !mobile || flag <= static_cast<std::uint32_t>(VLLogActor::CREATURE);
}
} // namespace

void VLLogMessageBroker::receiveActorCreation(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogActorCreationRecord record;
    // The flag is looked at only after a successful read, since a failed one may have left it
    // unread.
    if (!vlLogReadActorCreation(message.reader(), type, record) || !isValidCreationFlag(type, record.creationFlag))
    {
        message.drop();
        return;
    }
    if (vlLogIsCreationRequest(type))
    {
        // Requests go out through sendToAll, so a computer that is not the host can meet one in
        // the normal course. It ignores the request without dropping it as faulty.
        if (!NetNetwork::instance().isHost())
            return; // only the host creates
        // A replacement is judged by the used actor as the host has it, not by the race in the
        // record, so it leaves before the race check below.
        if (type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR && record.usedActorId != 0)
        {
            receiveReplacementRequest(message, record);
            return;
        }
        // A used world object's replacement is asked for race 0 by whoever used it.
        const bool forWorld = type == VLLogMessageType::REQUEST_IMMOBILE_ACTOR && record.race == 0;
        // Only an immobile actor of race 0 is exempt. A mobile actor or a wizard of race 0 still
        // has to come from a computer that drives that race.
        if (!forWorld && !message.senderDrivesRace(record.race))
        {
            message.drop();
            return;
        }
    }
    else
    {
        // A creature raised where its race is driven comes from that computer, in the race's band.
        const bool raised = type == VLLogMessageType::CREATE_MOBILE_ACTOR && message.senderDrivesRace(record.race) &&
                            VLLogScenarioImpl::isInRaceBand(record.id, record.race);
        // Copies normally come from the host. The exception gives its own id to the creature, so
        // that id must lie in the race's band, which the isInRaceBand test ensures.
        if (!message.senderIsHost() && !raised)
        {
            message.drop();
            return;
        }
        // Asked after the sender check because it can make a corpse give up its id, which a
        // refused message must not cause.
        if (!idIsFree(record.id, type))
        {
            message.drop();
            return;
        }
    }
    // Without races there is nothing to attach an actor to. The message itself was in order, so it
    // is not dropped.
    if (!VLLogScenarioImpl::instance().hasRaces())
        return;
    if (vlLogIsWizardCreation(type))
    {
        // May be null, when no character fits or the maker gives no wizard; both steps below test
        // for that.
        VLLogWizard* pWizard = applyWizardCreation(type, record);
        // The host makes a client's wizard that re-enters with its sprites (and gives them by 14).
        if (pWizard && type == VLLogMessageType::REQUEST_WIZARD &&
            VLLogScenarioImpl::instance().gameData().wizardDied(record.race))
            VLLogWizard::giveStartingManaSprites(*pWizard, false);
        // The new object may stand for the local player's own wizard, so whatever depends on that
        // wizard has to be told that it changed.
        if (pWizard && pWizard->isLocalPlayerWizard())
            playerWizardChanged();
        return;
    }
    applyActorCreation(type, record);
}

namespace
{
// Positions differ between computers: the host's copy of a user that reached a used actor there
// may still be on its way.
constexpr float useRangeSlack = 5.0f;

// Whether a mobile actor of a race the sender drives stands within use range of the actor: its
// clearance and the user's interaction clearance, with the slack.
bool senderStandsWithinUseRange(const VLLogReceivedMessage& message, const VLLogImmobileActor& used)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // The used actor does not change during the search, so its position is taken once, before the
    // loops.
    const MexPoint3d at = used.globalTransform().position();
    // Both ends are included: 0 to 8 is the full range of races that the messages allow. If the
    // sender drives none of them, the answer is false.
    for (std::int32_t race = 0; race <= 8; ++race)
    {
        if (!message.senderDrivesRace(race))
            continue;
        for (const VLLogActor* pActor : scenario.raceActors(race))
        {
            // The list may hold null entries, and the cast is tested too, so an actor that calls
            // itself mobile without being of the class is passed over.
            const auto* pMobile = pActor && pActor->isMobile() ? dynamic_cast<const VLLogMobileActor*>(pActor) : nullptr;
            if (!pMobile || pMobile->isDead())
                continue;
            const MexPoint3d there = pMobile->globalTransform().position();
            // Clearances of 2 and 1.5 with the slack of 5 give a reach of 8.5. A user 3 and 4 away
            // along the two axes is at distance 5 and counts; one at 6 and 8 is at distance 10 and
            // does not.
            const float reach =
                used.immobileData().clearance() + pMobile->physicalData().interactionClearance() + useRangeSlack;
            // Height is left out, so only the distance on the ground matters. The first user found
            // within reach settles the question.
            if (std::hypot(there.x() - at.x(), there.y() - at.y()) <= reach)
                return true;
        }
    }
    return false;
}

// The immobile actor of the id when it is here and not dead.
VLLogImmobileActor* liveImmobileActor(std::uint32_t id)
{
    // Null covers three cases alike: an unknown id, an actor that is not immobile, and a dead one.
    VLLogActor* pActor = nullptr;
    auto* pImmobile = VLLogMessageBroker::actorFromId(id, &pActor) ? dynamic_cast<VLLogImmobileActor*>(pActor) : nullptr;
    return pImmobile && !pImmobile->isDead() ? pImmobile : nullptr;
}
} // namespace

// Reached only on the host, from receiveActorCreation. Of the record, the class name, race and
// used actor's id are compared with the host's own data; its transform, hit points and flag are
// not used.
void VLLogMessageBroker::receiveReplacementRequest(VLLogReceivedMessage& message, const VLLogActorCreationRecord& record)
{
    VLLogImmobileActor* pUsed = liveImmobileActor(record.usedActorId);
    // A use made here may have crossed the request: the host's replacement stands already.
    if (!pUsed || !VLLogScenarioImpl::instance().hasRaces())
        return;
    const VLPhysImmobileObjectData& data = pUsed->immobileData();
    const auto race = static_cast<std::int32_t>(pUsed->race());
    // Replacements already given are remembered by used actor, so that two requests for the same
    // one do not both produce an actor.
    const auto given = pImpl_->requestedReplacements.find(record.usedActorId);
    // The class must be the one that the used actor's data name for its replacement, and the race
    // must be the used actor's own.
    const bool asked = data.hasReplacementModelWhenUsed() && data.replacementModelWhenUsed() == record.className &&
                       record.race == race;
    // An earlier replacement blocks a new one only while it is alive. A sender that drives the
    // used actor's race needs no user nearby; for others the search through the actors runs last,
    // after the cheaper tests.
    if (!asked || (given != pImpl_->requestedReplacements.end() && liveImmobileActor(given->second)) ||
        (!message.senderDrivesRace(race) && !senderStandsWithinUseRange(message, *pUsed)))
    {
        message.drop();
        return;
    }
    // In the used actor's place here, as the host's own use puts it.
    VLLogImmobileActor* pReplacement = VLLogActorMaker::createImmobileActorFromNetwork(
        0, pUsed->race(), record.className.view(), pUsed->pEntity()->globalTransform(), pUsed->hitPoints(),
        pUsed->hitPoints(), pUsed->actorType());
    // Nothing is remembered when no actor was made, so a later request can try again.
    if (!pReplacement)
        return;
    pReplacement->playStandAnimation();
    // The assignment also overwrites an entry whose replacement has died. takeRequestedReplacement
    // later finds the new actor by this id.
    pImpl_->requestedReplacements[record.usedActorId] = pReplacement->clientData();
}

// Hands over a replacement made for a request, once only: the entry is gone after the call, even
// when the replacement has died since and the answer is null.
VLLogImmobileActor* VLLogMessageBroker::takeRequestedReplacement(std::uint32_t usedActorId)
{
    const auto given = pImpl_->requestedReplacements.find(usedActorId);
    if (given == pImpl_->requestedReplacements.end())
        return nullptr;
    // The id is copied first because erasing the entry makes the iterator invalid.
    const std::uint32_t id = given->second;
    pImpl_->requestedReplacements.erase(given);
    return liveImmobileActor(id);
}

void VLLogMessageBroker::receiveObjectPlacement(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogObjectPlacementRecord record;
    // The order of the tests matters: the id and type name mean something only after a good read,
    // and idIsFree, which can free a corpse's id, is reached only for a message from the host.
    if (!vlLogReadObjectPlacement(message.reader(), type, record) || !message.senderIsHost() ||
        !idIsFree(record.id, type))
    {
        message.drop();
        return;
    }
    // A view into the record's own text, valid while the record lives. It is not used for a mana
    // sprite, which has no name.
    const std::string_view name(record.typeName.c_str(), record.typeName.length());
    switch (type)
    {
    case VLLogMessageType::CREATE_FOOD:
        VLLogActorMaker::createFoodWithId(record.id, name, record.transform);
        break;
    case VLLogMessageType::CREATE_ENCHANTED_ITEM:
        VLLogActorMaker::createEnchantedItemWithId(record.id, name, record.transform);
        break;
    case VLLogMessageType::CREATE_CAMPAIGN_ARTIFACT:
        VLLogActorMaker::createCampaignArtifactWithId(record.id, name, record.transform);
        break;
    case VLLogMessageType::CREATE_MANA_SPRITE:
        VLLogActorMaker::createManaSpriteWithId(record.id, record.transform, record.flag1 != 0, record.flag2 != 0);
        break;
    case VLLogMessageType::CREATE_INGREDIENT:
        VLLogActorMaker::createIngredientWithId(record.id, name, record.transform);
        break;
    default:
        // The other kinds are placed by their makers, which come with those kinds.
        break;
    }
}

void VLLogMessageBroker::receiveWizardSpells(VLLogReceivedMessage& message)
{
    VLLogWizardSpellsRecord record;
    if (!vlLogReadWizardSpells(message.reader(), record))
    {
        message.drop();
        return;
    }
    VLLogActor* pActor = nullptr;
    // An id without an actor here ends the matter quietly; only malformed messages and senders
    // without the right are dropped.
    if (!actorFromId(record.id, &pActor))
        return;
    // The message names no race, so the right to set spells is judged by the race of the actor
    // found here.
    if (!message.senderDrivesRace(static_cast<std::int32_t>(pActor->race())))
    {
        message.drop();
        return;
    }
    // An actor of the wizard type need not be a wizard object (a creature made as one).
    auto* pWizard = dynamic_cast<VLLogWizard*>(pActor);
    if (!pWizard)
        return;
    VLLogWizard& wizard = *pWizard;
    // Spells are only added, never taken away, and known ones are skipped, so the same message may
    // come twice. A wizard that knows 3 and 5 and receives 3 and 10 ends with 3, 5 and 10.
    for (std::size_t index = 0; index < record.spells.size(); ++index)
        if (record.spells.test(index) && !wizard.knowsSpell(static_cast<std::int32_t>(index)))
            wizard.addSpellByIndex(static_cast<std::int32_t>(index));
    // Told once after the loop, not for each spell, and also when the message brought nothing new.
    if (wizard.isLocalPlayerWizard())
        playerWizardChanged();
}
