/*
 * Translates device answers to and from integers and byte buffers on a recorder channel. Each
 * record method has a playback partner using the same key and the same layout, so the two must be
 * changed together. The recorder's state decides which side is in use, and callers test it through
 * recording() and playingBack(), which are never both true for one state.
 */
#include "devices/irecorder.hpp"

#include "devices/buttonevent.hpp"
#include "recorder/recorder.hpp"

#include <ostream>

DevIRecorder& DevIRecorder::instance()
{
    static DevIRecorder recorder;
    return recorder;
}

DevIRecorder::DevIRecorder() : RecChannel(4, "device") {}

string DevIRecorder::keyName(int key) const
{
    // Indexed by the Key value, so the names must stay in the order of the enum, and a new key
    // needs its name here and a new upper bound below.
    static const char* const names[] = {"TIME",          "MOUSE_POSITION", "LEFT_BUTTON",  "RIGHT_BUTTON",
                                        "MIDDLE_BUTTON", "KEY",            "KEY_CODE",     "ANY_KEY",
                                        "SHIFT_PRESSED", "CTRL_PRESSED",   "ALT_PRESSED",  "DELTA_KEY_CODE",
                                        "BUTTON_EVENT",  "EVENT_QUEUE_LENGTH"};
    if (key < 0 || key > EVENT_QUEUE_LENGTH)
        return "UNKNOWN";
    return names[key];
}

bool DevIRecorder::recording()
{
    return RecRecorder::instance().state() == RecRecorder::RECORDING;
}

bool DevIRecorder::playingBack()
{
    return RecRecorder::instance().state() == RecRecorder::PLAYING;
}

void DevIRecorder::recordMousePosition(std::int32_t x, std::int32_t y) const
{
    std::uint8_t bytes[8];
    // Writes both coordinates low byte first, x in bytes 0 to 3 and y in bytes 4 to 7, whatever
    // the machine's own byte order. An x of 300 becomes 2C 01 00 00, a y of -2 becomes FE FF FF
    // FF. Going through unsigned keeps the shifts well defined for negative values.
    for (int i = 0; i < 4; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i));
        bytes[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) >> (8 * i));
    }
    recordBuffer(MOUSE_POSITION, sizeof bytes, bytes);
}

void DevIRecorder::playbackMousePosition(std::int32_t* pX, std::int32_t* pY) const
{
    std::uint8_t bytes[8] = {};
    playbackBuffer(MOUSE_POSITION, sizeof bytes, bytes);
    std::uint32_t x = 0, y = 0;
    for (int i = 0; i < 4; ++i)
    {
        // Widened to 32 bits before the shift, since a byte of 0x80 or more moved up by 24 would
        // not fit a signed int.
        x |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        y |= static_cast<std::uint32_t>(bytes[4 + i]) << (8 * i);
    }
    *pX = static_cast<std::int32_t>(x);
    *pY = static_cast<std::int32_t>(y);
}

void DevIRecorder::recordFlag(Key key, bool value) const
{
    recordInt(key, value ? 1 : 0);
}

bool DevIRecorder::playbackFlag(Key key) const
{
    return playbackInt(key) != 0;
}

void DevIRecorder::recordDeltaKeyCode(std::int32_t delta) const
{
    recordInt(DELTA_KEY_CODE, delta);
}

std::int32_t DevIRecorder::playbackDeltaKeyCode() const
{
    return playbackInt(DELTA_KEY_CODE);
}

void DevIRecorder::recordButtonEvent(const DevButtonEvent& event) const
{
    std::uint8_t bytes[DevButtonEvent::recordSize];
    event.toRecord(bytes);
    recordBuffer(BUTTON_EVENT, sizeof bytes, bytes);
}

DevButtonEvent DevIRecorder::playbackButtonEvent() const
{
    std::uint8_t bytes[DevButtonEvent::recordSize] = {};
    // Without a recorded event the caller gets a default-constructed one instead of one decoded
    // from zero bytes.
    if (!playbackBuffer(BUTTON_EVENT, sizeof bytes, bytes))
        return DevButtonEvent();
    return DevButtonEvent::fromRecord(bytes);
}

void DevIRecorder::recordEventQueueLength(std::uint32_t length) const
{
    recordInt(EVENT_QUEUE_LENGTH, static_cast<int>(length));
}

std::uint32_t DevIRecorder::playbackEventQueueLength() const
{
    // Undoes the cast to int made when recording, so the length comes back unchanged.
    return static_cast<std::uint32_t>(playbackInt(EVENT_QUEUE_LENGTH));
}

std::ostream& operator<<(std::ostream& out, const DevIRecorder& recorder)
{
    return out << "DevIRecorder start" << std::endl
               << static_cast<const RecChannel&>(recorder) << "DevIRecorder end" << std::endl;
}
