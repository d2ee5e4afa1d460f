#pragma once
// The message broker's state, for the broker's own files (the message families add their senders
// and receivers to it).

#include "game/logic/services/messagebroker.hpp"

#include "containers/pvector.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>

// A message kept while buffering: the sender, and its own copy of the bytes.
struct VLLogBufferedMessage
{
    VLLogBufferedMessage(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length);

    std::uint32_t player;
    std::unique_ptr<std::uint8_t[]> pBytes;
    std::uint32_t length;
};

class VLLogMessageBrokerImpl
{
public:
    VLLogMessageBrokerImpl() = default;
    ~VLLogMessageBrokerImpl();
    VLLogMessageBrokerImpl(const VLLogMessageBrokerImpl&) = delete;
    VLLogMessageBrokerImpl& operator=(const VLLogMessageBrokerImpl&) = delete;

    // Keeps a copy, or drops it (counted) beyond the limits.
    void keep(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length);
    // Empties the list; the caller dispatches and deletes the records.
    ctl_pvector<VLLogBufferedMessage> takeBuffered();

    double lastNavigationPacketTime = -1000.0;
    double navigationPacketInterval = 0.25;
    // The last navigation-space message handed to the network.
    std::array<std::uint8_t, 2048> navigationPacket{};
    bool buffering = false;
    bool dispatchingBuffered = false;
    // Owned; in arrival order.
    ctl_pvector<VLLogBufferedMessage> buffered;
    std::uint32_t bufferedBytes = 0;
    std::map<std::uint32_t, VLLogMessageBroker::RaceMask> racesOfPlayers;
    std::uint32_t droppedCount = 0;
    std::uint32_t sentCount = 0;
    std::uint32_t receivedCount = 0;
    // On the host: the replacement made for a used actor at another computer's request, by the
    // used actor's world id, until the use (type 63) takes it.
    std::map<std::uint32_t, std::uint32_t> requestedReplacements;

    friend std::ostream& operator<<(std::ostream& out, const VLLogMessageBrokerImpl& impl);
};
