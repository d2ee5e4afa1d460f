#pragma once

// SimDiscreteEvent: something that happens once at a simulation time. Events are shared through
// CtlCountedPtr; the simulation manager's diary holds one reference while the event waits and
// executes it once simulation time reaches its time. Moving the time of a waiting event makes
// the diary sort again before it next looks.

#include "containers/countedptr.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class SimEventDiary;

class SimDiscreteEvent
{
public:
    using Ptr = CtlCountedPtr<SimDiscreteEvent>;

    explicit SimDiscreteEvent(const double& time) : time_(time) {}
    explicit SimDiscreteEvent(PerConstructor) {}
    virtual ~SimDiscreteEvent() = default;

    SimDiscreteEvent(const SimDiscreteEvent&) = delete;
    SimDiscreteEvent& operator=(const SimDiscreteEvent&) = delete;

    virtual void execute() = 0;
    virtual void print(std::ostream&) const {}

    const double& time() const { return time_; }
    void time(const double& time);
    // Whether a diary holds it, waiting for its time.
    bool isWaiting() const { return pDiary_ != nullptr; }

    static const char* perClassName() { return "SimDiscreteEvent"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream& out, const SimDiscreteEvent& event);
    friend void perRead(PerIstream& in, SimDiscreteEvent& event);

    friend std::ostream& operator<<(std::ostream& out, const SimDiscreteEvent& event);

private:
    friend class SimEventDiary;

    double time_ = 0.0;
    SimEventDiary* pDiary_ = nullptr;
};
