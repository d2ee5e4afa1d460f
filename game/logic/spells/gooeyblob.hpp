#pragma once
// The gooey blob spell. A mass (VLLogGooeyBlobMassI), a simulation actor of the caster's race's
// process, grows a colony of blobs (VLLogGooeyBlobI) from the target point over the first half
// of the spell's created-object duration: the target number rises linearly to "maxblobs" and
// each ready blob buds a new one "blobseparationdistance" away, trying nine directions. Each
// blob shows itself as an immobile "gooey_blob" actor (playing "grow", and "collapse" when it
// goes), lives "fixedbloblifetime" + r x "randombloblifetime" seconds, and holds the creatures it
// caught: a creature inside the mass's radius, standing still and within "stickyrange" of a
// blob, that fails the saving throw of the spell's kind, is suspended for activity 8 (struggling)
// and takes trunc("damagepersecond") at each update of the mass until its blob goes. The mass
// dies on its first update without a blob, or when its race's wizard goes away. A race never
// holds more than maxBlobsPerRace() gooey blobs (the budding pass stops at one fewer).
//
// In a network session only the host's masses run; elsewhere a mass is inactive and dies at
// its end time. An active networked mass sends its race's count of active masses (type 61) at
// each update and when it goes.
//
// Clocks: the start, half and end times, blob expiry and bud times, the animations and the
// deletions read world time; the mass answers every simulation second.
//
// Saved under "VLLogGooeyBlobMassI": the SimActor part, the centre, the race (4 raw bytes), the
// start, half and end times, the slots (a pointer vector, nulls for empty slots), the live
// count, the spawn cursor, the radius, the process-wide blob total (raw) and whether it observed
// its race's wizard, which it then observes again. Saved under "VLLogGooeyBlobI": the observer
// part, the mass, the actor, the position, the slot (unsigned 32 bits), the expiry and bud times
// and the stuck creatures (a pointer vector); the blob observes its actor and the creatures
// again after the load. More slots than "maxblobs", or a blob in the wrong slot, fails the read.

#include "game/logic/spells/ispelleffectormodule.hpp"
#include "simulation/actor.hpp"
#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <memory>

class NavFreePositionFinder;
class Persistence;
class VLLogGooeyBlobMassI;
class VLLogImmobileActor;
class VLLogMobileActor;
class VLPhysSpellData;

// The capped "maxblobsperrace" of the spell "gooey_blob" (at most 200; 0 without the spell).
std::int32_t maxBlobsPerRace();

class VLLogGooeyBlobI : public W4dObserver
{
public:
    using PerBase = W4dObserver;

    VLLogGooeyBlobI(const MexPoint3d& place, std::int32_t race, double expiry, VLLogGooeyBlobMassI& mass,
                    std::uint32_t slot);
    explicit VLLogGooeyBlobI(PerConstructor);
    // The actor collapses and is killed; the stuck creatures are released.
    ~VLLogGooeyBlobI() override;

    // Suspended for activity 8, struggling, observed.
    void stick(VLLogMobileActor& actor);
    // Resumed; no longer observed unless already detaching.
    void release(VLLogMobileActor& actor, bool detaching);
    void damageStuck(std::int32_t amount, std::int32_t race);
    bool readyToBud(double now) const { return now > budTime_; }
    void resetBudTime(double now);

    // Event 0 from a stuck creature releases it; from the own actor it marks the blob gone (the
    // mass destroys it at its next update).
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    const MexPoint3d& position() const { return position_; }
    double expiryTime() const { return expiryTime_; }
    double budTime() const { return budTime_; }
    std::uint32_t slot() const { return slot_; }
    VLLogImmobileActor* actor() const { return pActor_; }
    bool isGone() const { return gone_; }
    const ctl_pvector<VLLogMobileActor>& stuck() const { return stuck_; }
    VLLogGooeyBlobMassI& mass() const { return *pMass_; }

