// The spell and enchantment messages' layouts, their senders and their receivers.
//
// Who may send each: 24 to 26 the driver of the caster's race; 40 the driver of the enchanting
// race; 42 the driver of the wizard's race, who cast the morph; 51 the driver of the tornado
// caster's race. 39, 41 and 43 name no caster: they come from the driver of the actor's race, or
// from a player whose casters could have laid the enchantment (a spell of that index and of the
// code's class) or taken it away (a heal ends pestilence, a gorgon stare iron skin, a disenchantment
// any, and a morph into a computer's own wizard ends there); the removal of an enchantment the
// actor no longer has changes nothing. A received enchantment is laid on a selectable actor
// without a broadcast; a code its type does not build adds nothing and is reported; a magic eye's
// code must be 12 + its race.

#include "game/logic/services/spellmessages.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/enchantmentcontrol.hpp"
#include "game/logic/actors/enchantmentkinds.hpp"
#include "game/logic/actors/enchantmentmorph.hpp"
#include "game/logic/actors/enchantmentweapon.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/services/impl/actorfields.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/services/senderspells.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/tornadoride.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cmath>
#include <string>

using namespace vllogfields;

namespace
{
// This is the one defined bit of a caught actor's flags. The reader fails a greater value, so a
// record says either 0, no point, or 1, a point follows.
constexpr std::uint32_t pointFlag = 1;

bool isCast(VLLogMessageType type)
{
    return type == VLLogMessageType::CAST_AT_ACTOR || type == VLLogMessageType::CAST_AT_LOCATION ||
           type == VLLogMessageType::CAST_AT_CORPSE;
}

// Both directions ask the local spell data, so an index must be known to the sender before it
// leaves and to the receiver before it is used.
bool isKnownSpellIndex(std::uint32_t index)
{
    return VLPhysSpellDataStore::instance().isValidIndex(index);
}

void writeSpellIndex(VLLogMessageWriter& out, std::uint32_t index)
{
    // The range is tested before the narrowing below, which would otherwise turn 65537 into 1 and
    // name another spell. A failed writer still takes the bytes, and the caller returns it as
    // failed.
    if (index > 0xFFFF || !isKnownSpellIndex(index))
        out.fail();
    out.u16(static_cast<std::uint16_t>(index));
}

std::uint32_t readSpellIndex(VLLogMessageReader& in)
{
    const std::uint16_t index = in.u16();
    if (!isKnownSpellIndex(index))
        in.fail();
    // The result is 0 when the reader has failed at any earlier field as well, not just at this
    // index. As 0 is not marked as an error in itself, callers have to look at the reader's state.
    return in.ok() ? index : 0;
}

// The wide parameter holds both the record's signed code and the wire's u32 without change: -1
// stays below 1, and 4294967295 stays above 20.
bool isEnchantmentCode(std::int64_t code)
{
    return code >= 1 && code <= vlLogHighestEnchantmentCode;
}

// The class of the spells that lay the enchantment of the code.
SpellClass classLaying(std::int32_t code)
{
    // The magic eye has one code for each race, 12 + race, so its codes reach the default: 15, the
    // eye of race 3, equals no case named here. A new code needs its own case, or it would count
    // as a magic eye.
    switch (static_cast<VLLogEnchantmentCode>(code))
    {
    case VLLogEnchantmentCode::BLOODLUST:
        return BLOODLUST;
    case VLLogEnchantmentCode::EXCALIBUR:
        return EXCALIBUR;
    case VLLogEnchantmentCode::FEAR:
        return FEAR;
    case VLLogEnchantmentCode::GORGON_STARE:
        return GORGON_STARE;
    case VLLogEnchantmentCode::HASTE:
        return HASTE;
    case VLLogEnchantmentCode::INVISIBILITY:
        return INVISIBILITY;
    case VLLogEnchantmentCode::IRON_SKIN:
        return IRON_SKIN;
    case VLLogEnchantmentCode::LURE:
        return LURE;
    case VLLogEnchantmentCode::MORPH:
        return MORPH;
    case VLLogEnchantmentCode::PESTILENCE:
        return PESTILENCE;
    case VLLogEnchantmentCode::SCYTHIAN_BOW:
        return SCYTHIAN_BOW;
    default:
        return MAGIC_EYE;
    }
}

// Whether a spell of the class ends an enchantment of the code on another's actor.
bool classRemoves(SpellClass spellClass, std::int32_t code)
{
    // This answers only for another player's actor, since mayEnchant lets the driver of the
    // actor's race through before it asks. A class that gains the power to end an enchantment must
    // be listed here, or its removals would be dropped by the receivers.
    switch (spellClass)
    {
    case DISENCHANT:
        return true;
    case HEAL:
        return code == static_cast<std::int32_t>(VLLogEnchantmentCode::PESTILENCE);
    case GORGON_STARE:
        return code == static_cast<std::int32_t>(VLLogEnchantmentCode::IRON_SKIN);
    default:
        return false;
    }
}

// Whether the sender drives the race of the actor whose form the actor's morph took: a morph into
// a computer's own wizard ends there.
bool drivesMorphForm(const VLLogReceivedMessage& message, const VLLogActor& actor)
{
    // An actor may have no collection at all, which counts as having no morph.
    if (!actor.enchantments())
        return false;
    for (const VLLogActorEnchantmentI* pEnchantment : actor.enchantments()->list())
    {
        const auto* pMorph = dynamic_cast<const VLLogActorEnchantmentMorphI*>(pEnchantment);
        VLLogActor* pForm = nullptr;
        // The first morph whose form actor can still be found decides the answer. Other kinds of
        // enchantment give a null cast and are passed over, and so is a morph whose form actor is
        // gone, which leaves the result false.
        if (pMorph && VLLogMessageBroker::actorFromId(pMorph->targetId(), &pForm))
            return message.senderDrivesRace(static_cast<std::int32_t>(pForm->race()));
    }
    return false;
}

// Whether the sender's own act could have laid the enchantment of a type 39 or 41, or ended it (43),
// on the actor: it drives the actor's race, or its casters have such a spell.
bool mayEnchant(const VLLogReceivedMessage& message, const VLLogActor& actor, const VLLogEnchantmentRecord& record)
{
    // The driver of the actor's race passes for any code, and the search through the sender's
    // casters is spared.
    if (message.senderDrivesRace(static_cast<std::int32_t>(actor.race())))
        return true;
    const std::int32_t code = record.code;
    // A removal carries no spell index, so only the classes of the sender's spells can be weighed.
    // The morph is tested apart because it can end through its form actor's race, with no spell
    // cast at all.
    if (message.type() == VLLogMessageType::ENCHANTMENT_REMOVED)
        return (code == static_cast<std::int32_t>(VLLogEnchantmentCode::MORPH) && drivesMorphForm(message, actor)) ||
               vlLogSenderCanCast(message,
                                  [code](const VLPhysSpellData& spell) { return classRemoves(spell.spellClass(), code); });
    const SpellClass laying = classLaying(code);
    const auto index = static_cast<std::int32_t>(record.spellIndex);
    // Index and class must both fit, because the message names the spell and the code separately.
    // The index of a haste spell sent with the code of iron skin fails: the spell's class is
    // HASTE, while the code asks for IRON_SKIN.
    return vlLogSenderCanCast(message, [laying, index](const VLPhysSpellData& spell)
                              { return spell.index() == index && spell.spellClass() == laying; });
}

// False, and the message dropped, unless the sender drives the race.
bool fromDriverOf(VLLogReceivedMessage& message, std::int32_t race)
{
    // Dropping happens here, so a caller just returns on false and must not drop the message a
    // second time.
    if (message.senderDrivesRace(race))
        return true;
    message.drop();
    return false;
}

// The fields that only some types carry (race, point, form actor) keep their defaults of 0, and
// the senders of those types fill them in afterwards.
VLLogEnchantmentRecord enchantmentOf(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex)
{
    VLLogEnchantmentRecord record;
    record.actor = actorId;
    record.code = code;
    record.spellIndex = spellIndex;
    return record;
}

// The enchantment of a type 39 message: null for a code that the type does not carry.
VLLogActorEnchantmentI* enchantmentOfCode(VLLogEnchantmentCode code, std::int32_t spellIndex, VLLogActor* pActor)
{
    // Only enchantments that need no more than a spell and an actor are built here. Fear, lure,
    // pestilence, morph and the magic eye also need a point, a race or a form, which type 39
    // lacks, so they end in the default. The object is allocated for the caller, which hands it to
    // the actor.
    switch (code)
    {
    case VLLogEnchantmentCode::BLOODLUST:
        return new VLLogActorEnchantmentBloodlustI(spellIndex, pActor);
    case VLLogEnchantmentCode::EXCALIBUR:
        return new VLLogActorEnchantmentWeaponExcaliburI(spellIndex, pActor);
    case VLLogEnchantmentCode::SCYTHIAN_BOW:
        return new VLLogActorEnchantmentWeaponScythianBowI(spellIndex, pActor);
    case VLLogEnchantmentCode::GORGON_STARE:
        return new VLLogActorEnchantmentGorgonStareI(spellIndex, pActor);
    case VLLogEnchantmentCode::HASTE:
        return new VLLogActorEnchantmentHasteI(spellIndex, pActor);
    case VLLogEnchantmentCode::INVISIBILITY:
        return new VLLogActorEnchantmentInvisibilityI(spellIndex, pActor);
    case VLLogEnchantmentCode::IRON_SKIN:
        return new VLLogActorEnchantmentIronSkinI(spellIndex, pActor);
    default:
        return nullptr;
    }
}

void reportUnknownEnchantment(std::int32_t spellIndex, const char* what)
{
    // The lookup may find no spell data, and the report then carries an empty name instead of
    // reading through null.
    const VLPhysSpellData* pSpell = VLPhysSpellDataStore::instance().spellData(static_cast<std::size_t>(spellIndex));
    const std::string text = "The spell type " + std::string(pSpell ? pSpell->name().c_str() : "") + what;
    utlReportInformation(text.c_str());
}

// The actor an enchantment message names, once its reader succeeded; null (the message dropped when
// the reader failed) otherwise.
VLLogActor* enchantedActor(VLLogReceivedMessage& message, VLLogEnchantmentRecord& record)
{
    // A malformed message is dropped here, so the caller needs to test only the returned pointer.
    if (!vlLogReadEnchantment(message.reader(), message.type(), record))
    {
        message.drop();
        return nullptr;
    }
    VLLogActor* pActor = nullptr;
    return VLLogMessageBroker::actorFromId(record.actor, &pActor);
}
} // namespace

