/*
 * Packs small messages into one buffer for sending and unpacks a received one. append() writes a
 * length and bytes at the running total and records where the bytes start; entry() and
 * entryLength() work from those offsets in both directions. The header is filled in by bytes(), so
 * call it after the last append() and before sending.
 */
#include "network/icompoundmessage.hpp"

#include <cstring>
#include <ostream>

NetICompoundMessage::NetICompoundMessage(std::uint32_t capacity) : capacity_(capacity), buffer_(capacity)
{
    offsets_.reserve(maximumEntries);
}

NetICompoundMessage::NetICompoundMessage(const std::uint8_t* pBytes, std::uint32_t length) : valid_(false)
{
    if (!pBytes || length < headerSize || pBytes[0] != 0xFF || pBytes[1] != 1)
        return;
    std::uint32_t total = 0;
    std::memcpy(&total, pBytes + 4, 4);
    const std::uint32_t count = pBytes[2];
    if (total != length)
        return;
    // The position never passes total, so the unsigned subtractions below cannot wrap.
    std::uint32_t position = headerSize;
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (total - position < 2)
            return;
        std::uint16_t entryLength = 0;
        std::memcpy(&entryLength, pBytes + position, 2);
        position += 2;
        if (total - position < entryLength)
            return;
        offsets.push_back(position);
        position += entryLength;
    }
    if (position != total)
        return;
    // Members are set once the whole packet has passed, so a rejected one keeps a count of 0 and
    // no offsets.
    buffer_.assign(pBytes, pBytes + length);
    capacity_ = length;
    count_ = count;
    total_ = total;
    offsets_ = std::move(offsets);
    valid_ = true;
}

bool NetICompoundMessage::append(const std::uint8_t* pBytes, std::uint32_t length)
{
    // The length test comes before the sum, which keeps a huge length from wrapping it. An entry
    // of exactly the remaining room, its 2 length bytes included, still fits.
    if (count_ >= maximumEntries || length > 0xFFFF || total_ + length + 2 > capacity_)
        return false;
    const auto entryLength = static_cast<std::uint16_t>(length);
    std::memcpy(buffer_.data() + total_, &entryLength, 2);
    if (length > 0)
        std::memcpy(buffer_.data() + total_ + 2, pBytes, length);
    // A first entry of 5 bytes has its length at 8 and its bytes at 10, and leaves the total at
    // 15.
    offsets_.push_back(total_ + 2);
    total_ += length + 2;
    ++count_;
    return true;
}

void NetICompoundMessage::reset()
{
    // The buffer and capacity stay, so the same object can be filled again.
    count_ = 0;
    total_ = headerSize;
    offsets_.clear();
}

const std::uint8_t* NetICompoundMessage::bytes()
{
    buffer_[0] = 0xFF;
    buffer_[1] = 1;
    buffer_[2] = static_cast<std::uint8_t>(count_);
    buffer_[3] = 0;
    std::memcpy(buffer_.data() + 4, &total_, 4);
    return buffer_.data();
}

// at() throws std::out_of_range for an index past the last entry.
const std::uint8_t* NetICompoundMessage::entry(std::uint32_t i) const { return buffer_.data() + offsets_.at(i); }

std::uint32_t NetICompoundMessage::entryLength(std::uint32_t i) const
{
    std::uint16_t length = 0;
    std::memcpy(&length, buffer_.data() + offsets_.at(i) - 2, 2);
    return length;
}

std::ostream& operator<<(std::ostream& out, const NetICompoundMessage& m)
{
    const void* pAddress = &m;
    return out << "NetICompoundMessage " << pAddress << " start\n"
               << "count " << m.count_ << " total " << m.total_ << " capacity " << m.capacity_ << "\n"
               << "NetICompoundMessage " << pAddress << " end\n";
}
