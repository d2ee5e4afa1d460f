/*
 * Carries one weapon strike to its moment in simulation time and delivers it at most once.
 */
#include "game/logic/actors/iweapondelayedevent.hpp"

#include "game/logic/actors/weapon.hpp"

#include <ostream>

// The time is absolute, not a delay, and the constructor does not add the event to the simulation;
// the creator does that.
VLLogIWeaponDelayedEvent::VLLogIWeaponDelayedEvent(const double& time, VLLogWeapon* pWeapon)
    : SimDiscreteEvent(time), pWeapon_(pWeapon)
{
}

VLLogIWeaponDelayedEvent::VLLogIWeaponDelayedEvent(PerConstructor) : SimDiscreteEvent(PerConstructor{})
{
}

void VLLogIWeaponDelayedEvent::execute()
{
    if (VLLogWeapon* pWeapon = pWeapon_)
    {
        // Cleared before the call, so onStrikeEvent already finds the event without its weapon,
        // and a second execute would do nothing.
        pWeapon_ = nullptr;
        pWeapon->onStrikeEvent();
    }
}

void perWrite(PerOstream& out, const VLLogIWeaponDelayedEvent& event)
{
    out << static_cast<const SimDiscreteEvent&>(event);
}

void perRead(PerIstream& in, VLLogIWeaponDelayedEvent& event)
{
    in >> static_cast<SimDiscreteEvent&>(event);
    event.pWeapon_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLLogIWeaponDelayedEvent& event)
{
    const void* pAddress = &event;
    return out << "VLLogIWeaponDelayedEvent " << pAddress << " start\n"
               << "VLLogIWeaponDelayedEvent " << pAddress << " end\n";
}
