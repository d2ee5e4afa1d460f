#pragma once
// VLLogIFearBeacon: what a fear spell leaves at its target. A simulation actor of the world's own
// process that, once a simulation second until its end time, frightens the creatures within the
// spell's detonation radius whose race regards the caster's race as an ENEMY and that may start
// fleeing: each rolls the saving throw of the spell's kind, and one that fails gets a fear
// enchantment centred on the beacon; saved or frightened, it is not tried again for the spell's
// victim-effect duration. Each machine frightens only the actors of the races it drives; the
// beacon sends nothing (the enchantment announces itself).
//
// Clocks: the end time and the sweeps are simulation time. Main thread only.
//
// Saved under "VLLogIFearBeacon": the SimActor part, the end time, the centre, the race (4 raw
// bytes) and the spell's name (raw text). Read back, the spell is looked up by name (an unknown
// one, an end time that is not finite or a race outside 0 to 8 fails the read) and a new tracker
// is made.

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "simulation/actor.hpp"

#include "maths/point3d.hpp"

#include <cstdint>
#include <memory>

class Persistence;
class VLLogILocalActorsTracker;
class VLPhysSpellData;

class VLLogIFearBeacon : public SimActor
{
public:
    using PerBase = SimActor;

    // A new beacon at the centre, owned by the world's process.
    static VLLogIFearBeacon* create(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    explicit VLLogIFearBeacon(PerConstructor);
    ~VLLogIFearBeacon() override;

    virtual const char* className() const { return "VLLogIFearBeacon"; }
    // Dead when the simulation time has passed the end time, else one sweep. Always 1.0.
    double update(const double& maxCPUTime, std::uint32_t) override;
    void frighten();

    const MexPoint3d& centre() const { return centre_; }
    double endTime() const { return endTime_; }
    std::int32_t race() const { return race_; }
    const VLPhysSpellData& spell() const { return *pSpell_; }

    static const char* perClassName() { return "VLLogIFearBeacon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIFearBeacon& beacon);
    friend void perRead(PerIstream& in, VLLogIFearBeacon& beacon);

private:
    VLLogIFearBeacon(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    void makeTracker();

    MexPoint3d centre_;
    std::unique_ptr<VLLogILocalActorsTracker> pTracker_;
    const VLPhysSpellData* pSpell_ = nullptr;
    // Simulation seconds.
    double endTime_ = 0.0;
    std::int32_t race_ = 0;
};

// The beacon's class alone, for a program that reads or writes saved beacons.
void vlLogRegisterFearBeacon(Persistence& persistence);

// A caster's fear spell leaves a fear beacon at the point with the caster's race.
class VLLogIFearSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    void affectLocation(const MexPoint3d& point) override;
    const char* className() const override { return "VLLogIFearSpellEffectorModule"; }
};
