#include "game/logic/actors/iracecallbackevent.hpp"

#include "game/logic/scenario/race.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

VLLogIRaceCallbackEvent* VLLogIRaceCallbackEvent::schedule(double delay, VLLogIRace* pRace)
{
    auto* pEvent = new VLLogIRaceCallbackEvent(delay, pRace);
    SimManager::instance().add(SimDiscreteEvent::Ptr(pEvent));
    return pEvent;
}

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
