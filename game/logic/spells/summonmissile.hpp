#pragma once
// The summon missile: a simulation projectile that flies from the caster's casting link to the
// target point, where its creature, made at once but hidden, shows with a burst when it lands.
//
// VLLogLinearProjectile remembers its launcher (observed) and an arrival time, and on the first
// simulation cycle at or after that time arrives and ends itself. VLLogSummonMissile is its only
// kind.
//
// Clocks: the arrival time is simulation time (the update test, the creature's next update); the
// flight plans start at world time now plus the delay. Main thread only.
//
// Saved forms: the projectile's SimProjectile fields, then its "VLLogLinearProjectileImpl" (the
// arrival time, the launcher); the missile adds its "VLLogSummonMissileImpl" (the summoned actor
// only). Entities, animations and the companion are not saved: a missile read back reveals its
// creature on time, without burst or summon animation. Both links are attached again when the
// load finishes.

#include "simulation/projectile.hpp"

#include "game/logic/actors/actor.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class MexTransform3d;
class Persistence;
class VLLogLinearProjectileImpl;
class VLLogSummonMissileImpl;
class W4dEntity;

class VLLogLinearProjectile : public SimProjectile
{
public:
    using PerBase = SimProjectile;

    // In the launcher's process driving the entity; observes the launcher.
    VLLogLinearProjectile(VLLogActor* pLauncher, W4dEntity* pEntity);
    explicit VLLogLinearProjectile(PerConstructor);
    ~VLLogLinearProjectile() override;

    // Simulation seconds; -1.0 until set.
    void setArrivalTime(double time);
    double arrivalTime() const;
    // Null once it has gone.
    VLLogActor* launcher() const;

    // At or after the arrival time: arrives and is marked dead. Always 0.0 (asked every cycle).
    double update(const double& maxCPUTime, std::uint32_t) override;
    // The launcher going away (event 0) is forgotten.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // The launcher.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogLinearProjectile"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogLinearProjectile& projectile);
    friend void perRead(PerIstream& in, VLLogLinearProjectile& projectile);

protected:
    virtual void arrive() = 0;

private:
    VLLogLinearProjectileImpl* pImpl_;
};

class VLLogSummonMissile : public VLLogLinearProjectile
{
public:
    // The missile of a summon spell: two "summonmissile" entities at the start, the class made
    // hidden at a free spot by the target, the flight planned at the speed from world time now plus
    // the delay. Owned by the launcher's process.
    explicit VLLogSummonMissile(PerConstructor);
    static VLLogSummonMissile* create(VLLogActor* pLauncher, std::string_view className,
                                      const MexTransform3d& startTransform, const MexPoint3d& target, float speed,
                                      float burstHeight, double delay);
    ~VLLogSummonMissile() override;

    // The creature made at the target; null when none was made or it has gone.
    VLLogActor* summonedActor() const;
    W4dEntity* companionEntity() const;
    W4dEntity* burstEntity() const;
    // The summoned actor.
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogSummonMissile"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogSummonMissile& missile);
    friend void perRead(PerIstream& in, VLLogSummonMissile& missile);

protected:
    // The companion goes; the creature (and the burst) show where the local race sees them, the
    // launcher becomes its master wizard, the "Summon" animation plays.
    void arrive() override;

private:
    VLLogSummonMissile(VLLogActor* pLauncher, W4dEntity* pMissile);

    VLLogSummonMissileImpl* pImpl_ = nullptr;
};

// The missile's class, for a program that reads or writes saved games.
void vlLogRegisterSummonMissile(Persistence& persistence);
