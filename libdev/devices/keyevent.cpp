/*
 * Implements two small value types for input: a key event with its action, first-press flag and
 * modifier codes, and a typed character. The key event keeps its data in a heap object that it
 * alone owns and that is copied in full with the event. The longer constructors chain to the
 * shorter ones and append one modifier each, so the list keeps the order of the arguments.
 */
#include "devices/keyevent.hpp"

#include <algorithm>
#include <ostream>

class DevKeyEventImpl
{
public:
    std::int32_t action = DevButtonEvent::PRESS;
    std::int32_t firstPress = 1;
    // One past the last slot of DevKeyboard, whose codes run from 0 to 322, so a default event
    // names no key there.
    std::int32_t scanCode = 323;
    ctl_vector<std::int32_t> modifiers;
};

DevKeyEvent::DevKeyEvent() : pImpl_(std::make_unique<DevKeyEventImpl>()) {}

DevKeyEvent::DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress) : DevKeyEvent()
{
    pImpl_->scanCode = scanCode;
    pImpl_->action = action;
    pImpl_->firstPress = firstPress;
}

DevKeyEvent::DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress,
                         std::int32_t modifier1)
    : DevKeyEvent(scanCode, action, firstPress)
{
    addModifier(modifier1);
}

DevKeyEvent::DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress,
                         std::int32_t modifier1, std::int32_t modifier2)
    : DevKeyEvent(scanCode, action, firstPress, modifier1)
{
    addModifier(modifier2);
}

DevKeyEvent::DevKeyEvent(std::int32_t scanCode, DevButtonEvent::Action action, bool firstPress,
                         std::int32_t modifier1, std::int32_t modifier2, std::int32_t modifier3)
    : DevKeyEvent(scanCode, action, firstPress, modifier1, modifier2)
{
    addModifier(modifier3);
}

// Copies the data and not the pointer, so changing one event leaves the other alone. As this is
// declared, there is no implicit move: std::move on an event copies, and pImpl_ doesn't become
// null.
DevKeyEvent::DevKeyEvent(const DevKeyEvent& other) : pImpl_(std::make_unique<DevKeyEventImpl>(*other.pImpl_)) {}

DevKeyEvent& DevKeyEvent::operator=(const DevKeyEvent& other)
{
    if (this != &other)
        *pImpl_ = *other.pImpl_;
    return *this;
}

// Defined here, where DevKeyEventImpl is complete, because unique_ptr can't delete a type that is
// only declared.
DevKeyEvent::~DevKeyEvent() = default;

DevButtonEvent::Action DevKeyEvent::action() const
{
    return static_cast<DevButtonEvent::Action>(pImpl_->action);
}

bool DevKeyEvent::isFirstPress() const
{
    return pImpl_->firstPress != 0;
}

std::int32_t DevKeyEvent::scanCode() const
{
    return pImpl_->scanCode;
}

const ctl_vector<std::int32_t>& DevKeyEvent::modifiers() const
{
    return pImpl_->modifiers;
}

void DevKeyEvent::addModifier(std::int32_t code)
{
    pImpl_->modifiers.push_back(code);
}

bool DevKeyEvent::hasModifier(std::int32_t code) const
{
    const auto& modifiers = pImpl_->modifiers;
    return std::find(modifiers.begin(), modifiers.end(), code) != modifiers.end();
}

bool DevKeyEvent::operator==(const DevKeyEvent& other) const
{
    // The size test rejects an event with extra modifiers: {29} against {29, 42} fails here,
    // although the search below would find 29 in the other list.
    if (scanCode() != other.scanCode() || isFirstPress() != other.isFirstPress() || action() != other.action() ||
        modifiers().size() != other.modifiers().size())
        return false;
    return std::all_of(modifiers().begin(), modifiers().end(),
                       [&](std::int32_t code) { return other.hasModifier(code); });
}

std::ostream& operator<<(std::ostream& out, const DevKeyEvent& event)
{
    out << "DevKeyEvent start" << std::endl
        << " action " << event.action() << " firstPress " << event.isFirstPress() << " scanCode "
        << event.scanCode() << " modifiers";
    for (std::int32_t code : event.modifiers())
        out << " " << code;
    return out << std::endl << "DevKeyEvent end" << std::endl;
}

std::ostream& operator<<(std::ostream& out, const DevCharEvent& event)
{
    // The character is held as an integer, so A is printed as 65.
    return out << "DevCharEvent start" << std::endl
               << " character " << event.character() << std::endl
               << "DevCharEvent end" << std::endl;
}
