// The actor state messages' layouts, their senders and their receivers.

#include "game/logic/services/actorstatemessages.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/services/impl/actorfields.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/spells/spelleffectorkinds.hpp"
#include "game/logic/spells/teleport.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "network/network.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vllogfields;

namespace
{
constexpr std::int32_t highestActivityCode = 8;
constexpr double ticksPerSecond = 256.0;
constexpr std::uint32_t struggleRepetitions = 999;

// Seconds as 1/256ths in 16 bits, truncated toward zero; the writer fails for a time that is not
// finite.
void writeTicks(VLLogMessageWriter& out, double seconds)
{
    if (!std::isfinite(seconds))
        out.fail();
    const double ticks = std::isfinite(seconds) ? std::trunc(seconds * ticksPerSecond) : 0.0;
    out.u16(static_cast<std::uint16_t>(std::clamp(ticks, 0.0, 65535.0)));
}

double readTicks(VLLogMessageReader& in)
{
    return in.u16() / ticksPerSecond;
}

// A value truncated toward zero into a byte's range.
template <typename Byte>
Byte truncatedByte(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<Byte>(std::clamp(std::trunc(value), static_cast<double>(std::numeric_limits<Byte>::min()),
                                        static_cast<double>(std::numeric_limits<Byte>::max())));
}

enum class ValueField
{
    NONE,
    SIGNED_AMOUNT, // hit points, mana
    SIGNED_RACE,
    UPGRADE_INDEX,
    FLAG,
    ACTIVITY_CODE,
    RACE
};

ValueField valueFieldOf(VLLogMessageType type)
{
    switch (type)
    {
    case VLLogMessageType::HIT_POINTS:
    case VLLogMessageType::MANA:
        return ValueField::SIGNED_AMOUNT;
    case VLLogMessageType::REQUEST_CHANGE_RACE:
    case VLLogMessageType::CHANGE_RACE:
        return ValueField::SIGNED_RACE;
    case VLLogMessageType::UPGRADED:
        return ValueField::UPGRADE_INDEX;
    case VLLogMessageType::TRANSFORMATION:
        return ValueField::FLAG;
    case VLLogMessageType::ACTIVITY_STARTED:
    case VLLogMessageType::ACTIVITY_ENDED:
        return ValueField::ACTIVITY_CODE;
    case VLLogMessageType::BURIED:
        return ValueField::RACE;
    default:
        return ValueField::NONE;
    }
}
} // namespace

VLLogMessageWriter vlLogWriteActorDamage(VLLogMessageBuffer& buffer, const VLLogActorDamageRecord& record)
{
    VLLogMessageWriter out(buffer, VLLogMessageType::ACTOR_DAMAGED);
    writeId(out, record.victim);
    writeId(out, record.attacker);
    writeSignedAmount(out, record.hitPoints);
    out.u8(record.ignoresDamage ? 1 : 0);
    if (!isRace(record.attackingRace))
        out.fail();
    out.u8(static_cast<std::uint8_t>(record.attackingRace));
    return out;
}

bool vlLogReadActorDamage(VLLogMessageReader& in, VLLogActorDamageRecord& record)
{
    record.victim = readId(in, false);
    record.attacker = readId(in, true);
    record.hitPoints = in.i16();
    record.ignoresDamage = in.u8() != 0;
    record.attackingRace = in.u8();
    if (!isRace(record.attackingRace))
        in.fail();
    return in.ok();
}

VLLogMessageWriter vlLogWriteActorValue(VLLogMessageBuffer& buffer, VLLogMessageType type,
                                        const VLLogActorValueRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    writeId(out, record.id);
    const std::int32_t value = record.value;
    switch (valueFieldOf(type))
    {
    case ValueField::NONE:
        break;
    case ValueField::SIGNED_AMOUNT:
        writeSignedAmount(out, value);
        break;
    case ValueField::SIGNED_RACE:
        if (!isRace(value))
            out.fail();
        out.i16(static_cast<std::int16_t>(value));
        break;
    case ValueField::UPGRADE_INDEX:
        if (value < 0 || value > std::numeric_limits<std::uint16_t>::max())
            out.fail();
        out.u16(static_cast<std::uint16_t>(value));
        break;
    case ValueField::FLAG:
        out.u16(value != 0 ? 1 : 0);
        break;
    case ValueField::ACTIVITY_CODE:
        if (value < 0 || value > highestActivityCode)
            out.fail();
        out.u32(static_cast<std::uint32_t>(value));
        break;
    case ValueField::RACE:
        writeRace(out, value);
        break;
    }
    return out;
}

