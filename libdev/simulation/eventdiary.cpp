/*
 * Keeps waiting events in a deque that is put in order late: an added event or a changed time
 * clears sorted_, and sortIfNeeded restores the order before the front is used. While an event is
 * in the deque its pDiary_ points back here, and the methods that take it out set that pointer to
 * null.
 */
#include "simulation/eventdiary.hpp"

#include "persistence/countedptr.hpp"
#include "persistence/deque.hpp"
#include "persistence/persistence.hpp"

#include <algorithm>
#include <ostream>

SimEventDiary::~SimEventDiary()
{
    clear();
}

void SimEventDiary::add(const SimDiscreteEvent::Ptr& event)
{
    entries_.push_back(event);
    event->pDiary_ = this;
    sorted_ = false;
}

void SimEventDiary::remove(const SimDiscreteEvent::Ptr& event)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (&**it == &*event)
        {
            // Done before the erase, since event may refer to the very entry that goes.
            event->pDiary_ = nullptr;
            entries_.erase(it);
            return;
        }
}

void SimEventDiary::sortIfNeeded()
{
    if (sorted_)
        return;
    std::sort(entries_.begin(), entries_.end(),
              [](const SimDiscreteEvent::Ptr& a, const SimDiscreteEvent::Ptr& b) { return a->time() < b->time(); });
    sorted_ = true;
}

SimDiscreteEvent::Ptr SimEventDiary::popFront()
{
    sortIfNeeded();
    // The copy keeps the event alive once its entry is gone.
    SimDiscreteEvent::Ptr event = entries_.front();
    entries_.pop_front();
    event->pDiary_ = nullptr;
    return event;
}

void SimEventDiary::clear()
{
    while (!entries_.empty())
    {
        SimDiscreteEvent::Ptr event = entries_.back();
        entries_.pop_back();
        event->pDiary_ = nullptr;
    }
}

void SimEventDiary::executeDueEvents(double now)
{
    while (!entries_.empty())
    {
        // Sorted on each turn, as an executed event may add or move others. With now 5 and events
        // at 3 and 9, the one at 3 may add one at 4, which runs next; 9 then ends the loop.
        sortIfNeeded();
        if (now < entries_.front()->time())
            return;
        const SimDiscreteEvent::Ptr event = popFront();
        event->execute();
    }
}

void perWrite(PerOstream& out, const SimEventDiary& diary)
{
    out << diary.entries_ << diary.sorted_;
}

void perRead(PerIstream& in, SimEventDiary& diary)
{
    // Lets go of the old events first, so that none keeps a pointer to a diary that no longer
    // lists it.
    diary.clear();
    in >> diary.entries_;
    diary.bindEntries();
    in >> diary.sorted_;
}

void SimEventDiary::bindEntries()
{
    // A damaged file may leave holders without events: they are dropped.
    for (auto it = entries_.begin(); it != entries_.end();)
        if (it->isSet())
        {
            (*it)->pDiary_ = this;
            ++it;
        }
        else
            it = entries_.erase(it);
}

std::ostream& operator<<(std::ostream& out, const SimEventDiary& diary)
{
    out << "SimEventDiary " << diary.entries_.size() << " events" << (diary.sorted_ ? " sorted" : "") << '\n';
    for (const SimDiscreteEvent::Ptr& event : diary.entries_)
        out << "  " << *event;
    return out;
}