// The order is caster, then target or point, then spell index, and vlLogReadCast must read the
// same order. A type that is no cast fails the writer, though the fields are still written.
VLLogMessageWriter vlLogWriteCast(VLLogMessageBuffer& buffer, VLLogMessageType type, const VLLogCastRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    if (!isCast(type))
        out.fail();
    writeId(out, record.caster);
    if (type == VLLogMessageType::CAST_AT_LOCATION)
        out.point(record.point);
    else
        writeId(out, record.target);
    writeSpellIndex(out, record.spellIndex);
    return out;
}

// On failure the record may be partly filled, as it is not cleared here, so a caller may use it
// only after true.
bool vlLogReadCast(VLLogMessageReader& in, VLLogMessageType type, VLLogCastRecord& record)
{
    record.caster = readId(in, false);
    if (type == VLLogMessageType::CAST_AT_LOCATION)
        record.point = in.point();
    else
        record.target = readId(in, false);
    record.spellIndex = readSpellIndex(in);
    if (!isCast(type))
        in.fail();
    return in.ok();
}

// Actor and code lead in every enchantment type, and the switch adds what the type needs beyond
// them. Any change of fields or order must be made in vlLogReadEnchantment too, since nothing on
// the wire names a field.
VLLogMessageWriter vlLogWriteEnchantment(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                         const VLLogEnchantmentRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    writeId(out, record.actor);
    if (!isEnchantmentCode(record.code))
        out.fail();
    out.u32(static_cast<std::uint32_t>(record.code));
    switch (type)
    {
    case VLLogMessageType::ENCHANTMENT_ADDED:
        writeSpellIndex(out, record.spellIndex);
        break;
    case VLLogMessageType::RACE_ENCHANTMENT_ADDED:
        writeSpellIndex(out, record.spellIndex);
        writeRace(out, record.race);
        break;
    case VLLogMessageType::FEAR_ADDED:
        writeSpellIndex(out, record.spellIndex);
        // A NaN or an infinity would otherwise travel on as the point to flee from. Only x and y
        // are sent, as fear works on a 2D point.
        if (!std::isfinite(record.x) || !std::isfinite(record.y))
            out.fail();
        out.f32(record.x);
        out.f32(record.y);
        break;
    case VLLogMessageType::MORPH_ADDED:
        writeSpellIndex(out, record.spellIndex);
        writeId(out, record.formActor);
        break;
    case VLLogMessageType::ENCHANTMENT_REMOVED:
        // This byte stands where the other types have their spell index. The reader takes it and
        // ignores its value.
        out.u8(0);
        break;
    default:
        out.fail();
        break;
    }
    return out;
}