bool vlLogReadActorValue(VLLogMessageReader& in, VLLogMessageType type, VLLogActorValueRecord& record)
{
    record.id = readId(in, false);
    record.value = 0;
    switch (valueFieldOf(type))
    {
    case ValueField::NONE:
        break;
    case ValueField::SIGNED_AMOUNT:
        record.value = in.i16();
        break;
    case ValueField::SIGNED_RACE:
        record.value = in.i16();
        if (!isRace(record.value))
            in.fail();
        break;
    case ValueField::UPGRADE_INDEX:
        record.value = in.u16();
        break;
    case ValueField::FLAG:
        record.value = in.u16();
        if (record.value > 1)
            in.fail();
        break;
    case ValueField::ACTIVITY_CODE: {
        const std::uint32_t code = in.u32();
        if (code > static_cast<std::uint32_t>(highestActivityCode))
            in.fail();
        record.value = static_cast<std::int32_t>(code);
        break;
    }
    case ValueField::RACE:
        record.value = in.race();
        break;
    }
    if (!in.ok())
        record.value = 0;
    return in.ok();
}

VLLogMessageWriter vlLogWriteRevived(VLLogMessageBuffer& buffer, const VLLogRevivedRecord& record)
{
    VLLogMessageWriter out(buffer, VLLogMessageType::REVIVED);
    writeId(out, record.id);
    out.point(record.position);
    if (record.upgradeIndex > std::numeric_limits<std::uint16_t>::max())
        out.fail();
    out.u16(static_cast<std::uint16_t>(record.upgradeIndex));
    return out;
}

bool vlLogReadRevived(VLLogMessageReader& in, VLLogRevivedRecord& record)
{
    record.id = readId(in, false);
    record.position = in.point();
    record.upgradeIndex = in.u16();
    return in.ok();
}

VLLogMessageWriter vlLogWriteBurn(VLLogMessageBuffer& buffer, VLLogMessageType type, const VLLogBurnRecord& record)
{
    VLLogMessageWriter out(buffer, type);
    writeId(out, record.id);
    writeTicks(out, record.firstTime);
    if (type == VLLogMessageType::SET_ON_FIRE)
    {
        out.i8(truncatedByte<std::int8_t>(record.value));
        if (!std::isfinite(record.secondTime))
            out.fail();
        out.u8(truncatedByte<std::uint8_t>(record.secondTime));
        out.point(record.point);
        out.u32(record.count);
    }
    else
    {
        writeTicks(out, record.secondTime);
        out.u8(truncatedByte<std::uint8_t>(record.value));
        out.point(record.point);
    }
    out.text(record.effectName);
    return out;
}

bool vlLogReadBurn(VLLogMessageReader& in, VLLogMessageType type, VLLogBurnRecord& record)
{
    record.id = readId(in, false);
    record.firstTime = readTicks(in);
    if (type == VLLogMessageType::SET_ON_FIRE)
    {
        record.value = in.i8();
        record.secondTime = in.u8();
        record.point = in.point();
        record.count = in.u32();
    }
    else
    {
        record.secondTime = readTicks(in);
        record.value = in.u8();
        record.point = in.point();
        record.count = 0;
    }
    record.effectName = in.text();
    return in.ok();
}

// The broker's senders.

namespace
{
void sendValue(VLLogMessageBroker& broker, VLLogMessageType type, std::uint32_t id, std::int32_t value)
{
    VLLogMessageBuffer buffer;
    broker.sendToAll(vlLogWriteActorValue(buffer, type, {id, value}));
}
} // namespace

