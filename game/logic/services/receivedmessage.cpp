/*
 * Works out a message's type and its sender's authority from the raw bytes, the network's player
 * list and the broker's race bits, and reports a rejected message to the broker.
 */
#include "game/logic/services/receivedmessage.hpp"

#include "game/logic/services/messagebroker.hpp"

#include "network/network.hpp"

#include <cstring>

VLLogReceivedMessage::VLLogReceivedMessage(VLLogMessageBroker& broker, std::uint32_t sender,
                                           const std::uint8_t* pBytes, std::uint32_t length)
    : broker_(broker), sender_(sender), pBytes_(pBytes), length_(length), reader_(pBytes, length)
{
}

VLLogMessageType VLLogReceivedMessage::type() const
{
    std::uint32_t type = 0;
    // The type starts at byte 1, whatever the alignment, hence memcpy; a message shorter than the
    // envelope gives 0.
    if (length_ >= vlLogEnvelopeLength)
        std::memcpy(&type, pBytes_ + 1, sizeof type);
    return static_cast<VLLogMessageType>(type);
}

bool VLLogReceivedMessage::senderIsHost() const
{
    if (!senderIsHost_)
    {
        // A sender missing from the player list stays no host.
        senderIsHost_ = false;
        for (const NetPlayerInfo& player : NetNetwork::instance().players())
            if (player.id() == sender_)
                senderIsHost_ = player.isHost();
    }
    return *senderIsHost_;
}

bool VLLogReceivedMessage::senderDrivesRace(int race) const
{
    // Checked before raceBit is formed from the race.
    if (race < 0 || race > 8)
        return false;
    if (broker_.racesOfPlayer(sender_) & VLLogMessageBroker::raceBit(race))
        return true;
    return race == 0 && senderIsHost();
}

void VLLogReceivedMessage::drop()
{
    if (dropped_)
        return;
    dropped_ = true;
    broker_.countDropped();
}
