/*
 * Turns events of the window layer into input for the keyboard and the mouse. devHandleWindowInput
 * chooses the route by the kind of event; key, character and button routes first stamp the message
 * time and pointer position, then build a DevButtonEvent and pass it to a device singleton. Moves
 * and the wheel change the mouse directly, without a button event being built here.
 */
#include "devices/windowinput.hpp"

#include "devices/buttonevent.hpp"
#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"
#include "devices/time.hpp"

#include "platform/window/window.hpp"

namespace win = platform::window;

// Extended keys share a scan code with another key and are told apart by adding 128: the pad's
// Enter, 28, becomes 156. Extended codes outside the list keep their number, so the right Ctrl
// arrives as 29, the same as the left.
std::int32_t devKeyCodeOf(std::uint8_t scanCode, bool extended)
{
    if (!extended)
        return scanCode;
    switch (scanCode)
    {
    case 28:
    case 53:
    case 69:
    case 71:
    case 72:
    case 73:
    case 75:
    case 77:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
        return scanCode + 128;
    default:
        return scanCode;
    }
}

namespace
{
// Has to run before an event is built, because the key, character and joystick routes read the
// time and position back from these shared values and would otherwise get those of the previous
// message.
void stamp(const win::Event& event)
{
    DevW95Time::setMessageTime(event.time);
    DevMouse::instance().setMessagePosition(event.x, event.y);
}
} // namespace

void devQueueKeyMessage(bool pressed, const win::Event& event)
{
    stamp(event);
    const DevButtonEvent button(devKeyCodeOf(event.scanCode, event.extended),
                                pressed ? DevButtonEvent::PRESS : DevButtonEvent::RELEASE, event.previousDown,
                                event.shift, event.ctrl, event.alt, DevW95Time::messageTime(),
                                DevMouse::instance().messagePosition().x, DevMouse::instance().messagePosition().y,
                                event.repeatCount);
    DevKeyboard::instance().handleButtonEvent(button);
}

void devQueueCharMessage(const win::Event& event)
{
    stamp(event);
    const DevButtonEvent character(30, DevButtonEvent::PRESS, false, false, false, false, DevW95Time::messageTime(),
                                   DevMouse::instance().messagePosition().x,
                                   DevMouse::instance().messagePosition().y, 1, event.character);
    // Queued directly instead of through handleButtonEvent, so typed text is not handled as a
    // press of key 30.
    DevKeyboard::instance().queueEvent(character);
}

void devQueueMouseButton(const win::Event& event)
{
    stamp(event);
    // A double click counts as pressed, so its previous flag is false like that of a plain press.
    const bool pressed = event.kind != win::EventKind::buttonUp;
    const DevButtonEvent::Action action = event.kind == win::EventKind::buttonDoubleClick ? DevButtonEvent::DOUBLE_CLICK
                                          : pressed                                       ? DevButtonEvent::PRESS
                                                                                          : DevButtonEvent::RELEASE;
    // Mouse events carry client coordinates already.
    const DevButtonEvent button(255 + event.button, action, !pressed, event.shift, event.ctrl, event.alt,
                                DevW95Time::messageTime(), event.x, event.y, 1);
    DevMouse::instance().handleButtonEvent(button);
}

void devQueueJoystickButton(std::int32_t code, bool released, const win::Event& event)
{
    stamp(event);
    // The released flag is passed twice: as the action and as the previous state, since a button
    // coming up was down before.
    const DevButtonEvent button(code, released ? DevButtonEvent::RELEASE : DevButtonEvent::PRESS, released,
                                event.shift, event.ctrl, event.alt, DevW95Time::messageTime(),
                                DevMouse::instance().messagePosition().x, DevMouse::instance().messagePosition().y,
                                1);
    DevKeyboard::instance().handleButtonEvent(button);
}

bool devHandleWindowInput(const win::Event& event)
{
    switch (event.kind)
    {
    case win::EventKind::keyDown:
        devQueueKeyMessage(true, event);
        return true;
    case win::EventKind::keyUp:
        devQueueKeyMessage(false, event);
        return true;
    case win::EventKind::character:
        devQueueCharMessage(event);
        return true;
    case win::EventKind::mouseMove:
        stamp(event);
        DevMouse::instance().setPositionFromWindow(event.x, event.y);
        return true;
    case win::EventKind::buttonDown:
    case win::EventKind::buttonUp:
    case win::EventKind::buttonDoubleClick:
        devQueueMouseButton(event);
        return true;
    case win::EventKind::wheel:
        // The narrowing keeps the sign, so -240 stays -240. No stamp is made for the wheel.
        DevMouse::instance().setWheel(static_cast<std::int16_t>(event.wheelDelta));
        return true;
    case win::EventKind::joystickButton:
        // Inverted because the function takes "released", while the event says "pressed".
        devQueueJoystickButton(static_cast<std::int32_t>(event.keyCode), !event.pressed, event);
        return true;
    default:
        // Tells the caller that the event was not consumed; no device has been touched.
        return false;
    }
}
