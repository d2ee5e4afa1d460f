#pragma once

// SimProjectile: the base of the game's projectiles, a background actor that the simulation
// manager updates in every cycle.

#include "simulation/actor.hpp"

class SimProjectile : public SimActor
{
public:
    using PerBase = SimActor;

    SimProjectile(SimProcess* pProcess, W4dEntity* pEntity) : SimActor(pProcess, pEntity, 0) {}
    explicit SimProjectile(PerConstructor) : SimActor(PerConstructor{}) {}

    static const char* perClassName() { return "SimProjectile"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const SimProjectile& projectile)
    {
        out << static_cast<const SimActor&>(projectile);
    }
    friend void perRead(PerIstream& in, SimProjectile& projectile) { in >> static_cast<SimActor&>(projectile); }
};
