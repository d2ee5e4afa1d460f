#pragma once
// DevEventQueue: the process-wide queue of input events, with a filter table for presses (and
// double-clicks) and one for releases. Equal events that follow each other fold into one.

#include "containers/list.hpp"
#include "devices/buttonevent.hpp"

#include <cstdint>
#include <iosfwd>

class DevEventQueue
{
public:
    static DevEventQueue& instance();

    void push(const DevButtonEvent& event);
    // The next event; during playback the recorded one. Outside playback the queue must not be empty.
    DevButtonEvent pop();
    std::uint32_t length() const;
    bool isEmpty() const { return length() == 0; }
    void clear();

    void enableCode(std::int32_t code);
    void disableCode(std::int32_t code);
    void enableCode(std::int32_t code, DevButtonEvent::Action action);
    void disableCode(std::int32_t code, DevButtonEvent::Action action);

    void printContents(std::ostream& out) const;
    friend std::ostream& operator<<(std::ostream& out, const DevEventQueue& queue);

    DevEventQueue(const DevEventQueue&) = delete;
    DevEventQueue& operator=(const DevEventQueue&) = delete;

private:
    DevEventQueue();
    static constexpr int tableSize = 323;
    static bool inTable(std::int32_t code) { return code >= 0 && code < tableSize; }

    ctl_list<DevButtonEvent> events_;
    std::uint8_t pressTable_[tableSize];
    std::uint8_t releaseTable_[tableSize];
};
