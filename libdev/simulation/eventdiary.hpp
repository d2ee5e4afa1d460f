#pragma once

// SimEventDiary: the waiting events, sorted by time only when the first one is needed (appending
// is constant-time). Events of equal time are in no guaranteed order.

#include "simulation/discreteevent.hpp"

#include "containers/deque.hpp"

#include <cstddef>
#include <iosfwd>

class SimEventDiary
{
public:
    SimEventDiary() = default;
    ~SimEventDiary();

    SimEventDiary(const SimEventDiary&) = delete;
    SimEventDiary& operator=(const SimEventDiary&) = delete;

    void add(const SimDiscreteEvent::Ptr& event);
    // The first entry of that event, when there is one.
    void remove(const SimDiscreteEvent::Ptr& event);
    void sortIfNeeded();
    // Valid when not empty, after sortIfNeeded.
    const SimDiscreteEvent::Ptr& front() const { return entries_.front(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    SimDiscreteEvent::Ptr popFront();
    void clear();

    // Executes every event whose time is not after now, in time order; events that they add
    // and that are due run in the same loop.
    void executeDueEvents(double now);

    static const char* perClassName() { return "SimEventDiary"; }
    friend void perWrite(PerOstream& out, const SimEventDiary& diary);
    friend void perRead(PerIstream& in, SimEventDiary& diary);

    friend std::ostream& operator<<(std::ostream& out, const SimEventDiary& diary);

private:
    friend class SimDiscreteEvent;

    void bindEntries();

    ctl_deque<SimDiscreteEvent::Ptr> entries_;
    bool sorted_ = true;
};
