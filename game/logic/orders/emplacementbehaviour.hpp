#pragma once
// VLLogIEmplacementBehaviour: an immobile actor that fights with its class's weapons. It keeps the
// actors inside its circle (ordered by world id), takes one as its target (the actor filter of its
// data first, when it has one), turns its "aim" link toward it, fires when a targeting entry
// answers ATTACK_CLEAR and reloads until its ready time. Where its race is not driven here it
// never searches: it takes and drops targets by the messages 28 and 29.
//
// States: 0 no target, 1 aiming, 2 reloading. Saved: the actor, then in raw mode the data's name,
// the circle (centre x, centre y, radius) and the height; a loaded emplacement searches anew.
//
// Clocks: the ready time and the aim plan read world time; the answers are seconds to the next
// update: 2.5 while used, 0.75 without target, at least 0.25 aiming, until the ready time while
// reloading.

#include "game/logic/actors/observedactorset.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/traptrigger.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/circle2d.hpp"
#include "world/observer.hpp"

#include <memory>

class NavFiringSolution;
class VLLogIEmplacementBehaviourData;

class VLLogIEmplacementBehaviour : public VLLogImmobileBehaviour,
                                   public VLLogTrapTriggerCircleClient,
                                   public W4dObserver
{
public:
    using PerBase = VLLogImmobileBehaviour;

    enum State : std::int32_t
    {
        NO_TARGET = 0,
        AIMING = 1,
        RELOADING = 2
    };

    // The name must be registered.
    VLLogIEmplacementBehaviour(VLLogImmobileActor& actor, const string& name);
    explicit VLLogIEmplacementBehaviour(PerConstructor);
    // Drops the target (a local actor in a network game sends type 29).
    ~VLLogIEmplacementBehaviour() override;

    double update(const double& maxCPUTime, std::uint32_t flag) override;
    bool isReady() const override { return state_ != RELOADING; }
    // An id the scenario does not know is ignored.
    void setTargetById(std::uint32_t worldId) override;
    void clearTarget() override;
    const char* className() const override { return "VLLogIEmplacementBehaviour"; }
    // A read emplacement makes its region from the saved circle and height.
    void restoreAfterLoad() override;

    void actorEntered(VLLogActor* pActor) override;
    void actorLeft(VLLogActor* pActor) override;
    void corpseAdded(VLLogCorpse*) override {}
    // The target going away, changing race, starting a morph or about to be upgraded is dropped;
    // at the end of a morph the weapons target it again.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    State state() const { return state_; }
    VLLogActor* target() const { return pTarget_; }
    double readyTime() const { return ready_; }
    const VLLogObservedActorSet& tracked() const { return tracked_; }
    const VLLogIEmplacementBehaviourData& data() const { return *pData_; }
    const MexCircle2d& circle() const { return circle_; }
    float height() const { return height_; }
    double updateInterval() const;

    static const char* perClassName() { return "VLLogIEmplacementBehaviour"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIEmplacementBehaviour& behaviour);
    // A name no longer registered fails the read (a RECOVERABLE user error).
    friend void perRead(PerIstream& in, VLLogIEmplacementBehaviour& behaviour);

private:
    bool canHitNow(VLLogActor& candidate) const;
    void splitTracked(ctl_pvector<VLLogActor>& hittable, ctl_pvector<VLLogActor>& others) const;
    bool choose(const ctl_pvector<VLLogActor>& candidates);
    bool tryTarget(VLLogActor& candidate);
    void search();
    void reacquire();
    void setTarget(VLLogActor& target);
    void targetWeapons();
    void stopWeapons();
    bool fire();
    // The target dropped; observing false when the target stops the observation itself.
    void dropTarget(bool observing, bool schedule);

    const VLLogIEmplacementBehaviourData* pData_ = nullptr;
    VLLogImmobileActor* pActor_ = nullptr;
    std::unique_ptr<VLLogTrapTriggerCircle> pRegion_;
    VLLogActor* pTarget_ = nullptr;
    VLLogObservedActorSet tracked_;
    ctl_pvector<NavFiringSolution> entries_;
    State state_ = NO_TARGET;
    double ready_ = 0.0;
    MexCircle2d circle_;
    float height_ = 0.0f;
};
