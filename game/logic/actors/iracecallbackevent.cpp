/*
 * Turns a delay into a simulation event that makes one call to a race's think. Nothing here
 * repeats the call, so continued thinking needs a new schedule each time.
 */
#include "game/logic/actors/iracecallbackevent.hpp"

#include "game/logic/scenario/race.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

SimDiscreteEvent::Ptr VLLogIRaceCallbackEvent::schedule(double delay, VLLogIRace* pRace)
{
    const SimDiscreteEvent::Ptr event(new VLLogIRaceCallbackEvent(delay, pRace));
    SimManager::instance().add(event);
    return event;
}

// The base takes an absolute time: at simulation time 12.0, a delay of 1.0 makes the event due at
// 13.0.
VLLogIRaceCallbackEvent::VLLogIRaceCallbackEvent(double delay, VLLogIRace* pRace)
    : SimDiscreteEvent(SimManager::instance().simTime().time() + delay), pRace_(pRace)
{
}

VLLogIRaceCallbackEvent::VLLogIRaceCallbackEvent(PerConstructor) : SimDiscreteEvent(PerConstructor{}) {}

void VLLogIRaceCallbackEvent::execute()
{
    if (pRace_)
        pRace_->think();
}

void perWrite(PerOstream& out, const VLLogIRaceCallbackEvent& event)
{
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogIRaceCallbackEvent& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
}
