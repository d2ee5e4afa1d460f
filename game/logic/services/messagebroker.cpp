/*
 * Takes logic messages from the network, checks them and hands each to the receiver of its type,
 * and sends this computer's own messages out. Receipt has two paths: while buffering is on a
 * message is copied into a list, otherwise the list is emptied through the same entry point before
 * the new message is applied. The limits, counters and player races live in the implementation
 * object, which the broker owns. The world time message, both sent and received here, shows the
 * usual course of a type.
 */
#include "game/logic/services/messagebroker.hpp"

#include "game/logic/scenario/helpers.hpp"
#include "game/logic/services/impl/messagebrokerimpl.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/receivedmessage.hpp"

#include "network/network.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

namespace
{
// The registry's packet rate: its leading decimal number after any blanks; 0 when there is none.
long packetRate(std::string_view text)
{
    // from_chars skips no blanks itself and stops at the first character that is not a digit, so "
    // 20 per second" gives 20. A number too large for a long gives 0, like text without one.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    long rate = 0;
    const std::from_chars_result result = std::from_chars(text.data() + start, text.data() + text.size(), rate);
    return result.ec == std::errc() ? rate : 0;
}
} // namespace

// A length of 0 still allocates one byte, so the pointer is never null, and nothing is read from
// the source.
VLLogBufferedMessage::VLLogBufferedMessage(std::uint32_t sender, const std::uint8_t* pMessage, std::uint32_t size)
    : player(sender), pBytes(new std::uint8_t[size > 0 ? size : 1]), length(size)
{
    if (size > 0)
        std::memcpy(pBytes.get(), pMessage, size);
}

VLLogMessageBrokerImpl::~VLLogMessageBrokerImpl()
{
    for (VLLogBufferedMessage* pRecord : buffered)
        delete pRecord;
}

void VLLogMessageBrokerImpl::keep(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    // The room left is compared instead of a sum, which could wrap for a huge length.
    // bufferedBytes never passes the maximum, so the subtraction can't wrap either: with
    // 16,777,000 bytes kept, 216 more fit and 217 are dropped.
    if (buffered.size() >= VLLogMessageBroker::maximumBufferedMessages ||
        VLLogMessageBroker::maximumBufferedBytes - bufferedBytes < length || (!pBytes && length > 0))
    {
        ++droppedCount;
        return;
    }
    if (buffered.capacity() == 0)
        buffered.reserve(10);
    buffered.push_back(new VLLogBufferedMessage(sender, pBytes, length));
    bufferedBytes += length;
}

ctl_pvector<VLLogBufferedMessage> VLLogMessageBrokerImpl::takeBuffered()
{
    // The swap leaves an empty list behind, so messages kept while the caller works through these
    // records can't disturb its loop.
    ctl_pvector<VLLogBufferedMessage> records;
    records.swap(buffered);
    bufferedBytes = 0;
    return records;
}

std::ostream& operator<<(std::ostream& out, const VLLogMessageBrokerImpl& impl)
{
    const void* pAddress = &impl;
    return out << "VLLogMessageBrokerImpl " << pAddress << " start\n"
               << "VLLogMessageBrokerImpl " << pAddress << " end\n";
}

VLLogMessageBroker::VLLogMessageBroker() : pImpl_(new VLLogMessageBrokerImpl)
{
    const string rate = SysRegistry::instance().queryStringValue("network\\max navigation space packets per second",
                                                                 "", SysRegistry::LOCAL_MACHINE);
    // A rate of 20 gives an interval of 0.05 s; a missing, zero or negative rate leaves the
    // default and avoids a division by zero.
    if (const long perSecond = packetRate(rate); perSecond > 0)
        pImpl_->navigationPacketInterval = 1.0 / static_cast<double>(perSecond);
    VLLogNetwork::instance().setMessageBroker(this);
}

VLLogMessageBroker::~VLLogMessageBroker()
{
    VLLogNetwork::instance().clearMessageBroker(this);
    delete pImpl_;
}

void VLLogMessageBroker::messageReceived(std::uint32_t sender, const std::uint8_t* pBytes, std::uint32_t length)
{
    VLLogMessageBrokerImpl& impl = *pImpl_;
    if (impl.buffering)
    {
        impl.keep(sender, pBytes, length);
        return;
    }
    // Kept messages arrived earlier, so they go first. The calls that dispatchBuffered itself
    // makes skip this.
    if (!impl.dispatchingBuffered)
        dispatchBuffered();
    // Only messages whose first byte is 0 are handled here; others are passed over without
    // counting as dropped.
    if (!pBytes || length == 0 || pBytes[0] != 0)
        return;
    if (length < vlLogEnvelopeLength)
    {
        countDropped();
        return;
    }
    std::uint32_t type = 0;
    // The type starts at offset 1, which is not aligned for a 32-bit read, hence the copy.
    std::memcpy(&type, pBytes + 1, sizeof type);
    // Counted ahead of the minimum length check, so a message refused there counts as both
    // received and dropped.
    if (type != static_cast<std::uint32_t>(VLLogMessageType::NAVIGATION_SPACE))
        ++impl.receivedCount;
    const std::uint32_t minimum = vlLogMessageMinimumLength(type);
    if (minimum == 0)
        return; // 35 and unknown types are ignored
    if (length < minimum)
    {
        countDropped();
        return;
    }
    if (const Receiver receiver = receiverOf(type))
    {
        VLLogReceivedMessage message(*this, sender, pBytes, length);
        (this->*receiver)(message);
    }
}

