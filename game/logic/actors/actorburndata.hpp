#pragma once
// VLLogActorBurnData: the burning state carried in every actor's body. This share is never lit:
// a fire starts, burns and spreads once the burn manager and ignition exist; until then an actor
// holds its zeroed record, saves it and reads it back.
//
// Saved in place under "VLLogActorBurnData": the duration, the actor (a pointer), the start time,
// the last update time, the state (4 raw bytes), the intensity, the pending damage (doubles) and
// the race (4 raw bytes).

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class VLLogActor;
class VLPhysBurnData;

class VLLogActorBurnData
{
public:
    enum State : std::int32_t
    {
        NOT_BURNING = 0,
        BURNING = 1
    };

    // Everything else zero.
    explicit VLLogActorBurnData(VLLogActor* pActor);
    VLLogActorBurnData(const VLLogActorBurnData&) = delete;
    VLLogActorBurnData& operator=(const VLLogActorBurnData&) = delete;

    // Steps a fire; answers the state.
    std::int32_t update();
    // Leaves the burn manager; the actor's body calls it when it goes.
    void detach();
    // A weapon's fire at the position: nothing catches fire until ignition exists.
    void igniteFromWeapon(const VLPhysBurnData&, const MexPoint3d&, std::int32_t) {}

    bool isBurning() const { return state_ == BURNING; }
    VLLogActor* actor() const { return pActor_; }
    double duration() const { return duration_; }
    double startTime() const { return startTime_; }
    double lastUpdateTime() const { return lastUpdateTime_; }
    double intensity() const { return intensity_; }
    double pendingDamage() const { return pendingDamage_; }
    std::int32_t race() const { return race_; }

    static const char* className() { return "VLLogActorBurnData"; }
    static const char* perClassName() { return "VLLogActorBurnData"; }
    friend void perWrite(PerOstream& out, const VLLogActorBurnData& data);
    // A state other than 0 or 1, or a race outside 0 to 8, fails the read.
    friend void perRead(PerIstream& in, VLLogActorBurnData& data);
    friend std::ostream& operator<<(std::ostream& out, const VLLogActorBurnData& data);

private:
    VLLogActor* pActor_;
    double duration_ = 0.0;
    double startTime_ = 0.0;
    std::int32_t state_ = NOT_BURNING;
    double lastUpdateTime_ = 0.0;
    double intensity_ = 0.0;
    double pendingDamage_ = 0.0;
    std::int32_t race_ = 0;
};
