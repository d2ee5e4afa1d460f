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

#include "simulation/projectile.hpp"

#include "game/logic/actors/actor.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class MexTransform3d;
class VLLogSummonMissileImpl;
class W4dEntity;

class VLLogLinearProjectile : public SimProjectile
{
public:
    // In the launcher's process driving the entity; observes the launcher.
    VLLogLinearProjectile(VLLogActor* pLauncher, W4dEntity* pEntity);
    ~VLLogLinearProjectile() override;

    // Simulation seconds; -1.0 until set.
    void setArrivalTime(double time) { arrivalTime_ = time; }
    double arrivalTime() const { return arrivalTime_; }
    // Null once it has gone.
    VLLogActor* launcher() const { return pLauncher_; }

    // At or after the arrival time: arrives and is marked dead. Always 0.0 (asked every cycle).
    double update(const double& maxCPUTime, std::uint32_t) override;
    // The launcher going away (event 0) is forgotten.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

protected:
    virtual void arrive() = 0;

private:
    double arrivalTime_ = -1.0;
    VLLogActor* pLauncher_ = nullptr;
};

class VLLogSummonMissile : public VLLogLinearProjectile
{
public:
    // The missile of a summon spell: two "summonmissile" entities at the start, the class made
    // hidden at a free spot by the target, the flight planned at the speed from world time now plus
    // the delay. Owned by the launcher's process.
    static VLLogSummonMissile* create(VLLogActor* pLauncher, std::string_view className,
                                      const MexTransform3d& startTransform, const MexPoint3d& target, float speed,
                                      float burstHeight, double delay);
    ~VLLogSummonMissile() override;

    // The creature made at the target; null when none was made or it has gone.
    VLLogActor* summonedActor() const;
    W4dEntity* companionEntity() const;
    W4dEntity* burstEntity() const;

protected:
    // The companion goes; the creature (and the burst) show where the local race sees them, the
    // launcher becomes its master wizard, the "Summon" animation plays.
    void arrive() override;

private:
    VLLogSummonMissile(VLLogActor* pLauncher, W4dEntity* pMissile);

    VLLogSummonMissileImpl* pImpl_ = nullptr;
};
