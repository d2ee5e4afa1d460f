// The actor state messages' layouts, their senders and their receivers.

#include "game/logic/services/actorstatemessages.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/services/impl/actorfields.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/services/senderspells.hpp"
#include "game/logic/spells/spelleffectorkinds.hpp"
#include "game/logic/spells/teleport.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/objectdata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "maths/transform3d.hpp"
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
    VALUE_RACE_DRIVER,
    // The driver of the actor's race, or another player whose own act could have made the change
    // (mayApplyFromOthers).
    ACTOR_DRIVER_OR_BOUNDED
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
    case VLLogMessageType::HIT_POINTS:
    case VLLogMessageType::REQUEST_CHANGE_RACE:
    case VLLogMessageType::ACTIVITY_STARTED:
    case VLLogMessageType::ACTIVITY_ENDED:
        return Authority::ACTOR_DRIVER_OR_BOUNDED;
    default:
        return Authority::ANY_PLAYER;
    }
}

// What another player's own act could have done to an actor it does not drive: heal it (type 6,
// from a player whose casters heal; what it raises is bounded where it is applied), turn it to
// its own race by a subversion (33), or hold it in, and let it out of, a gooey blob mass (56, 57
// with code 8).
bool mayApplyFromOthers(const VLLogReceivedMessage& message, VLLogMessageType type, const VLLogActor& actor,
                        std::int32_t value)
{
    switch (type)
    {
    case VLLogMessageType::HIT_POINTS:
        return vlLogLargestHealOfSender(message) > 0;
    case VLLogMessageType::REQUEST_CHANGE_RACE:
        return !actor.isWizard() && message.senderDrivesRace(value) && vlLogSenderCanCastClass(message, SUBVERSION);
    case VLLogMessageType::ACTIVITY_STARTED:
    case VLLogMessageType::ACTIVITY_ENDED:
        return value == static_cast<std::int32_t>(VLLogActivityCode::SWALLOWED) &&
               vlLogSenderCanCastClass(message, GOOEY_BLOB);
    default:
        return false;
    }
}

