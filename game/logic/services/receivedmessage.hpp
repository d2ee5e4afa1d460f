#pragma once
// One received logic message as its receiver sees it: the bytes, a reader standing on the payload,
// the sender and what the sender may do. A receiver that finds the message out of range, not
// finite (the reader failed) or without authority calls drop, which counts it in the broker.

#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/messagetypes.hpp"

#include <cstdint>
#include <optional>

class VLLogMessageBroker;

class VLLogReceivedMessage
{
public:
    VLLogReceivedMessage(VLLogMessageBroker& broker, std::uint32_t sender, const std::uint8_t* pBytes,
                         std::uint32_t length);

    std::uint32_t sender() const { return sender_; }
    VLLogMessageType type() const;
    const std::uint8_t* data() const { return pBytes_; }
    std::uint32_t length() const { return length_; }
    VLLogMessageReader& reader() { return reader_; }

    // Whether the sender hosts the session now (the network's player list, read once per message).
    bool senderIsHost() const;
    // Whether the sender drives the race: a race the broker was told of, or race 0 (the world's
    // own) for the host.
    bool senderDrivesRace(int race) const;

    // Counts the message as dropped (once).
    void drop();
    bool isDropped() const { return dropped_; }

private:
    VLLogMessageBroker& broker_;
    std::uint32_t sender_;
    const std::uint8_t* pBytes_;
    std::uint32_t length_;
    VLLogMessageReader reader_;
    mutable std::optional<bool> senderIsHost_;
    bool dropped_ = false;
};
