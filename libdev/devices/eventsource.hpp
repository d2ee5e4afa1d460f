#pragma once
// DevEventSource: hands queued input events to a handler, as key events (with the modifier keys
// held at this moment) or as printable characters. DevEventHandler: what a receiver implements.

class DevKeyEvent;
class DevCharEvent;

class DevEventHandler
{
public:
    virtual ~DevEventHandler() = default;
    virtual void processKeyEvent(const DevKeyEvent& event) = 0;
    virtual void processCharEvent(const DevCharEvent& event) = 0;
};

class DevEventSource
{
public:
    static DevEventSource& instance();

    bool isEmpty() const;
    void clear();
    // Pops one event and hands it to the handler; unprintable characters are dropped.
    void dispatchNext(DevEventHandler* pHandler);

private:
    DevEventSource() = default;
};