bool mayApply(const VLLogReceivedMessage& message, Authority authority, const VLLogActor& actor, std::int32_t value)
{
    const auto actorRace = static_cast<std::int32_t>(actor.race());
    switch (authority)
    {
    case Authority::ANY_PLAYER:
        return true;
    case Authority::HOST:
        return message.senderIsHost();
    case Authority::ACTOR_DRIVER:
        return message.senderDrivesRace(actorRace);
    case Authority::VALUE_RACE_DRIVER:
        return message.senderDrivesRace(value);
    case Authority::ACTOR_DRIVER_OR_BOUNDED:
        return message.senderDrivesRace(actorRace) || mayApplyFromOthers(message, message.type(), actor, value);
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

// Hit points from the actor's driver as they are; none left on a live actor take it down the
// death path (the last one kept where the actor cannot die). From another player, a heal: at most
// the largest heal its casters give, never above the maximum.
void applyHitPoints(VLLogMessageBroker& broker, const VLLogReceivedMessage& message, VLLogActor& actor,
                    std::int32_t value)
{
    if (!message.senderDrivesRace(static_cast<std::int32_t>(actor.race())))
    {
        // A heal that crossed a change here may raise nothing: it lowers nothing either.
        if (actor.isDead() || value <= actor.hitPoints())
            return;
        const std::int64_t healed = static_cast<std::int64_t>(actor.hitPoints()) + vlLogLargestHealOfSender(message);
        actor.setHitPoints(static_cast<std::int32_t>(std::min<std::int64_t>(value, healed)), true);
        // Where the actor is driven its hit points decide, as after another's blow.
        if (VLLogNetwork::instance().isLocalRace(actor.race()))
            broker.sendSetHitPoints(actor.clientData(), actor.hitPoints());
        return;
    }
    if (value > 0 || actor.isDead())
    {
        actor.setHitPoints(std::max(value, 0), true);
        return;
    }
    if (actor.isDeathProtected() || actor.physicalData().isIndestructible())
    {
        actor.setHitPoints(1, true);
        return;
    }
    actor.setHitPoints(0, true);
    actor.onHitPointsExhausted();
}

// The victim's hit points here come down to the received ones, by at most the largest blow.
// Received ones above them are set as they are when the victim's driver sent them (negative damage
// would lift the copy past what the driver has); from the attacker's computer or the host, whose
// copy had not yet heard of a heal, they deal nothing.
void applyActorDamage(VLLogActor& victim, const VLLogActorDamageRecord& record, bool fromDriver,
                      std::int32_t largestBlow)
{
    const std::int32_t current = victim.hitPoints();
    if (record.hitPoints > current)
    {
        if (fromDriver)
            victim.setHitPoints(record.hitPoints, true);
        return;
    }
    const std::int32_t damage = std::min(
        record.ignoresDamage && record.hitPoints <= 0 ? current : current - record.hitPoints, largestBlow);
    VLLogActor* pAttacker = nullptr;
    if (record.attacker != 0 && VLLogMessageBroker::actorFromId(record.attacker, &pAttacker))
        victim.takeDamage(damage, pAttacker, true);
    else
        victim.takeDamage(damage, static_cast<VLPhysRace>(record.attackingRace), true);
}

// Whether an actor of a race the sender drives stands within its burn radius of the victim, so that
// its fire may have spread there (positions differ between computers by up to the slack). One that
// has died here counts by its corpse: the host may end a burning actor before its driver has heard.
bool senderHasFireBeside(const VLLogReceivedMessage& message, const VLLogActor& victim)
{
    constexpr float slack = 5.0f;
    const MexPoint3d at = victim.globalTransform().position();
    const auto near = [&at](const MexPoint3d& there, float radius) {
        return std::hypot(there.x() - at.x(), there.y() - at.y()) <= radius + slack;
    };
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (std::int32_t race = 0; race <= highestRace; ++race)
    {
        if (!message.senderDrivesRace(race))
            continue;
        for (const VLLogActor* pActor : scenario.raceActors(race))
            if (pActor && pActor != &victim &&
                near(pActor->globalTransform().position(), pActor->physicalData().burnRadius()))
                return true;
    }
    for (const VLLogCorpse* pCorpse : scenario.worldObjectsStore().objects())
        if (pCorpse && message.senderDrivesRace(static_cast<std::int32_t>(pCorpse->physicalActorRace())) &&
            near(pCorpse->position(), 0.0f))
            return true;
    return false;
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
    const bool fromDriver = message.senderDrivesRace(static_cast<std::int32_t>(pVictim->race()));
    if (!message.senderIsHost() && !message.senderDrivesRace(record.attackingRace) && !fromDriver)
    {
        message.drop();
        return;
    }
    // The attacker it names, when it is here, is of the attacking race.
    VLLogActor* pAttacker = nullptr;
    if (record.attacker != 0 && actorFromId(record.attacker, &pAttacker) &&
        static_cast<std::int32_t>(pAttacker->race()) != record.attackingRace)
    {
        message.drop();
        return;
    }
    // Another computer's blow counts for no more than one that an actor of its races could have
    // dealt; without one that reaches the victim it is dropped. The host's are the host's to deal
    // (a gooey blob's among them, made on the host alone).
    std::int32_t largestBlow = std::numeric_limits<std::int32_t>::max();
    if (!fromDriver && !message.senderIsHost())
    {
        largestBlow = vlLogSenderReach(message, *pVictim).largestBlow;
        if (largestBlow <= 0)
        {
            message.drop();
            return;
        }
    }
    applyActorDamage(*pVictim, record, fromDriver, largestBlow);
    // Where the victim is driven, its hit points decide: the copy that struck may have done so from
    // hit points that a heal or another blow had changed here meanwhile, and a message of this
    // computer's about them may cross the blow; the last word on them is this one.
    if (VLLogNetwork::instance().isLocalRace(pVictim->race()) && !pVictim->isDead())
        sendSetHitPoints(record.victim, pVictim->hitPoints());
}

void VLLogMessageBroker::receiveActorValue(VLLogReceivedMessage& message)
{
    const VLLogMessageType type = message.type();
    VLLogActorValueRecord record;
    const bool readOk = vlLogReadActorValue(message.reader(), type, record);
    if (readOk && type == VLLogMessageType::REQUEST_CHANGE_RACE)
    {
        if (!NetNetwork::instance().isHost())
            return; // only the host changes races
        // A change already made (by a rule that every computer ran) is asked for again.
        VLLogActor* pChanged = nullptr;
        if (actorFromId(record.id, &pChanged) && static_cast<std::int32_t>(pChanged->race()) == record.value)
            return;
    }
    VLLogActor* pActor = checkedActor(message, readOk, record.id, authorityOf(type), record.value);
    if (!pActor)
        return;
    VLLogActor& actor = *pActor;
    switch (type)
    {
    case VLLogMessageType::HIT_POINTS:
        applyHitPoints(*this, message, actor, record.value);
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
    if (type == VLLogMessageType::BURN_EFFECT)
    {
        if (VLLogActor* pActor = checkedActor(message, readOk, record.id, Authority::ACTOR_DRIVER, 0))
            pActor->showFlames(record.firstTime, record.secondTime, record.effectName, record.value, record.point);
        return;
    }
    // A fire asked of the computer that drives the actor, by one whose actor holds a fire weapon or
    // casts a fire spell that reaches it, or whose own actor burns beside it, or by the host (the
    // world's fire): the count carries the burning race, the second value the intensity in percent.
    const auto race = static_cast<std::int32_t>(record.count);
    VLLogActor* pActor = checkedActor(message, readOk && isRace(race) && record.secondTime <= 100.0, record.id,
                                      Authority::ANY_PLAYER, 0);
    if (!pActor)
        return;
    if (!message.senderIsHost() && !senderHasFireBeside(message, *pActor) && !vlLogSenderReach(message, *pActor).burns)
    {
        message.drop();
        return;
    }
    if (!VLLogNetwork::instance().isLocalRace(pActor->race()))
        return; // the computer that drives the actor sets it on fire
    pActor->setBurning(record.firstTime, record.effectName, record.value, record.secondTime, record.point, race);
}
