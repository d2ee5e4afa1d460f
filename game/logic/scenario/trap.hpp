#pragma once
// VLLogTrap: an invisible spell dispenser of the world's own process (race 0). It watches a circle
// of the landscape through its trigger circle; the actors inside that one of its triggers accepts
// are its triggerers. Every 0.25 s of simulation time an active trap that has triggerers and is
// recharged (world time at or after its next fire time) fires by its fire mode, at its target
// location, at the actors that became triggerers since the last update, or at all triggerers in
// ascending world id order, each cast at most up to the casting limit and in an order shuffled by
// the traps' random source when asked. Only the machine that owns the world (no session, or the
// host) casts: elsewhere a trap tracks its triggerers and never fires.
//
// A spent "fire_once" trap switches its simulation updating off for good, whatever its active
// flag. Actors arriving while the trap recharges are cleared at the next update. A loaded trap
// aims at its circle's centre (x, y, 0) with no casting limit and no shuffle: those three are
// not saved. Main thread only.

#include "game/logic/scenario/traptrigger.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "simulation/actor.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>

class MexBasicRandom;
class UtlLineTokeniser;

class VLLogTrap : public SimActor, public VLLogTrapTriggerCircleClient
{
public:
    using PerBase = SimActor;

    enum FireMode : std::int32_t
    {
        FIRE_ONCE = 0,
        FIRE_CONTINUOUS = 1,
        FIRE_ON_FIRST_TRIGGER = 2,
        FIRE_ON_EACH_TRIGGER = 3
    };
    enum TargetMode : std::int32_t
    {
        TARGET_LOCATION = 0,
        TARGET_NEW_ACTORS = 1,
        TARGET_ALL_ACTORS = 2
    };

    // Seconds between updates.
    static constexpr double updateInterval = 0.25;

    // Joins the world's process and arms the circle; takes the effector.
    VLLogTrap(const MexCircle2d& circle, VLLogTrapEffector* pEffector, FireMode fireMode, TargetMode targetMode);
    explicit VLLogTrap(PerConstructor);
    // Stops observing, deletes the circle, the effector and the triggers, leaves the process.
    ~VLLogTrap() override;

    // Reads one "trap" block from its keyword line and leaves the tokeniser on the block's "}": a
    // new trap on success, nothing built (null) on failure. A spell the store lacks fails the block
    // with a recoverable error naming it.
    static bool read(VLLogTrap*& pTrap, UtlLineTokeniser& tokeniser);
    static const char* blockKeyword() { return "trap"; }

    // The traps' shuffles draw from one source, seeded when a traps block is read.
    static MexBasicRandom& random();
    static void seedRandom(int seed);

    void armTriggerCircle(const MexCircle2d& circle);
    // Owned from then on.
    void addTrigger(VLLogTrapTrigger* pTrigger);

    const string& name() const { return name_.value(); }
    void setName(const string& name) { name_ = name; }
    const MexPoint3d& targetLocation() const { return targetLocation_; }
    void setTargetLocation(const MexPoint3d& point) { targetLocation_ = point; }
    double rechargeTime() const { return rechargeTime_.value(); }
    void setRechargeTime(double seconds) { rechargeTime_ = seconds; }
    bool randomTargetOrder() const { return randomOrder_; }
    void setRandomTargetOrder(bool random) { randomOrder_ = random; }
    std::uint32_t castingLimit() const { return castingLimit_; }
    void setCastingLimit(std::uint32_t limit) { castingLimit_ = limit; }
    // The trap's own switch (scripts set it), apart from the simulation's updating.
    bool isTrapActive() const { return active_.value(); }
    void setTrapActive(bool active) { active_ = active; }

    FireMode fireMode() const { return fireMode_; }
    TargetMode targetMode() const { return targetMode_; }
    VLLogTrapEffector& effector() const { return *pEffector_; }
    const ctl_pvector<VLLogTrapTrigger>& triggers() const { return triggers_; }
    const std::set<std::uint32_t>& triggerers() const { return triggerers_; }
    const ctl_vector<std::uint32_t>& newTriggerers() const { return newTriggerers_; }
    bool wasTriggered() const { return wasTriggered_; }
    double nextFireTime() const { return nextFireTime_; }
    const VLLogTrapTriggerCircle& triggerCircle() const { return *pCircle_; }
    std::size_t nObservedActors() const { return observed_.size(); }
    // Spent: a fired "fire_once" trap.
    bool isSpent() const { return !isActive(); }

    double update(const double& maxCPUTime, std::uint32_t) override;

    void actorEntered(VLLogActor* pActor) override;
    void actorLeft(VLLogActor* pActor) override;
    void corpseAdded(VLLogCorpse*) override {}

    // Event 0 drops the actor; event 1 with data 7 (a changed race) tests it again.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Casts at each id of the list that still names an actor, up to the casting limit (0: all).
    void castAtActors(ctl_vector<std::uint32_t> ids);

    static const char* perClassName() { return "VLLogTrap"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogTrap& trap);
    friend void perRead(PerIstream& in, VLLogTrap& trap);

    friend std::ostream& operator<<(std::ostream& out, const VLLogTrap& trap);

private:
    bool acceptsActor(const VLLogActor& actor) const;
    void addTriggerer(std::uint32_t id);
    void stopObserving(VLLogActor* pActor);

    UtlProperty<string> name_;
    MexPoint3d targetLocation_;
    UtlProperty<double> rechargeTime_ = 0.0;
    bool randomOrder_ = false;
    std::uint32_t castingLimit_ = 0;
    UtlProperty<bool> active_ = true;
    // Owned.
    VLLogTrapEffector* pEffector_ = nullptr;
    ctl_pvector<VLLogTrapTrigger> triggers_;
    FireMode fireMode_ = FIRE_ONCE;
    TargetMode targetMode_ = TARGET_LOCATION;
    std::set<std::uint32_t> triggerers_;
    ctl_vector<std::uint32_t> newTriggerers_;
    bool wasTriggered_ = false;
    double nextFireTime_ = 0.0;
    // Owned; null only while a trap is read.
    VLLogTrapTriggerCircle* pCircle_ = nullptr;
    // The actors inside the circle, observed, by world id.
    std::map<std::uint32_t, VLLogActor*> observed_;
};