bool vlLogReadEnchantment(VLLogMessageReader& in, VLLogMessageType type, VLLogEnchantmentRecord& record)
{
    // Clearing first means that fields the type does not carry read as 0 and not as left over from
    // an earlier use of the record.
    record = {};
    record.actor = readId(in, false);
    const std::uint32_t code = in.u32();
    if (!isEnchantmentCode(code))
        in.fail();
    // The code becomes signed only once it is known to lie in 1 to 20, so a huge u32 never turns
    // into a negative code.
    record.code = in.ok() ? static_cast<std::int32_t>(code) : 0;
    switch (type)
    {
    case VLLogMessageType::ENCHANTMENT_ADDED:
        record.spellIndex = readSpellIndex(in);
        break;
    case VLLogMessageType::RACE_ENCHANTMENT_ADDED:
        record.spellIndex = readSpellIndex(in);
        record.race = in.race();
        break;
    case VLLogMessageType::FEAR_ADDED:
        record.spellIndex = readSpellIndex(in);
        record.x = in.f32();
        record.y = in.f32();
        break;
    case VLLogMessageType::MORPH_ADDED:
        record.spellIndex = readSpellIndex(in);
        record.formActor = readId(in, false);
        break;
    case VLLogMessageType::ENCHANTMENT_REMOVED:
        in.u8(); // unnamed, written 0
        break;
    default:
        in.fail();
        break;
    }
    // A failed read hands back an empty record, so half-read ids cannot be mistaken for a message.
    if (!in.ok())
        record = {};
    return in.ok();
}