void VLLogMessageBroker::sendActorDamaged(std::uint32_t victimId, std::int32_t hitPoints, bool ignoresDamage,
                                          std::uint32_t attackerId, std::int32_t race)
{
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteActorDamage(buffer, {victimId, attackerId, hitPoints, ignoresDamage, race}));
}

void VLLogMessageBroker::sendSetHitPoints(std::uint32_t id, std::int32_t hitPoints)
{
    sendValue(*this, VLLogMessageType::HIT_POINTS, id, hitPoints);
}

void VLLogMessageBroker::sendSetMana(std::uint32_t id, std::int32_t mana)
{
    sendValue(*this, VLLogMessageType::MANA, id, mana);
}

void VLLogMessageBroker::sendRequestChangeRace(std::uint32_t id, std::int32_t race)
{
    sendValue(*this, VLLogMessageType::REQUEST_CHANGE_RACE, id, race);
}

void VLLogMessageBroker::sendChangeRace(std::uint32_t id, std::int32_t race)
{
    sendValue(*this, VLLogMessageType::CHANGE_RACE, id, race);
}

void VLLogMessageBroker::sendUpgraded(std::uint32_t id, std::uint32_t upgradeIndex)
{
    sendValue(*this, VLLogMessageType::UPGRADED, id,
              static_cast<std::int32_t>(std::min<std::uint32_t>(upgradeIndex, 0x7FFFFFFF)));
}

void VLLogMessageBroker::sendRevived(std::uint32_t id, std::uint32_t upgradeIndex, const MexPoint3d& position)
{
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteRevived(buffer, {id, position, upgradeIndex}));
}

void VLLogMessageBroker::sendSetOnFire(std::uint32_t id, double firstTime, std::int32_t value, double secondTime,
                                       const MexPoint3d& point, std::uint32_t count, std::string_view effectName)
{
    const VLLogBurnRecord record{id, firstTime, secondTime, value, point, count, string(std::string(effectName))};
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteBurn(buffer, VLLogMessageType::SET_ON_FIRE, record));
}

void VLLogMessageBroker::sendBurnEffect(std::uint32_t id, double firstTime, double secondTime, double value,
                                        const MexPoint3d& point, std::string_view effectName)
{
    VLLogBurnRecord record{id, firstTime, secondTime, 0, point, 0, string(std::string(effectName))};
    record.value = std::isfinite(value) ? static_cast<std::int32_t>(std::clamp(std::trunc(value), 0.0, 255.0)) : 0;
    VLLogMessageBuffer buffer;
    sendToAll(vlLogWriteBurn(buffer, VLLogMessageType::BURN_EFFECT, record));
}

void VLLogMessageBroker::sendTransformation(std::uint32_t id, bool transformed)
{
    sendValue(*this, VLLogMessageType::TRANSFORMATION, id, transformed ? 1 : 0);
}

void VLLogMessageBroker::sendDamagedForm(std::uint32_t id)
{
    sendValue(*this, VLLogMessageType::DAMAGED_FORM, id, 0);
}

void VLLogMessageBroker::sendActivityStarted(std::uint32_t id, std::int32_t code)
{
    sendValue(*this, VLLogMessageType::ACTIVITY_STARTED, id, code);
}

void VLLogMessageBroker::sendActivityEnded(std::uint32_t id, std::int32_t code)
{
    sendValue(*this, VLLogMessageType::ACTIVITY_ENDED, id, code);
}

void VLLogMessageBroker::sendBuried(std::uint32_t victimId, std::int32_t race)
{
    sendValue(*this, VLLogMessageType::BURIED, victimId, race);
}

void VLLogMessageBroker::sendDied(std::uint32_t id)
{
    sendValue(*this, VLLogMessageType::DIED, id, 0);
}

// The broker's receivers.