    static const char* perClassName() { return "VLLogGooeyBlobI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogGooeyBlobI& blob);
    friend void perRead(PerIstream& in, VLLogGooeyBlobI& blob);

private:
    VLLogGooeyBlobMassI* pMass_ = nullptr;
    VLLogImmobileActor* pActor_ = nullptr;
    MexPoint3d position_;
    std::uint32_t slot_ = 0;
    double expiryTime_ = 0.0;
    double budTime_ = 0.0;
    ctl_pvector<VLLogMobileActor> stuck_;
    bool gone_ = false;
};

class VLLogGooeyBlobMassI : public SimActor
{
public:
    using PerBase = SimActor;

    // A new mass at the centre, owned by the race's process.
    static VLLogGooeyBlobMassI* create(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    explicit VLLogGooeyBlobMassI(PerConstructor);
    // Every blob destroyed; an active mass leaves its race's count and its wizard.
    ~VLLogGooeyBlobMassI() override;

    virtual const char* className() const { return "VLLogGooeyBlobMassI"; }
    // Inactive: dead from the end time on, else the duration. Else dead without a live blob, or
    // budding, expiry, catching and damage. 1.0 when active.
    double update(const double& maxCPUTime, std::uint32_t) override;
    // Event 0 from the wizard: dead.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    void createBlob(const MexPoint3d& place);
    void destroyBlob(std::uint32_t slot);
    bool findBlobPlace(const MexPoint3d& point, MexPoint3d* pPlace) const;
    void spawnFirstBlob(const MexPoint3d& point);
    void spawnBlobs(double now);
    void catchActors();
    void damageStuckActors();

    const MexPoint3d& centre() const { return centre_; }
    std::int32_t race() const { return race_; }
    const VLPhysSpellData& spell() const { return *pSpell_; }
    double startTime() const { return startTime_; }
    double halfTime() const { return halfTime_; }
    double endTime() const { return endTime_; }
    const ctl_pvector<VLLogGooeyBlobI>& slots() const { return slots_; }
    std::int32_t liveCount() const { return liveCount_; }
    std::int32_t spawnCursor() const { return spawnCursor_; }
    float radius() const { return radius_; }
    bool isActive() const { return active_; }
    bool observesWizard() const { return observingWizard_; }
    // The blobs alive in the world, over every mass.
    static std::int32_t blobTotal();

    static const char* perClassName() { return "VLLogGooeyBlobMassI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogGooeyBlobMassI& mass);
    friend void perRead(PerIstream& in, VLLogGooeyBlobMassI& mass);

private:
    VLLogGooeyBlobMassI(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race);
    void makePositionFinder();
    void sendCount() const;
    void observeWizard();
    void destroyGoneBlobs();

    MexPoint3d centre_;
    const VLPhysSpellData* pSpell_ = nullptr;
    std::int32_t race_ = 0;
    double startTime_ = 0.0;
    double halfTime_ = 0.0;
    double endTime_ = 0.0;
    ctl_pvector<VLLogGooeyBlobI> slots_;
    std::int32_t liveCount_ = 0;
    std::int32_t spawnCursor_ = 0;
    bool networked_ = false;
    float radius_ = 0.0f;
    bool observingWizard_ = false;
    std::unique_ptr<NavFreePositionFinder> pFinder_;
    bool active_ = false;
};

// The two classes alone, for a program that reads or writes saved masses.
void vlLogRegisterGooeyBlobs(Persistence& persistence);

// Castable at a point while the race holds fewer than maxBlobsPerRace() - 1 gooey blobs and the
// space there is free; a new mass there. The race is the caster's for a wizard, else the spell's.
class VLLogIGooeyBlobSpellEffectorModule : public VLLogISpellEffectorModule
{
public:
    using VLLogISpellEffectorModule::VLLogISpellEffectorModule;
    bool canTargetLocation(const MexPoint3d& point) const override;
    void affectLocation(const MexPoint3d& point) override;
    const char* className() const override { return "VLLogIGooeyBlobSpellEffectorModule"; }

private:
    std::int32_t race() const;
};
