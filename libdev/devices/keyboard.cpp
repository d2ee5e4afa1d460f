/*
 * Keeps a table of which keys are down and answers questions about it by key code or by character.
 * Button events come in through handleButtonEvent, which updates the table and then queues the
 * event. The recorded queries wrap the raw ones, so game code gets its answers by way of the
 * recorder. deltaKeyCode compares the table with a second one of last-asked states, so its answer
 * depends on earlier calls for the same key.
 */
#include "devices/keyboard.hpp"

#include "devices/buttonevent.hpp"
#include "devices/eventqueue.hpp"
#include "devices/irecorder.hpp"

#include <cstring>
#include <ostream>

namespace
{
// Character to key code: letters, digits, and the keys of the punctuation.
std::int32_t codeOfChar(std::uint8_t c)
{
    // Indexed by the distance from A: C is 2 places on and gives 46. Upper and lower case share
    // the table, because the code names a key and not the state of Shift.
    static const std::int32_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (c >= 'A' && c <= 'Z')
        return letters[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return letters[c - 'a'];
    // Zero is handled apart because its code follows that of 9: the digits 1 to 9 give 2 to 10,
    // and 0 gives 11.
    if (c == '0')
        return 11;
    if (c >= '1' && c <= '9')
        return c - '1' + 2;
    switch (c)
    {
    case 8:
        return 14;
    case 9:
        return 15;
    case 13:
        return 28;
    case 27:
        return 1;
    case ' ':
        return 57;
    case '"':
    case '\'':
        return 40;
    case '*':
        return 53;
    case '+':
        return 13;
    case ',':
        return 51;
    case '-':
        return 12;
    case '.':
        return 52;
    case '/':
        return 53;
    case ':':
    case ';':
        return 39;
    case '<':
        return 51;
    case '=':
        return 13;
    case '>':
        return 52;
    case '?':
        return 53;
    case '[':
    case '{':
        return 26;
    case ']':
    case '}':
        return 27;
    case '_':
        return 12;
    case '~':
        return 41;
    default:
        return 0;
    }
}
} // namespace

DevKeyboard& DevKeyboard::instance()
{
    static DevKeyboard keyboard;
    return keyboard;
}

DevKeyboard::DevKeyboard()
{
    std::memset(keys_, 0, sizeof keys_);
    std::memset(previousKeys_, 0, sizeof previousKeys_);
}

bool DevKeyboard::rawKeyPressed(std::int32_t code) const
{
    // The range test has to come first, since it stops a code such as -1 or 323 from indexing
    // outside the array.
    return hasSlot(code) && keys_[code] != 0;
}

bool DevKeyboard::keyPressed(std::int32_t code) const
{
    return DevIRecorder::recordedFlag(DevIRecorder::KEY_CODE, [&] { return rawKeyPressed(code); });
}

DevKeyboard::Delta DevKeyboard::deltaKeyCode(std::int32_t code)
{
    // The playback call takes no key code, so the deltas have to be asked for in the order in
    // which they were recorded. The live tables stay untouched.
    if (DevIRecorder::playingBack())
        return static_cast<Delta>(DevIRecorder::instance().playbackDeltaKeyCode());
    Delta delta = UNCHANGED;
    if (hasSlot(code))
    {
        if (keys_[code] && !previousKeys_[code])
            delta = NEWLY_PRESSED;
        else if (!keys_[code] && previousKeys_[code])
            delta = NEWLY_RELEASED;
        // Asking uses up the change: a second call with no event in between gives UNCHANGED, so
        // two callers asking about one key share a single report.
        previousKeys_[code] = keys_[code];
    }
    // A code without a slot is recorded too, as UNCHANGED, which keeps one entry for each call.
    if (DevIRecorder::recording())
        DevIRecorder::instance().recordDeltaKeyCode(delta);
    return delta;
}

bool DevKeyboard::keyPressedOfChar(std::uint8_t character) const
{
    return keyPressed(codeOfChar(character));
}

DevKeyboard::Delta DevKeyboard::deltaKeyCodeOfChar(std::uint8_t character)
{
    return deltaKeyCode(codeOfChar(character));
}

std::int32_t DevKeyboard::scanCodeOfChar(std::uint8_t character)
{
    return codeOfChar(character);
}

bool DevKeyboard::anyKeyPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::ANY_KEY, [&] { return rawAnyKeyPressed(); });
}

bool DevKeyboard::shiftPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::SHIFT_PRESSED, [&] { return rawShiftPressed(); });
}

bool DevKeyboard::ctrlPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::CTRL_PRESSED, [&] { return rawCtrlPressed(); });
}

bool DevKeyboard::altPressed() const
{
    return DevIRecorder::recordedFlag(DevIRecorder::ALT_PRESSED, [&] { return rawAltPressed(); });
}

void DevKeyboard::keyDown(std::int32_t code)
{
    // Counting only a change from up to down keeps pressedCount_ equal to the number of set slots,
    // which rawAnyKeyPressed relies on: two downs and one up end at 0.
    if (hasSlot(code) && !keys_[code])
    {
        keys_[code] = 1;
        ++pressedCount_;
    }
}

void DevKeyboard::keyUp(std::int32_t code)
{
    if (hasSlot(code) && keys_[code])
    {
        keys_[code] = 0;
        --pressedCount_;
    }
}

void DevKeyboard::clear()
{
    std::memset(keys_, 0, sizeof keys_);
    // With the last-asked states cleared as well, keys held at this moment give no NEWLY_RELEASED
    // afterwards.
    std::memset(previousKeys_, 0, sizeof previousKeys_);
    pressedCount_ = 0;
}

void DevKeyboard::handleButtonEvent(const DevButtonEvent& event)
{
    // Auto-repeats leave the table alone but still reach the queue below.
    if (event.action() == DevButtonEvent::PRESS && !event.isRepeat())
        keyDown(event.scanCode());
    else if (event.action() == DevButtonEvent::RELEASE)
        keyUp(event.scanCode());
    DevEventQueue::instance().push(event);
}

void DevKeyboard::queueEvent(const DevButtonEvent& event)
{
    DevEventQueue::instance().push(event);
}

std::ostream& operator<<(std::ostream& out, const DevKeyboard& keyboard)
{
    out << "DevKeyboard start" << std::endl << " pressed " << keyboard.pressedCount_ << " keys down:";
    for (int code = 0; code < DevKeyboard::slotCount; ++code)
        if (keyboard.keys_[code])
            out << " " << code;
    return out << std::endl << "DevKeyboard end" << std::endl;
}
