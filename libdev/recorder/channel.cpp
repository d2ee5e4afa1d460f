/*
 * Turns a channel's values into little-endian bytes and back, and passes them with the channel and
 * key to the single recorder object, which holds the recording and its state. Playback must ask
 * for values in the order and under the keys they were recorded with. A string takes two records,
 * a length and its characters, so its playback makes the same two steps.
 */
#include "recorder/channel.hpp"

#include "base/debugprint.hpp"

#include "recorder/impl/recorderimpl.hpp"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

// Only the low eight bits of the number are kept, so that it fits the tag's upper byte: 300
// becomes 44.
RecChannel::RecChannel(int number, std::string_view name)
    : number_(number & 0xff)
    , name_(name)
{
}

RecChannel::~RecChannel() = default;

int RecChannel::number() const
{
    return number_;
}

const string& RecChannel::name() const
{
    return name_;
}

string RecChannel::keyName(int) const
{
    return string("UNKNOWN");
}

void RecChannel::recordInt(int key, int value) const
{
    // The unsigned copy gives negative values a fixed byte pattern: -2 is recorded as fe ff ff ff.
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                    static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    RecRecorderImpl::instance().write(*this, key, bytes, 4);
}

void RecChannel::recordDouble(int key, double value) const
{
    // The bit pattern is copied, not converted, so the played back double is exactly the recorded
    // one.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    RecRecorderImpl::instance().write(*this, key, bytes, 8);
}

void RecChannel::recordString(int key, std::string_view value) const
{
    // Both records carry the same key: "abc" gives the length 03 00 00 00, then the three
    // characters.
    recordInt(key, static_cast<int>(value.size()));
    RecRecorderImpl::instance().write(*this, key, value.data(), value.size());
}

void RecChannel::recordBuffer(int key, std::size_t n, const void* pBytes) const
{
    RecRecorderImpl::instance().write(*this, key, pBytes, n);
}

int RecChannel::playbackInt(int key) const
{
    unsigned char bytes[4] = {0, 0, 0, 0};
    if (!RecRecorderImpl::instance().read(*this, key, bytes, 4))
        return 0;
    // Each byte is widened to unsigned first; as a plain int, 0x80 shifted by 24 would reach the
    // sign bit.
    return static_cast<int>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

double RecChannel::playbackDouble(int key) const
{
    unsigned char bytes[8] = {};
    if (!RecRecorderImpl::instance().read(*this, key, bytes, 8))
        return 0.0;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
}

string RecChannel::playbackString(int key) const
{
    RecRecorderImpl& recorder = RecRecorderImpl::instance();
    const int length = playbackInt(key);
    // A length of 0 can mean an empty string or a failed read. The state tells them apart, because
    // a failure ends the playback.
    if (recorder.state() != RecRecorder::PLAYING)
        return string();
    // The characters' record must fit in what is left of the file (tag included).
    if (length < 0 || static_cast<std::uint64_t>(length) + 2 > recorder.bytesLeft())
    {
        recorder.stopPlayback(*this, key, "the string's length does not fit the recording");
        return string();
    }
    std::vector<char> characters(static_cast<std::size_t>(length));
    // Also called for length 0, since recordString makes its second write for an empty string too.
    if (!recorder.read(*this, key, characters.data(), characters.size()))
        return string();
    return string(characters.data(), characters.size());
}

bool RecChannel::playbackBuffer(int key, std::size_t n, void* pDestination) const
{
    if (RecRecorderImpl::instance().read(*this, key, pDestination, n))
        return true;
    // Clears whatever a failed read may have left in the destination.
    std::memset(pDestination, 0, n);
    return false;
}

void RecChannel::stopPlayback(int key, std::string_view why) const
{
    RecRecorderImpl& recorder = RecRecorderImpl::instance();
    // After a failed playback the recorder is already off, and there is nothing left to end.
    if (recorder.state() == RecRecorder::PLAYING)
        recorder.stopPlayback(*this, key, why);
}

std::ostream& operator<<(std::ostream& out, const RecChannel& channel)
{
    baseWriteDebugStart(out, "RecChannel", &channel);
    out << "number_ " << channel.number_ << std::endl;
    out << "name_ \"" << channel.name_ << "\"" << std::endl;
    baseWriteDebugEnd(out, "RecChannel", &channel);
    return out;
}