namespace
{
// Who may send a type of one actor and one value.
enum class Authority
{
    ANY_PLAYER,
    HOST,
    ACTOR_DRIVER,
    // The race of the value's field (the host for race 0).
    VALUE_RACE_DRIVER
};

Authority authorityOf(VLLogMessageType type)
{
    switch (type)
    {
    case VLLogMessageType::CHANGE_RACE:
    case VLLogMessageType::DAMAGED_FORM:
    case VLLogMessageType::DIED:
        return Authority::HOST;
    case VLLogMessageType::MANA:
    case VLLogMessageType::UPGRADED:
    case VLLogMessageType::TRANSFORMATION:
        return Authority::ACTOR_DRIVER;
    case VLLogMessageType::BURIED:
        return Authority::VALUE_RACE_DRIVER;
    default:
        return Authority::ANY_PLAYER;
    }
}

bool mayApply(const VLLogReceivedMessage& message, Authority authority, const VLLogActor& actor, std::int32_t value)
{
    switch (authority)
    {
    case Authority::ANY_PLAYER:
        return true;
    case Authority::HOST:
        return message.senderIsHost();
    case Authority::ACTOR_DRIVER:
        return message.senderDrivesRace(static_cast<std::int32_t>(actor.race()));
    case Authority::VALUE_RACE_DRIVER:
        return message.senderDrivesRace(value);
    }
    return false;
}

// The actor the message names, after its checks: null (the message dropped when it had to be) when
// the reader failed, the actor is not here or the sender lacks the authority.
VLLogActor* checkedActor(VLLogReceivedMessage& message, bool readOk, std::uint32_t id, Authority authority,
                         std::int32_t value)
{
    if (!readOk)
    {
        message.drop();
        return nullptr;
    }
    VLLogActor* pActor = nullptr;
    if (!VLLogMessageBroker::actorFromId(id, &pActor))
        return nullptr;
    if (!mayApply(message, authority, *pActor, value))
    {
        message.drop();
        return nullptr;
    }
    return pActor;
}

// The victim's hit points here come down to the received ones; received ones above them are set
// as they are, since negative damage would lift the copy past what the sender has.
void applyActorDamage(VLLogActor& victim, const VLLogActorDamageRecord& record)
{
    const std::int32_t current = victim.hitPoints();
    if (record.hitPoints > current)
    {
        victim.setHitPoints(record.hitPoints, true);
        return;
    }
    const std::int32_t damage = record.ignoresDamage && record.hitPoints <= 0 ? current : current - record.hitPoints;
    VLLogActor* pAttacker = nullptr;
    if (record.attacker != 0 && VLLogMessageBroker::actorFromId(record.attacker, &pAttacker))
        victim.takeDamage(damage, pAttacker, true);
    else
        victim.takeDamage(damage, static_cast<VLPhysRace>(record.attackingRace), true);
}

// The copy suspends for the activity; one being swallowed struggles on screen.
void applyActivityStarted(VLLogMobileActor& actor, VLLogActivityCode code)
{
    if (!actor.canStartActivity(code))
        return;
    actor.suspendForActivity(code, true);
    if (code == VLLogActivityCode::SWALLOWED && actor.hasEntity())
    {
        W4dEntityAnimation* pStruggle = nullptr;
        if (actor.pEntity()->hasAnimations() && findEntityPlan(*actor.pEntity(), "struggle", &pStruggle))
            pStruggle->play(actor.pEntity(), worldTimeNow(), struggleRepetitions, 0);
    }
}

void applyActivityEnded(VLLogMobileActor& actor, VLLogActivityCode code)
{
    actor.resumeFromActivity(code, true);
}

void applyDied(VLLogActor& actor)
{
    actor.die();
}
} // namespace

void VLLogMessageBroker::receiveActorDamaged(VLLogReceivedMessage& message)
{
    VLLogActorDamageRecord record;
    const bool readOk = vlLogReadActorDamage(message.reader(), record);
    VLLogActor* pVictim = checkedActor(message, readOk, record.victim, Authority::ANY_PLAYER, 0);
    if (!pVictim)
        return;
    // Damage is dealt where the victim is driven or by the attacking race's computer.
    if (!message.senderIsHost() && !message.senderDrivesRace(record.attackingRace) &&
        !message.senderDrivesRace(static_cast<std::int32_t>(pVictim->race())))
    {
        message.drop();
        return;
    }
    applyActorDamage(*pVictim, record);
}

