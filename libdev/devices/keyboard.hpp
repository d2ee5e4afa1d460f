#pragma once
// DevKeyboard: the state of every key, kept current by the window procedure and asked by game code.
// Every query that a game decision can rest on passes through the device recorder channel.

#include <cstdint>
#include <iosfwd>

class DevButtonEvent;

class DevKeyboard
{
public:
    static DevKeyboard& instance();

    enum Delta
    {
        UNCHANGED = 0,
        NEWLY_PRESSED = 1,
        NEWLY_RELEASED = 2
    };

    // Recorded queries.
    bool keyPressed(std::int32_t code) const;
    Delta deltaKeyCode(std::int32_t code);
    bool keyPressedOfChar(std::uint8_t character) const;
    Delta deltaKeyCodeOfChar(std::uint8_t character);
    bool anyKeyPressed() const;
    bool shiftPressed() const;
    bool ctrlPressed() const;
    bool altPressed() const;

    // The live state, without the recorder.
    bool rawKeyPressed(std::int32_t code) const;
    bool rawAnyKeyPressed() const { return pressedCount_ > 0; }
    bool rawShiftPressed() const { return rawKeyPressed(54) || rawKeyPressed(42); }
    bool rawCtrlPressed() const { return rawKeyPressed(157) || rawKeyPressed(29); }
    bool rawAltPressed() const { return rawKeyPressed(184) || rawKeyPressed(56); }

    static std::int32_t scanCodeOfChar(std::uint8_t character);

    void keyDown(std::int32_t code);
    void keyUp(std::int32_t code);
    // Every key up; the window lost the focus.
    void clear();
    // Updates the key state and queues the event.
    void handleButtonEvent(const DevButtonEvent& event);
    // Queues the event only (characters).
    void queueEvent(const DevButtonEvent& event);

    friend std::ostream& operator<<(std::ostream& out, const DevKeyboard& keyboard);

    DevKeyboard(const DevKeyboard&) = delete;
    DevKeyboard& operator=(const DevKeyboard&) = delete;

private:
    DevKeyboard();
    // Every key code has a slot, the joystick buttons too; codes outside are ignored.
    static constexpr int slotCount = 323;
    static bool hasSlot(std::int32_t code) { return code >= 0 && code < slotCount; }

    std::uint8_t keys_[slotCount];
    std::uint8_t previousKeys_[slotCount];
    std::int32_t pressedCount_ = 0;
};
