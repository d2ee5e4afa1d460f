#pragma once
// The recorder channel "system" (26): every result the registry settings give while a run is
// recorded, so that playback sees the registry as the recorded run saw it.

#include "recorder/channel.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class SysRecorderChannel : public RecChannel
{
public:
    enum Key
    {
        REGISTRY_RETURN_VALUE = 0,
        REGISTRY_KEY = 1,
        REGISTRY_BUFFER = 2,
        REGISTRY_STRING_VALUE = 3,
        REGISTRY_INTEGER_VALUE = 4
    };

    static const SysRecorderChannel& instance();

    string keyName(int key) const override;

    void recordReturnValue(int result) const;
    int playbackReturnValue() const;
    void recordKey(std::uint32_t handle) const;
    std::uint32_t playbackKey() const;
    // The size as an integer record, then a record of that many bytes.
    void recordBuffer(const void* pData, std::uint32_t size) const;
    // Fills at most capacity bytes and gives the size; a recorded size above the capacity ends
    // the playback (false), as does any failed read.
    bool playbackBuffer(void* pData, std::uint32_t capacity, std::uint32_t* pSize) const;
    void recordStringValue(std::string_view value) const;
    string playbackStringValue() const;
    void recordIntegerValue(std::uint32_t value) const;
    std::uint32_t playbackIntegerValue() const;

    friend std::ostream& operator<<(std::ostream& out, const SysRecorderChannel& channel);

private:
    SysRecorderChannel();
};
