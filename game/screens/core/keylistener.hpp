#pragma once
// VLGuiKeyListener: what hears the key events and characters that nothing of a screen's command
// group took (VLGuiKeyListenerCommandGroup): keys that act on the whole screen. Each answer says
// whether the listener consumed the event; playSound, true when called, says whether the group
// then plays its unhandled-key or unhandled-character sound.

class DevCharEvent;
class DevKeyEvent;

class VLGuiKeyListener
{
public:
    virtual ~VLGuiKeyListener() = default;

    virtual bool processKeyEvent(const DevKeyEvent& event, bool& playSound) = 0;
    virtual bool processCharEvent(const DevCharEvent& event, bool& playSound) = 0;
};
