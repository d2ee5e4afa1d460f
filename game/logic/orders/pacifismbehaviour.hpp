#pragma once
// VLLogImmobileBehaviourPacifismI: keeps the actors within its circle from fighting. Each actor
// inside holds the behaviour among its actor callbacks (which the attack paths consult) and is
// observed; at every update the attacking ones of races driven here have their orders cancelled.
// The set is ordered by world id, so orders are cancelled alike everywhere.
//
// Saved: the actor, then in raw mode the circle (centre x, centre y, radius) and the height. A
// loaded pacifism starts empty and fills as its new region reports.
//
// Clocks: updates every 0.778 simulation seconds.

#include "game/logic/actors/actorcallback.hpp"
#include "game/logic/actors/observedactorset.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/traptrigger.hpp"

#include "maths/circle2d.hpp"
#include "world/observer.hpp"

#include <memory>
#include <set>

class VLLogImmobileBehaviourPacifismI : public VLLogImmobileBehaviour,
                                        public VLLogTrapTriggerCircleClient,
                                        public W4dObserver,
                                        public VLLogActorCallback
{
public:
    using PerBase = VLLogImmobileBehaviour;
    static constexpr double updateInterval = 0.778;

    VLLogImmobileBehaviourPacifismI(VLLogImmobileActor& actor, float triggerDistance);
    explicit VLLogImmobileBehaviourPacifismI(PerConstructor);
    // Every actor inside leaves the callback lists and is no longer observed.
    ~VLLogImmobileBehaviourPacifismI() override;

    double update(const double& maxCPUTime, std::uint32_t flag) override;
    void setTargetById(std::uint32_t) override {}
    void clearTarget() override {}
    const char* className() const override { return "VLLogImmobileBehaviourPacifismI"; }
    // A read pacifism makes its region from the saved circle and height.
    void restoreAfterLoad() override;

    void actorEntered(VLLogActor* pActor) override;
    void actorLeft(VLLogActor* pActor) override;
    void corpseAdded(VLLogCorpse*) override {}
    void actorAdded(VLLogActor*) override {}
    void actorRemoved(VLLogActor*) override {}
    void actorLeftViaPortal(VLLogActor*, VLLogActor*) override {}
    // Event 0: the actor leaves the set.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    bool holds(const VLLogActor& actor) const { return pacified_.count(const_cast<VLLogActor*>(&actor)) != 0; }
    std::size_t pacifiedCount() const { return pacified_.size(); }
    const MexCircle2d& circle() const { return circle_; }
    float height() const { return height_; }

    static const char* perClassName() { return "VLLogImmobileBehaviourPacifismI"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogImmobileBehaviourPacifismI& behaviour);
    friend void perRead(PerIstream& in, VLLogImmobileBehaviourPacifismI& behaviour);

private:
    void release(VLLogActor* pActor);

    VLLogImmobileActor* pActor_ = nullptr;
    std::unique_ptr<VLLogTrapTriggerCircle> pRegion_;
    std::set<VLLogActor*, VLLogObservedActorSet::ByWorldId> pacified_;
    MexCircle2d circle_;
    float height_ = 0.0f;
};
