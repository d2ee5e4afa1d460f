// The navigation-space message (type 31, the broker's share of each compound packet) and the
// hold-motion-mode message (type 44).

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/impl/messagebrokerimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"

#include <cstring>
#include <vector>

namespace
{
// The packet's header (time, horizon, count) and records, from the body's start.
constexpr std::uint32_t headerLength = 18;
constexpr std::uint32_t countOffset = 16;
constexpr std::uint32_t recordLength = 12;
constexpr std::uint32_t recordIdOffset = 6;
// A compound entry takes its length and 2 more bytes: the network refuses the full room.
constexpr std::uint32_t entryOverhead = 2;
constexpr std::uint32_t smallestRoom = vlLogEnvelopeLength + entryOverhead + headerLength + 1;

std::uint16_t readU16(const std::uint8_t* pBytes)
{
    return static_cast<std::uint16_t>(pBytes[0] | (pBytes[1] << 8));
}
} // namespace

bool VLLogMessageBroker::fillBandwidth(const std::uint8_t** ppBytes, std::uint32_t* pLength, std::uint32_t room)
{
    const double now = worldTimeNow();
    if (now - pImpl_->lastNavigationPacketTime <= pImpl_->navigationPacketInterval)
        return false;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasNavigation() || room < smallestRoom)
        return false;
    const double horizon = NetNetwork::instance().maximumPing() + pImpl_->navigationPacketInterval;
    std::uint8_t* pPacket = pImpl_->navigationPacket.data();
    const auto capacity = static_cast<std::uint32_t>(pImpl_->navigationPacket.size());
    pPacket[0] = 0;
    const auto type = static_cast<std::uint32_t>(VLLogMessageType::NAVIGATION_SPACE);
    for (std::uint32_t i = 0; i < 4; ++i)
        pPacket[1 + i] = static_cast<std::uint8_t>(type >> (8 * i));
    const std::uint32_t bodyRoom =
        std::min(room - vlLogEnvelopeLength - entryOverhead, capacity - vlLogEnvelopeLength);
    const std::uint32_t written =
        scenario.navigation().writeSyncPacket(pPacket + vlLogEnvelopeLength, bodyRoom, horizon);
    if (written == 0)
        return false;
    *ppBytes = pPacket;
    *pLength = written + vlLogEnvelopeLength;
    pImpl_->lastNavigationPacketTime = now;
    return true;
}

void VLLogMessageBroker::receiveNavigationSpace(VLLogReceivedMessage& message)
{
    const std::uint8_t* pBody = message.data() + vlLogEnvelopeLength;
    const std::uint32_t bodyLength = message.length() - vlLogEnvelopeLength;
    const std::uint32_t count = readU16(pBody + countOffset);
    if (bodyLength < headerLength + count * recordLength)
    {
        message.drop();
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasNavigation())
        return;
    // The space cannot know the sender: it gets only the records of actors the sender drives. A
    // message that loses records of another race's actors counts once as dropped; the rest still
    // apply. A record of an actor this computer no longer has is left out uncounted: the actor
    // died and was deleted here while the sender still moved its body.
    std::vector<std::uint8_t> kept(pBody, pBody + headerLength);
    kept.reserve(headerLength + count * recordLength);
    std::uint16_t keptCount = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint8_t* pRecord = pBody + headerLength + i * recordLength;
        const std::uint16_t id = readU16(pRecord + recordIdOffset);
        if (!scenario.hasActor(id))
            continue;
        if (message.senderDrivesRace(scenario.actor(id).race()))
        {
            kept.insert(kept.end(), pRecord, pRecord + recordLength);
            ++keptCount;
        }
        else
            message.drop();
    }
    kept[countOffset] = static_cast<std::uint8_t>(keptCount & 0xFF);
    kept[countOffset + 1] = static_cast<std::uint8_t>(keptCount >> 8);
    scenario.navigation().readSyncPacket(kept.data(), kept.size());
}

void VLLogMessageBroker::sendHoldMotionMode(std::uint16_t id, NavMotionMode mode)
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::HOLD_MOTION_MODE);
    out.u16(id);
    out.i16(static_cast<std::int16_t>(mode));
    sendToAll(out);
}

void VLLogMessageBroker::receiveHoldMotionMode(VLLogReceivedMessage& message)
{
    VLLogMessageReader& in = message.reader();
    const std::uint16_t id = in.u16();
    const std::int16_t mode = in.i16();
    if (!in.ok() || mode < static_cast<std::int16_t>(NavMotionMode::GROUND) ||
        mode > static_cast<std::int16_t>(NavMotionMode::LOW_FLIGHT))
    {
        message.drop();
        return;
    }
    VLLogActor* pActor = nullptr;
    if (!actorFromId(id, &pActor))
        return;
    if (!message.senderDrivesRace(pActor->race()))
    {
        message.drop();
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    NavMobileActor* pBody = nullptr;
    if (pActor->isMobile() && scenario.hasNavigation() && scenario.navigation().terrain().mobileActorById(id, pBody) &&
        pBody)
        pBody->holdMotionMode(static_cast<NavMotionMode>(mode));
}
