/*
 * Gives each kind of value its own key and passes it to the RecChannel base to be recorded or
 * played back. Each record method has a playback partner that uses the same key. Unsigned values
 * travel as int and are cast back. A buffer takes two entries under one key, its size and then its
 * bytes, so playback can check the size before it copies anything.
 */
#include "system/recorderchannel.hpp"

#include "base/debugprint.hpp"

#include "recorder/recorder.hpp"

#include <ostream>

SysRecorderChannel::SysRecorderChannel()
    : RecChannel(26, "system")
{
}

// Created on first use and handed out as const, so only const methods can be called through it.
const SysRecorderChannel& SysRecorderChannel::instance()
{
    static const SysRecorderChannel channel;
    return channel;
}

string SysRecorderChannel::keyName(int key) const
{
    switch (key)
    {
    case REGISTRY_RETURN_VALUE:
        return string("REGISTRY_RETURN_VALUE");
    case REGISTRY_KEY:
        return string("REGISTRY_KEY");
    case REGISTRY_BUFFER:
        return string("REGISTRY_BUFFER");
    case REGISTRY_STRING_VALUE:
        return string("REGISTRY_STRING_VALUE");
    case REGISTRY_INTEGER_VALUE:
        return string("REGISTRY_INTEGER_VALUE");
    default:
        return string("UNKNOWN");
    }
}

void SysRecorderChannel::recordReturnValue(int result) const
{
    recordInt(REGISTRY_RETURN_VALUE, result);
}

int SysRecorderChannel::playbackReturnValue() const
{
    return playbackInt(REGISTRY_RETURN_VALUE);
}

// The cast keeps all 32 bits: 3000000000 is recorded as -1294967296, and playbackKey() turns it
// back into 3000000000.
void SysRecorderChannel::recordKey(std::uint32_t handle) const
{
    recordInt(REGISTRY_KEY, static_cast<int>(handle));
}

std::uint32_t SysRecorderChannel::playbackKey() const
{
    return static_cast<std::uint32_t>(playbackInt(REGISTRY_KEY));
}

// playbackBuffer reads in this same order, so the two must change together.
void SysRecorderChannel::recordBuffer(const void* pData, std::uint32_t size) const
{
    recordInt(REGISTRY_BUFFER, static_cast<int>(size));
    RecChannel::recordBuffer(REGISTRY_BUFFER, size, pData);
}

// On false, *pSize is left as it was. pSize must not be null.
bool SysRecorderChannel::playbackBuffer(void* pData, std::uint32_t capacity, std::uint32_t* pSize) const
{
    const int size = playbackInt(REGISTRY_BUFFER);
    // Asked after the size is read but before it is used; unless a playback is running at this
    // point, the value is dropped.
    if (RecRecorder::instance().state() != RecRecorder::PLAYING)
        return false;
    // With 20 recorded bytes and a capacity of 16, playback stops here and nothing is copied.
    if (size < 0 || static_cast<std::uint32_t>(size) > capacity)
    {
        // Reading it would overrun the caller's buffer: the recording is not this run's.
        stopPlayback(REGISTRY_BUFFER, "the recorded data does not fit the buffer");
        return false;
    }
    // The base class must be named, as this class's own playbackBuffer hides it.
    if (!RecChannel::playbackBuffer(REGISTRY_BUFFER, static_cast<std::size_t>(size), pData))
        return false;
    *pSize = static_cast<std::uint32_t>(size);
    return true;
}

void SysRecorderChannel::recordStringValue(std::string_view value) const
{
    recordString(REGISTRY_STRING_VALUE, value);
}

string SysRecorderChannel::playbackStringValue() const
{
    return playbackString(REGISTRY_STRING_VALUE);
}

void SysRecorderChannel::recordIntegerValue(std::uint32_t value) const
{
    recordInt(REGISTRY_INTEGER_VALUE, static_cast<int>(value));
}

std::uint32_t SysRecorderChannel::playbackIntegerValue() const
{
    return static_cast<std::uint32_t>(playbackInt(REGISTRY_INTEGER_VALUE));
}

std::ostream& operator<<(std::ostream& out, const SysRecorderChannel& channel)
{
    baseWriteDebugStart(out, "SysRecorderChannel", &channel);
    // Without the cast this operator would call itself without end.
    out << static_cast<const RecChannel&>(channel);
    baseWriteDebugEnd(out, "SysRecorderChannel", &channel);
    return out;
}
