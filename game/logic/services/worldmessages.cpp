// The disposition message (type 37) and the broker's lookups of actors and corpses by world id.

#include "game/logic/actors/corpse.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include <cstring>

namespace
{
// Bits 0 to 3 of the word carry the disposition.
constexpr std::uint32_t dispositionBits = 0xF;
} // namespace

void VLLogMessageBroker::sendSetDisposition(std::int32_t race, std::int32_t towardRace, Disposition disposition)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::DISPOSITION);
    out.u32(static_cast<std::uint32_t>(race));
    out.u32(static_cast<std::uint32_t>(towardRace));
    // The mask keeps only the four bits the receiver reads: -1 would travel as 0xF.
    out.u32(static_cast<std::uint32_t>(disposition) & dispositionBits);
    sendToAll(out);
}

void VLLogMessageBroker::receiveDisposition(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::int32_t race = in.race();
    const std::int32_t towardRace = in.race();
    // A signed 4-bit value.
    const auto bits = static_cast<std::int32_t>(in.u32() & dispositionBits);
    // Sign extension by hand: 2 stays 2, while 0xF gives 15 - 16 = -1, which the range test below
    // refuses.
    const std::int32_t disposition = bits >= 8 ? bits - 16 : bits;
    // All three fields are read before this one test, so a refused message changes nothing.
    if (!in.ok() || disposition < 0 || disposition > static_cast<std::int32_t>(Disposition::SAME_RACE) ||
        !message.senderDrivesRace(race))
    {
        message.drop();
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Without races there is nothing to set, and a valid message is then passed over without being
    // dropped.
    if (scenario.hasRaces())
        scenario.setDisposition(race, towardRace, static_cast<Disposition>(disposition));
}

// The result comes back twice, by return and through the out argument, and is null for an unknown
// id. hasActor goes first because actor() gives a reference, which cannot stand for absence.
VLLogActor* VLLogMessageBroker::actorFromId(std::uint32_t id, VLLogActor** ppActor)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    *ppActor = scenario.hasActor(id) ? &scenario.actor(id) : nullptr;
    return *ppActor;
}

VLLogActor* VLLogMessageBroker::actorFromMessage(const VLLogReceivedMessage& message, VLLogActor** ppActor)
{
    if (message.length() < vlLogEnvelopeLength + sizeof(std::uint16_t))
    {
        *ppActor = nullptr;
        return nullptr;
    }
    // The id is the two bytes right after the envelope, copied with memcpy since that offset need
    // not be aligned. The message's reader is not used, so its position stays.
    std::uint16_t id = 0;
    std::memcpy(&id, message.data() + vlLogEnvelopeLength, sizeof id);
    return actorFromId(id, ppActor);
}

VLLogCorpse* VLLogMessageBroker::worldObjectFromId(std::uint32_t id, VLLogCorpse** ppCorpse)
{
    // Used only when the lookup succeeds, so a failed one gives null in both results.
    VLLogCorpse* pCorpse = nullptr;
    *ppCorpse = VLLogScenarioImpl::instance().worldObjectsStore().findById(id, &pCorpse) ? pCorpse : nullptr;
    return *ppCorpse;
}
