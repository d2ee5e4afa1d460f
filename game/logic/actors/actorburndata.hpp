#pragma once
// VLLogActorBurnData: the burning state carried in every actor's body. An ignition that gets
// through the actor's "fire" saving throw puts it in the burn manager; every 0.25 s of world time
// (or more) its fire deals damage for the elapsed time, may flare up and sets the actors around
// it on fire, until its time is over or the actor is frozen or protected. On a computer that does
// not drive the actor's race, an ignition is a request to the driver (message type 52), and the
// fire only ends there when its time is over. Every time here is world time.
//
// Saved in place under "VLLogActorBurnData": the duration, the actor (a pointer), the start time,
// the last update time, the state (4 raw bytes), the intensity, the pending damage (doubles) and
// the race (4 raw bytes).

#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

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
    // Detaches.
    ~VLLogActorBurnData();

    // Ticks a burning fire when more than 0.25 s have passed since the last tick; answers the state.
    std::int32_t update();
    // Leaves the burn manager; the actor's body calls it when it goes.
    void detach();
    // Sets the actor on fire for the race: a first ignition lasts the reduced duration at the
    // percentage, a further one adds its reduced duration and keeps the higher intensity; then
    // the flames show. Nothing when a saving throw stops it or the actor cannot burn.
    void ignite(double duration, std::string_view flameModel, std::int32_t modifier, double percentage,
                const MexPoint3d& position, std::int32_t race);
    // The weapon's burn data: its flame, else one of the actor's class. In a session, nothing for an
    // actor driven elsewhere unless the burning race is driven here (the request comes from there).
    void igniteFromWeapon(const VLPhysBurnData& data, const MexPoint3d& position, std::int32_t race);
    // The duration less its share by the "fire" saving throw's total (modifier, table, class).
    double reducedDuration(double duration, std::int32_t modifier) const;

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
    // A state other than 0 or 1, or a race outside 0 to 8, fails the read; a read fire rejoins
    // the burn manager.
    friend void perRead(PerIstream& in, VLLogActorBurnData& data);
    friend std::ostream& operator<<(std::ostream& out, const VLLogActorBurnData& data);

private:
    void tick();
    void spread();
    // Frozen, or selectable with gorgon stare or iron skin.
    bool cannotBurn() const;
    bool isDrivenHere() const;

    VLLogActor* pActor_;
    double duration_ = 0.0;
    double startTime_ = 0.0;
    std::int32_t state_ = NOT_BURNING;
    double lastUpdateTime_ = 0.0;
    double intensity_ = 0.0;
    double pendingDamage_ = 0.0;
    std::int32_t race_ = 0;
};