VLLogMessageWriter vlLogWriteTornadoCatch(VLLogMessageBuffer& buffer, const MexPoint3d& centre, std::int32_t race,
                                          const VLLogCaughtActor* pCaught, std::size_t count)
{
    VLLogMessageWriter out(buffer, VLLogMessageType::TORNADO_CATCH);
    out.point(centre);
    writeRace(out, race);
    // The check comes before the count is narrowed to 16 bits and before pCaught is read. A null
    // pCaught is allowed with a count of 0, which is what an empty vector's data() may give.
    if (count > VLLogTornadoCatchRecord::maximumCaught || (count > 0 && !pCaught))
    {
        out.fail();
        return out;
    }
    out.u16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
    {
        writeId(out, pCaught[i].id);
        // The flags tell the reader whether a point follows, so records differ in length and can
        // be read only in sequence. A full message in which all 30 have points takes 17 + 30 * 12
        // = 377 bytes.
        out.u32(pCaught[i].hasPoint ? pointFlag : 0);
        if (pCaught[i].hasPoint)
            out.point(pCaught[i].point);
    }
    return out;
}

bool vlLogReadTornadoCatch(VLLogMessageReader& in, VLLogTornadoCatchRecord& record)
{
    record.centre = in.point();
    record.race = in.race();
    const std::uint16_t count = in.u16();
    // Failing the reader also stops the loop below before its first pass, so a count above 30
    // never indexes past the end of the array.
    if (count > VLLogTornadoCatchRecord::maximumCaught)
        in.fail();
    record.count = 0;
    for (std::size_t i = 0; i < count && in.ok(); ++i)
    {
        VLLogCaughtActor& caught = record.caught[i];
        caught.id = readId(in, false);
        const std::uint32_t flags = in.u32();
        if (flags > pointFlag)
            in.fail();
        // Flags of 2 or more have already failed the reader and count here as no point.
        caught.hasPoint = flags == pointFlag;
        caught.point = caught.hasPoint ? in.point() : MexPoint3d();
        // The count grows with each record, and the block below sets it back to 0 if any of them
        // failed. Entries read before the failure stay in the array, but count no longer covers
        // them.
        record.count = i + 1;
    }
    if (!in.ok())
    {
        record.count = 0;
        record.centre = MexPoint3d();
        record.race = 0;
    }
    return in.ok();
}

