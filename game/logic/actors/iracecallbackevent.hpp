#pragma once
// VLLogIRaceCallbackEvent: the timer of a race's periodic thinking. When simulation time reaches
// it, it calls its race's think; an AI race thinks and schedules the next one a second later.
//
// Saved under "VLLogIRaceCallbackEvent" as its SimDiscreteEvent part only: a read event has no
// race and does nothing when it runs (each race restarts its thinking after a load).

#include "simulation/discreteevent.hpp"

#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogIRace;

class VLLogIRaceCallbackEvent : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    // An event delay simulation seconds from now, handed to the event diary, which shares it with
    // the caller.
    static SimDiscreteEvent::Ptr schedule(double delay, VLLogIRace* pRace);

    // For the simulation time now plus the delay.
    VLLogIRaceCallbackEvent(double delay, VLLogIRace* pRace);
    explicit VLLogIRaceCallbackEvent(PerConstructor);

    void execute() override;
    void print(std::ostream&) const override {}

    VLLogIRace* race() const { return pRace_; }

    static const char* className() { return "VLLogIRaceCallbackEvent"; }
    static const char* perClassName() { return "VLLogIRaceCallbackEvent"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIRaceCallbackEvent& event);
    friend void perRead(PerIstream& in, VLLogIRaceCallbackEvent& event);

private:
    // Not owned; none in a read event.
    VLLogIRace* pRace_ = nullptr;
};
