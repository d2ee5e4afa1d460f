/*
 * Takes events from the event queue one at a time and calls the handler's method for keys or for
 * characters. isEmpty() should be asked before each dispatchNext(), since outside playback the
 * queue must hold an event, and the handler must not be null.
 */
#include "devices/eventsource.hpp"

#include "devices/eventqueue.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"

DevEventSource& DevEventSource::instance()
{
    static DevEventSource source;
    return source;
}

bool DevEventSource::isEmpty() const
{
    return DevEventQueue::instance().isEmpty();
}

void DevEventSource::clear()
{
    DevEventQueue::instance().clear();
}

void DevEventSource::dispatchNext(DevEventHandler* pHandler)
{
    const DevButtonEvent event = DevEventQueue::instance().pop();
    if (!event.hasCharacter())
    {
        // The third argument is true for a first press and false for a repeat.
        DevKeyEvent keyEvent(event.scanCode(), event.action(), !event.isRepeat());
        // Left and right Shift, left and right Alt, left and right Ctrl, as held now.
        static const std::int32_t modifiers[] = {42, 54, 56, 184, 29, 157};
        // The modifiers are read when the event is dispatched, not when it was queued, so a Shift
        // released in between is not added.
        for (std::int32_t code : modifiers)
            if (DevKeyboard::instance().keyPressed(code))
                keyEvent.addModifier(code);
        pHandler->processKeyEvent(keyEvent);
    }
    else if (event.isPrintable())
        pHandler->processCharEvent(DevCharEvent(event.character()));
}