void VLLogMessageBroker::sendCastAtActor(std::uint16_t casterId, std::uint16_t targetId, std::uint32_t spellIndex)
{
    VLLogMessageBuffer buffer;
    // The braces fill VLLogCastRecord in the order of its declaration: caster, target, point,
    // spell index. Reordering its integer fields would still compile and would send wrong values.
    sendToAll(vlLogWriteCast(buffer, VLLogMessageType::CAST_AT_ACTOR, {casterId, targetId, {}, spellIndex}));
}

void VLLogMessageBroker::sendCastAtLocation(std::uint16_t casterId, const MexPoint3d& point, std::uint32_t spellIndex)
{
    VLLogMessageBuffer buffer;
    // The target stays 0 because a cast at a location writes the point in its place.
    sendToAll(vlLogWriteCast(buffer, VLLogMessageType::CAST_AT_LOCATION, {casterId, 0, point, spellIndex}));
}

void VLLogMessageBroker::sendCastAtCorpse(std::uint16_t casterId, std::uint16_t corpseId, std::uint32_t spellIndex)
{
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteCast(buffer, VLLogMessageType::CAST_AT_CORPSE, {casterId, corpseId, {}, spellIndex}));
}

void VLLogMessageBroker::sendAddEnchantment(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex)
{
    sendEnchantment(VLLogMessageType::ENCHANTMENT_ADDED, enchantmentOf(actorId, code, spellIndex));
}

void VLLogMessageBroker::sendAddRaceEnchantment(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex,
                                                std::int32_t race)
{
    VLLogEnchantmentRecord record = enchantmentOf(actorId, code, spellIndex);
    record.race = race;
    sendEnchantment(VLLogMessageType::RACE_ENCHANTMENT_ADDED, record);
}

void VLLogMessageBroker::sendAddFear(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex,
                                     const MexPoint3d& point)
{
    VLLogEnchantmentRecord record = enchantmentOf(actorId, code, spellIndex);
    // The point's height is left out, since type 41 has room for x and y only.
    record.x = point.x();
    record.y = point.y();
    sendEnchantment(VLLogMessageType::FEAR_ADDED, record);
}

void VLLogMessageBroker::sendAddMorph(std::uint16_t actorId, std::int32_t code, std::uint32_t spellIndex,
                                      std::uint16_t formActorId)
{
    VLLogEnchantmentRecord record = enchantmentOf(actorId, code, spellIndex);
    record.formActor = formActorId;
    sendEnchantment(VLLogMessageType::MORPH_ADDED, record);
}

void VLLogMessageBroker::sendRemoveEnchantment(std::uint16_t actorId, std::int32_t code)
{
    // Type 43 carries no spell index, so the 0 here is never written.
    sendEnchantment(VLLogMessageType::ENCHANTMENT_REMOVED, enchantmentOf(actorId, code, 0));
}

void VLLogMessageBroker::sendEnchantment(VLLogMessageType type, const VLLogEnchantmentRecord& record)
{
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteEnchantment(buffer, type, record));
}

void VLLogMessageBroker::sendTornadoCatch(const MexPoint3d& centre, std::int32_t race,
                                          const std::vector<VLLogCaughtActor>& caughtActors)
{
    // Every message repeats the centre and the race; the last carries the rest, 0 records when
    // nothing was caught.
    constexpr std::size_t perMessage = VLLogTornadoCatchRecord::maximumCaught;
    std::size_t first = 0;
    do
    {
        // With 65 caught actors the counts are 30, 30 and 5; with 60 they are 30 and 30, and no
        // empty message follows. The body runs before the test, so an empty catch still sends one
        // message with a count of 0.
        const std::size_t count = std::min(perMessage, caughtActors.size() - first);
        VLLogMessageBuffer buffer;
        sendToAll(vlLogWriteTornadoCatch(buffer, centre, race, caughtActors.data() + first, count));
        first += count;
    } while (first < caughtActors.size());
}

