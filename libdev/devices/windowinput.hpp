#pragma once
// The window procedure's input conversions: key, character, mouse and joystick messages of the
// window layer become DevButtonEvents for DevKeyboard and DevMouse, stamped with the message time
// and the message position.

#include <cstdint>

namespace platform::window
{
struct Event;
}

// The key code of a set-1 scan code with the extended flag: the extended keys of the numeric pad,
// the arrows and the editing keys have 128 added; the right Ctrl and Alt keep 29 and 56.
std::int32_t devKeyCodeOf(std::uint8_t scanCode, bool extended);

void devQueueKeyMessage(bool pressed, const platform::window::Event& event);
void devQueueCharMessage(const platform::window::Event& event);
void devQueueMouseButton(const platform::window::Event& event);
void devQueueJoystickButton(std::int32_t code, bool released, const platform::window::Event& event);

// Hands one input event of the window layer to the devices (key, character, mouse move, button,
// wheel, joystick); false for events that are not input.
bool devHandleWindowInput(const platform::window::Event& event);
