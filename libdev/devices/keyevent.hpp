#pragma once
// DevKeyEvent: a key or button with its action, whether it is the first press (not an auto-repeat)
// and the modifier keys held. DevCharEvent: one typed character.

#include "containers/vector.hpp"
#include "devices/buttonevent.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class DevKeyEventImpl;

class DevKeyEvent
{
public:
    DevKeyEvent();
    DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress);
    DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress, std::int32_t modifier1);
    DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress, std::int32_t modifier1,
                std::int32_t modifier2);
    DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress, std::int32_t modifier1,
                std::int32_t modifier2, std::int32_t modifier3);
    DevKeyEvent(const DevKeyEvent& other);
    DevKeyEvent& operator=(const DevKeyEvent& other);
    ~DevKeyEvent();

    DevButtonEvent::Action action() const;
    bool isFirstPress() const;
    std::int32_t scanCode() const;
    const ctl_vector<std::int32_t>& modifiers() const;

    void addModifier(std::int32_t code);
    bool hasModifier(std::int32_t code) const;

    // Same key, first-press flag and action, and the same modifiers in any order.
    bool operator==(const DevKeyEvent& other) const;

    friend std::ostream& operator<<(std::ostream& out, const DevKeyEvent& event);

private:
    std::unique_ptr<DevKeyEventImpl> pImpl_;
};

class DevCharEvent
{
public:
    explicit DevCharEvent(std::int32_t character) : character_(character) {}
    std::int32_t character() const { return character_; }
    friend std::ostream& operator<<(std::ostream& out, const DevCharEvent& event);

private:
    std::int32_t character_;
};