SpellTacticTargeter* VLLogMessageBroker::spellTacticForSpell(const VLLogActor& actor, std::int32_t spellIndex)
{
    // The search runs from the last targeter to the first, so the later one wins if two hold the
    // same spell. The decrement inside the test keeps the unsigned index valid and skips the loop
    // when there are none. The pointer returned refers to the actor's own targeter.
    for (std::size_t i = actor.spellTacticCount(); i-- > 0;)
        if (actor.spellTactic(i).spell().index() == spellIndex)
            return &actor.spellTactic(i);
    return nullptr;
}

void VLLogMessageBroker::castReceivedSpell(VLLogSpell& spell, const VLLogReceivedCast& cast)
{
    // The caster's race is driven elsewhere: the spell is a remote copy, which plays what shows
    // and neither announces again nor applies effects.
    switch (cast.type)
    {
    case VLLogMessageType::CAST_AT_ACTOR:
        spell.cast(cast.pTarget);
        break;
    case VLLogMessageType::CAST_AT_LOCATION:
        spell.castAtLocation(cast.point);
        break;
    case VLLogMessageType::CAST_AT_CORPSE:
        spell.castAtCorpse(cast.pCorpse);
        break;
    default:
        break;
    }
}

// The checks run from the message outwards: its bytes, the caster, the sender's right to that
// caster, then the target. Malformed bytes or a wrong sender drop the message, while an actor,
// corpse or spell that is not found here just ends it, as the two computers may differ for a
// moment.
void VLLogMessageBroker::receiveCast(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogCastRecord record;
    if (!vlLogReadCast(message.reader(), type, record))
    {
        message.drop();
        return;
    }
    VLLogActor* pCaster = nullptr;
    // The caster's race can be asked only after the caster is found, so the order of the two tests
    // matters.
    if (!actorFromId(record.caster, &pCaster) || !fromDriverOf(message, static_cast<std::int32_t>(pCaster->race())))
        return;
    VLLogReceivedCast cast;
    cast.type = type;
    cast.point = record.point;
    // Only the target that the type calls for is looked up, and the other pointer stays null.
    // castReceivedSpell switches on the same type, so it uses just the one that was resolved.
    if (type == VLLogMessageType::CAST_AT_ACTOR && !actorFromId(record.target, &cast.pTarget))
        return;
    if (type == VLLogMessageType::CAST_AT_CORPSE && !worldObjectFromId(record.target, &cast.pCorpse))
        return;
    const auto spellIndex = static_cast<std::int32_t>(record.spellIndex);
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(pCaster))
    {
        // A wizard casts from its own spells and never through a targeter. A spell it does not
        // know here is passed over without a drop.
        if (pWizard->knowsSpell(spellIndex))
            castReceivedSpell(*pWizard->spell(spellIndex), cast);
        return;
    }
    // Another caster casts through its targeter for the spell, which waits as after a cast.
    SpellTacticTargeter* pTargeter = spellTacticForSpell(*pCaster, spellIndex);
    // A spell that no targeter holds is ignored and the message is not counted as dropped.
    if (!pTargeter)
        return;
    // The cooldown starts from this computer's simulation time, not from a time in the message.
    pTargeter->applyCooldown(SimManager::instance().simTime().time());
    pTargeter->playCastAnimation(*pCaster);
    castReceivedSpell(pTargeter->spell(), cast);
}