void VLLogMessageBroker::dispatchBuffered()
{
    VLLogMessageBrokerImpl& impl = *pImpl_;
    if (impl.buffered.empty() || impl.dispatchingBuffered)
        return;
    impl.dispatchingBuffered = true;
    // The records present now; one arriving meanwhile is dispatched (or kept) by its own call.
    ctl_pvector<VLLogBufferedMessage> records = impl.takeBuffered();
    // Should a receiver switch buffering on midway, the remaining records pass through keep, which
    // makes its own copies, so deleting them here is still right.
    for (VLLogBufferedMessage*& pRecord : records)
    {
        messageReceived(pRecord->player, pRecord->pBytes.get(), pRecord->length);
        delete pRecord;
        pRecord = nullptr;
    }
    impl.dispatchingBuffered = false;
}

void VLLogMessageBroker::playerWizardChanged() {}

NetError VLLogMessageBroker::sendToAll(const std::uint8_t* pBytes, std::uint32_t length, int flags)
{
    const NetError result = NetNetwork::instance().broadcastMessage(pBytes, length, (flags & SEND_AT_ONCE) ? 1 : 0);
    // A broadcast the network refused is not counted, since no other player will receive it.
    if (result == NetError::OK)
        ++pImpl_->sentCount;
    return result;
}

NetError VLLogMessageBroker::sendToAll(const VLLogMessageWriter& message, int flags)
{
    return message.ok() ? sendToAll(message.data(), message.length(), flags) : NetError::SEND_FAILED;
}

NetError VLLogMessageBroker::sendToPlayer(PlayerId player, const std::uint8_t* pBytes, std::uint32_t length, int)
{
    // Leaves sentCount alone, which covers broadcasts only.
    return NetNetwork::instance().sendMessage(player, pBytes, length);
}

void VLLogMessageBroker::sendWorldTime()
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::WORLD_TIME);
    out.f64(worldTimeNow());
    sendToAll(out);
}

void VLLogMessageBroker::receiveWorldTime(VLLogReceivedMessage& message)
{
    const double time = message.reader().f64();
    // The reader's state is checked after the read, so the time means nothing until this test has
    // passed.
    if (!message.reader().ok() || !message.senderIsHost())
    {
        message.drop();
        return;
    }
    // Small differences are left alone so that the clock doesn't jump at each message: with a
    // tolerance of 0.5, a clock at 100.0 ignores 100.3 but is set to 101.0.
    if (std::abs(time - worldTimeNow()) > VLLogNetwork::instance().timeSyncTolerance())
        SimManager::instance().simTime().time(time);
}

void VLLogMessageBroker::setBuffering(bool on)
{
    // The flag must change before the dispatch, or messageReceived would keep every record again
    // instead of applying it.
    pImpl_->buffering = on;
    if (!on)
        dispatchBuffered();
}

bool VLLogMessageBroker::isBuffering() const
{
    return pImpl_->buffering;
}

std::uint32_t VLLogMessageBroker::bufferedCount() const
{
    return static_cast<std::uint32_t>(pImpl_->buffered.size());
}

void VLLogMessageBroker::setRacesOfPlayer(PlayerId player, RaceMask races)
{
    pImpl_->racesOfPlayers[player] = races;
}

VLLogMessageBroker::RaceMask VLLogMessageBroker::racesOfPlayer(PlayerId player) const
{
    // Looked up with find, so that asking about an unknown player adds no entry; it gets the empty
    // mask.
    const auto found = pImpl_->racesOfPlayers.find(player);
    return found == pImpl_->racesOfPlayers.end() ? 0 : found->second;
}

std::uint32_t VLLogMessageBroker::droppedCount() const
{
    return pImpl_->droppedCount;
}

void VLLogMessageBroker::countDropped()
{
    ++pImpl_->droppedCount;
}

std::uint32_t VLLogMessageBroker::sentCount() const
{
    return pImpl_->sentCount;
}

std::uint32_t VLLogMessageBroker::receivedCount() const
{
    return pImpl_->receivedCount;
}

std::uint16_t VLLogMessageBroker::classNameIndex(std::string_view className)
{
    std::uint16_t index = 0;
    return vlLogFindClassIndex(className, index) ? index : 0;
}

const string& VLLogMessageBroker::className(std::uint16_t index)
{
    return vlLogClassName(index);
}

double VLLogMessageBroker::navigationPacketInterval() const
{
    return pImpl_->navigationPacketInterval;
}

std::ostream& operator<<(std::ostream& out, const VLLogMessageBroker& broker)
{
    const void* pAddress = &broker;
    const void* pImpl = broker.pImpl_;
    // The state's own dump is nested between the broker's start and end lines.
    return out << "VLLogMessageBroker " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << *broker.pImpl_ << "VLLogMessageBroker " << pAddress << " end\n";
}