void VLLogMessageBroker::receiveActorValue(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogActorValueRecord record;
    const bool readOk = vlLogReadActorValue(message.reader(), type, record);
    if (readOk && type == VLLogMessageType::REQUEST_CHANGE_RACE && !NetNetwork::instance().isHost())
        return; // only the host changes races
    VLLogActor* pActor = checkedActor(message, readOk, record.id, authorityOf(type), record.value);
    if (!pActor)
        return;
    VLLogActor& actor = *pActor;
    switch (type)
    {
    case VLLogMessageType::HIT_POINTS:
        actor.setHitPoints(record.value, true);
        break;
    case VLLogMessageType::REQUEST_CHANGE_RACE:
        sendChangeRace(record.id, record.value);
        actor.changeRace(static_cast<VLPhysRace>(record.value), true);
        break;
    case VLLogMessageType::CHANGE_RACE:
        actor.changeRace(static_cast<VLPhysRace>(record.value), true);
        break;
    case VLLogMessageType::ACTIVITY_STARTED:
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor))
            applyActivityStarted(*pMobile, static_cast<VLLogActivityCode>(record.value));
        break;
    case VLLogMessageType::ACTIVITY_ENDED:
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor))
            applyActivityEnded(*pMobile, static_cast<VLLogActivityCode>(record.value));
        break;
    case VLLogMessageType::DIED:
        applyDied(actor);
        break;
    case VLLogMessageType::DAMAGED_FORM:
        // The host's actor took its damaged form; a class without one has nothing to take.
        if (actor.physicalData().hasDamagedForm())
            actor.becomeDamagedForm();
        break;
    case VLLogMessageType::BURIED:
        buryVictim(actor, static_cast<VLPhysRace>(record.value));
        break;
    case VLLogMessageType::MANA:
        // An actor of the wizard type need not be a wizard object (a creature made as one).
        if (auto* pWizard = dynamic_cast<VLLogWizard*>(&actor))
            pWizard->setMana(record.value);
        break;
    case VLLogMessageType::UPGRADED:
        actor.applyUpgrade();
        break;
    case VLLogMessageType::TRANSFORMATION:
        // A copy already in the form asked for stays.
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(&actor);
            pMobile && pMobile->hasTransformation() && pMobile->isTransformed() != (record.value == 1))
            pMobile->toggleTransformation();
        break;
    default:
        // Race changes (33, 34) have receivers of their own.
        break;
    }
}

void VLLogMessageBroker::receiveRevived(VLLogReceivedMessage& message)
{
    VLLogRevivedRecord record;
    const bool readOk = vlLogReadRevived(message.reader(), record);
    VLLogActor* pActor = checkedActor(message, readOk, record.id, Authority::HOST, 0);
    if (!pActor)
        return;
    const MexPoint3d& home = record.position;
    if (!std::isfinite(home.x()) || !std::isfinite(home.y()) || !std::isfinite(home.z()))
    {
        message.drop();
        return;
    }
    // The host's actor went home with its previous upgrade: the same here.
    if (pActor->isUpgraded())
        pActor->revertUpgrade();
    if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor))
        teleportActor(*pMobile, home, true);
}

void VLLogMessageBroker::receiveBurn(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogBurnRecord record;
    const bool readOk = vlLogReadBurn(message.reader(), type, record);
    const Authority authority = type == VLLogMessageType::SET_ON_FIRE ? Authority::ANY_PLAYER : Authority::ACTOR_DRIVER;
    VLLogActor* pActor = checkedActor(message, readOk, record.id, authority, 0);
    if (!pActor)
        return;
    if (type == VLLogMessageType::BURN_EFFECT)
    {
        pActor->showFlames(record.firstTime, record.secondTime, record.effectName, record.value, record.point);
        return;
    }
    if (!VLLogNetwork::instance().isLocalRace(pActor->race()))
        return; // the computer that drives the actor sets it on fire
    pActor->setBurning(record.firstTime, record.effectName, record.value, record.secondTime, record.point,
                       static_cast<std::int32_t>(record.count));
}