// The first switch decides whether the sender may do this and whether what the message names
// exists; the second changes the actor. Nothing is allocated or altered until the first has
// passed, so each early return leaves the actor as it was.
void VLLogMessageBroker::receiveEnchantment(VLLogReceivedMessage& message)
{
    VLLogEnchantmentRecord record;
    VLLogActor* pActor = enchantedActor(message, record);
    if (!pActor)
        return;
    VLLogActor* pForm = nullptr;
    switch (message.type())
    {
    case VLLogMessageType::RACE_ENCHANTMENT_ADDED:
        if (!fromDriverOf(message, record.race))
            return;
        break;
    case VLLogMessageType::MORPH_ADDED:
        if (!fromDriverOf(message, static_cast<std::int32_t>(pActor->race())))
            return;
        // Only a wizard can take a form, and the form must be a mobile actor present here. If not,
        // the message is ignored, not dropped. This test also guarantees that pForm is set when
        // the morph is built below.
        if (!dynamic_cast<VLLogWizard*>(pActor) || !actorFromId(record.formActor, &pForm) || !pForm->isMobile())
            return;
        break;
    case VLLogMessageType::ENCHANTMENT_REMOVED:
        // Every computer ends some enchantments itself (a freeze, a morph into its own wizard): a
        // removal of one that is gone here already changes nothing, whoever sent it.
        if (pActor->isSelectable() && !pActor->hasEnchantment(static_cast<VLLogEnchantmentCode>(record.code)))
            return;
        if (!mayEnchant(message, *pActor, record))
        {
            message.drop();
            return;
        }
        break;
    // Types 39 and 41 come here. They name no caster, so the sender is judged by its races and
    // spells.
    default:
        if (!mayEnchant(message, *pActor, record))
        {
            message.drop();
            return;
        }
        break;
    }
    // This test covers all five types and comes before any enchantment is created, so none has to
    // be freed again.
    if (!pActor->isSelectable())
    {
        message.drop();
        return;
    }
    const auto code = static_cast<VLLogEnchantmentCode>(record.code);
    const auto spellIndex = static_cast<std::int32_t>(record.spellIndex);
    switch (message.type())
    {
    case VLLogMessageType::ENCHANTMENT_ADDED:
        // A code without a type 39 enchantment gives null and is reported by its spell's name, and
        // the actor is left alone.
        if (VLLogActorEnchantmentI* pEnchantment = enchantmentOfCode(code, spellIndex, pActor))
            pActor->addEnchantment(pEnchantment, true);
        else
            reportUnknownEnchantment(spellIndex, " is not recognised as a valid enchantment.\n");
        break;
    case VLLogMessageType::RACE_ENCHANTMENT_ADDED:
        // Lure and pestilence come first because their codes also lie below the magic eye's 12,
        // where the third test reports what is left. From 12 up the code must agree with the race:
        // 15 with race 3 is laid, but 15 with race 4 is dropped, as that race's code is 16.
        if (code == VLLogEnchantmentCode::LURE)
            pActor->addEnchantment(new VLLogActorEnchantmentLureI(spellIndex, pActor, record.race), true);
        else if (code == VLLogEnchantmentCode::PESTILENCE)
            pActor->addEnchantment(new VLLogActorEnchantmentPestilenceI(spellIndex, pActor, record.race), true);
        else if (record.code < static_cast<std::int32_t>(VLLogEnchantmentCode::MAGIC_EYE))
            reportUnknownEnchantment(spellIndex, " is not recognised as a valid enchantment with race.\n");
        else if (record.code != static_cast<std::int32_t>(VLLogEnchantmentCode::MAGIC_EYE) + record.race)
            message.drop();
        else
            pActor->addEnchantment(new VLLogActorEnchantmentMagicEyeI(spellIndex, pActor, record.race), true);
        break;
    case VLLogMessageType::ENCHANTMENT_REMOVED:
        if (pActor->hasEnchantment(code))
            pActor->removeEnchantment(code, true);
        break;
    case VLLogMessageType::FEAR_ADDED:
        pActor->addEnchantment(
            new VLLogActorEnchantmentFearI(spellIndex, pActor, MexPoint2d(record.x, record.y), true), true);
        break;
    case VLLogMessageType::MORPH_ADDED:
        pActor->addEnchantment(new VLLogActorEnchantmentMorphI(spellIndex, pForm, pActor), true);
        break;
    default:
        break;
    }
}

void VLLogMessageBroker::receiveTornadoCatch(VLLogReceivedMessage& message)
{
    VLLogTornadoCatchRecord record;
    if (!vlLogReadTornadoCatch(message.reader(), record))
    {
        message.drop();
        return;
    }
    // The right to send hangs on the race named in the message, and the same race is then passed
    // on with the catch.
    if (!fromDriverOf(message, record.race))
        return;
    // Each message is applied as it arrives: a catch of more than 30 comes in several.
    const std::vector<VLLogTornadoVictim> victims(record.caught.begin(),
                                                  record.caught.begin() + static_cast<std::ptrdiff_t>(record.count));
    // Only the first count entries were copied, as the rest of the array was never filled. A catch
    // of nobody still arrives here, with an empty list.
    tornadoCatchActors(record.centre, victims, record.race);
}
