#pragma once
// DevIRecorder: the recorder channel "device" (4). Every answer the input devices give to game code
// passes through it, so a recorded run plays back with the same answers in the same order.

#include "recorder/channel.hpp"

#include <cstdint>
#include <iosfwd>

class DevButtonEvent;

class DevIRecorder : public RecChannel
{
public:
    enum Key
    {
        TIME = 0,
        MOUSE_POSITION = 1,
        LEFT_BUTTON = 2,
        RIGHT_BUTTON = 3,
        MIDDLE_BUTTON = 4,
        KEY = 5,
        KEY_CODE = 6,
        ANY_KEY = 7,
        SHIFT_PRESSED = 8,
        CTRL_PRESSED = 9,
        ALT_PRESSED = 10,
        DELTA_KEY_CODE = 11,
        BUTTON_EVENT = 12,
        EVENT_QUEUE_LENGTH = 13
    };

    static DevIRecorder& instance();

    string keyName(int key) const override;

    static bool recording();
    static bool playingBack();

    // A 0/1 answer of a device: played back, else the live one (asked only then), recorded while
    // recording.
    template <typename Live>
    static bool recordedFlag(Key key, Live live)
    {
        if (playingBack())
            return instance().playbackFlag(key);
        const bool value = live();
        if (recording())
            instance().recordFlag(key, value);
        return value;
    }

    void recordMousePosition(std::int32_t x, std::int32_t y) const;
    void playbackMousePosition(std::int32_t* pX, std::int32_t* pY) const;
    // The 0/1 keys: the byte value as an integer; any non-zero value plays back true.
    void recordFlag(Key key, bool value) const;
    bool playbackFlag(Key key) const;
    void recordDeltaKeyCode(std::int32_t delta) const;
    std::int32_t playbackDeltaKeyCode() const;
    void recordButtonEvent(const DevButtonEvent& event) const;
    DevButtonEvent playbackButtonEvent() const;
    void recordEventQueueLength(std::uint32_t length) const;
    std::uint32_t playbackEventQueueLength() const;

    friend std::ostream& operator<<(std::ostream& out, const DevIRecorder& recorder);

private:
    DevIRecorder();
};
