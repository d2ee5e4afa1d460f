#pragma once
// VLLogIWeaponDelayedEvent: a weapon's strike at an attack animation's hit moment, a simulation
// event that tells its weapon to strike. Only the weapon makes these and moves or removes its
// own pending one.
//
// Saved under "VLLogIWeaponDelayedEvent": its SimDiscreteEvent part (the time) only. A read event
// knows no weapon and does nothing when it falls due: a strike pending at a save is lost.

#include "simulation/discreteevent.hpp"

#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogWeapon;

class VLLogIWeaponDelayedEvent : public SimDiscreteEvent
{
public:
    using PerBase = SimDiscreteEvent;

    VLLogIWeaponDelayedEvent(const double& time, VLLogWeapon* pWeapon);
    explicit VLLogIWeaponDelayedEvent(PerConstructor);

    // The weapon's onStrikeEvent; nothing without a weapon.
    void execute() override;
    void print(std::ostream&) const override {}

    VLLogWeapon* weapon() const { return pWeapon_; }
    // The weapon let go of the event.
    void forgetWeapon() { pWeapon_ = nullptr; }

    static const char* className() { return "VLLogIWeaponDelayedEvent"; }
    static const char* perClassName() { return "VLLogIWeaponDelayedEvent"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIWeaponDelayedEvent& event);
    friend void perRead(PerIstream& in, VLLogIWeaponDelayedEvent& event);

    // "VLLogIWeaponDelayedEvent <address> start", then the same with " end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogIWeaponDelayedEvent& event);

private:
    VLLogWeapon* pWeapon_ = nullptr;
};
