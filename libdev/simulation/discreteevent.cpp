/*
 * Changes, saves and prints an event's time, and clears the sorted flag of the diary that holds
 * the event.
 */
#include "simulation/discreteevent.hpp"

#include "simulation/eventdiary.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

void SimDiscreteEvent::time(const double& time)
{
    time_ = time;
    if (pDiary_)
        pDiary_->sorted_ = false;
}

void perWrite(PerOstream& out, const SimDiscreteEvent& event)
{
    // The time alone is saved; a diary sets the back pointer again after its own read.
    out << event.time_;
}

void perRead(PerIstream& in, SimDiscreteEvent& event)
{
    in >> event.time_;
}

std::ostream& operator<<(std::ostream& out, const SimDiscreteEvent& event)
{
    out << event.perMostDerivedClassName() << " at " << event.time_ << (event.pDiary_ ? " waiting" : "") << '\n';
    event.print(out);
    return out;
}
