#pragma once
// DevButtonEvent: one input event, a key, a mouse or joystick button or a typed character, with the
// pointer position, the time and the modifier keys when it happened. Equal events that follow each
// other are folded into one with a repeat count.

#include <cstdint>
#include <iosfwd>

#include "maths/point2d.hpp"

class DevButtonEvent
{
public:
    enum Action
    {
        PRESS = 0,
        RELEASE = 1,
        DOUBLE_CLICK = 2
    };

    // Size of the event's record in a recorded run.
    static constexpr int recordSize = 20;

    DevButtonEvent() = default;
    DevButtonEvent(std::int32_t scanCode, Action action, bool previous, bool shift, bool ctrl, bool alt, double time,
                   int x, int y, std::uint16_t repeatCount, std::uint8_t character = 0);

    std::int32_t scanCode() const { return scanCode_; }
    Action action() const;
    bool isRepeat() const { return (flags_ & PREVIOUS) != 0; }
    std::uint16_t repeatCount() const { return repeatCount_; }
    bool shiftPressed() const { return (flags_ & SHIFT) != 0; }
    bool ctrlPressed() const { return (flags_ & CTRL) != 0; }
    bool altPressed() const { return (flags_ & ALT) != 0; }
    float time() const { return time_; }
    // The device clock minus the event's time.
    double age() const;
    MexPoint2d position() const { return MexPoint2d(x_, y_); }
    std::uint8_t character() const { return character_; }
    bool hasCharacter() const { return character_ != 0; }
    // Printable characters, and backspace, newline, tab and carriage return.
    bool isPrintable() const;

    // Same key, character, action and modifiers at the same place (within 0.0001).
    bool sameAs(const DevButtonEvent& other) const;
    // Folds an equal event into this one, while the repeat count stays within 65,535.
    bool merge(const DevButtonEvent& other);
    // A copy with repeat count 1; this one keeps one repeat less.
    DevButtonEvent takeOne();

    // The recorded form: x, y, code, time, repeat count, character, flags, little-endian.
    void toRecord(std::uint8_t (&bytes)[recordSize]) const;
    static DevButtonEvent fromRecord(const std::uint8_t (&bytes)[recordSize]);

    friend std::ostream& operator<<(std::ostream& out, const DevButtonEvent& event);

private:
    enum Flag : std::uint8_t
    {
        PRESSED = 1,
        PREVIOUS = 2,
        SHIFT = 4,
        CTRL = 8,
        ALT = 16,
        DOUBLE = 32
    };

    float x_ = 0.0f;
    float y_ = 0.0f;
    std::int32_t scanCode_ = 323;
    float time_ = 0.0f;
    std::uint16_t repeatCount_ = 0;
    std::uint8_t character_ = 0;
    std::uint8_t flags_ = 0;
};
