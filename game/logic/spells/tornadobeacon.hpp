#pragma once
// VLLogITornadoBeacon: the tornado standing at a tornado spell's target. A simulation actor of
// the caster's race's process without an entity of its own; it shows the spell's tornado model
// ("entityname", appearing with "createanimname", going with "destroyanimname") until the end
// time, and once a second catches the mobile actors within the spell's detonation radius that
// fail the saving throw of the kind "tornado"; they ride the tornado (tornadoride.hpp). An actor
// that saves is immune to the kind for the spell's created-object duration. Race 0's actors and
// immobile ones are never caught; an actor caught with less than "timetocentre" left before the
// end time is only pulled to the centre.
//
// In a network session only the machine that drives the race sweeps; it sends the catch (type
// 51) and every machine applies the same records, drop points included.
//
// Clocks: the end time and the animations read world time; the beacon asks to be updated every
// simulation second. Main thread only.
//
// Saved under "VLLogITornadoBeacon": the SimActor part, the end time, the centre, the transform,
// the race (4 raw bytes) and the spell's name (raw text). Read back, the spell is looked up by
// name (an unknown one fails the read) and a new tornado entity stands at the transform, shown,
// without its create animation; whether the beacon is remote is worked out again.

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "simulation/actor.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <cstdint>
#include <iosfwd>

class Persistence;
class VLPhysSpellData;
class W4dEntity;
class W4dEntityAnimation;

class VLLogITornadoBeacon : public SimActor
{
public:
    using PerBase = SimActor;

    // A new beacon at the centre, owned by the race's process.
    static VLLogITornadoBeacon* create(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    explicit VLLogITornadoBeacon(PerConstructor);
    // The destroy animation from now; the entity goes when it ends (at once without one).
    ~VLLogITornadoBeacon() override;

    virtual const char* className() const { return "VLLogITornadoBeacon"; }
    // Dead at the first update after the end time; else, unless remote, one sweep. Always 1.0.
    double update(const double& maxCPUTime, std::uint32_t) override;
    // One catching pass.
    void sweep();

    const MexPoint3d& centre() const { return centre_; }
    double endTime() const { return endTime_; }
    std::int32_t race() const { return race_; }
    bool isRemote() const { return remote_; }
    const VLPhysSpellData& spell() const { return *pSpell_; }
    W4dEntity* tornadoEntity() const { return pEntity_; }

    static const char* perClassName() { return "VLLogITornadoBeacon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogITornadoBeacon& beacon);
    friend void perRead(PerIstream& in, VLLogITornadoBeacon& beacon);

private:
    VLLogITornadoBeacon(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    void lookUpAnimations();
    // The tornado model at the transform, keeping its height, shown.
    void makeEntity();
    bool computeRemote() const;

    MexPoint3d centre_;
    MexTransform3d transform_;
    const VLPhysSpellData* pSpell_ = nullptr;
    // World seconds.
    double endTime_ = 0.0;
    std::int32_t race_ = 0;
    W4dEntityAnimation* pCreateAnimation_ = nullptr;
    W4dEntityAnimation* pDestroyAnimation_ = nullptr;
    W4dEntity* pEntity_ = nullptr;
    bool remote_ = false;
};

// The beacon's class alone, for a program that reads or writes saved beacons.
void vlLogRegisterTornadoBeacon(Persistence& persistence);

// A wizard caster of a tornado puts a tornado beacon at the point with the caster's race.
class VLLogITornadoSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    void affectLocation(const MexPoint3d& point) override;
    const char* className() const override { return "VLLogITornadoSpellEffectorModule"; }
};
