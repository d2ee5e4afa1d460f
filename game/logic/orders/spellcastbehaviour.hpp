#pragma once
// VLLogISpellCastBehaviour: an immobile actor that casts a spell by itself. It keeps the actors
// inside its circle and the corpses that appear there (both ordered by world id, which decides
// ties), rates them with its AI spell tactic, turns its "aim" link toward the best one rated above
// 0, plays its "prepare_to_cast" and "cast" animations after the current idle cycle, releases the
// spell the cast delay after them and then waits the tactic's minimum gap. Where its race is not
// driven here it never rates: it takes and drops targets by the messages 28 and 29 and casts
// without the range and cover tests. Its spell does not announce itself (the 28 does).
//
// States: 0 searching, 1 preparing, 2 after a cast. Saved: the actor, the cast delay, the aim turn
// rate, then in raw mode the tactic's name, the circle (centre x, centre y, radius) and the height;
// a loaded behaviour starts searching, with its spell and animations again after the actor's
// restore. A tactic the table no longer defines leaves the behaviour idle (never searching), with a
// WARNING.
//
// Clocks: the cast time, the idle start and the animation and aim plans read world time; the
// answers are seconds to the next update: 0.25 searching, until the cast time otherwise.

#include "game/logic/actors/observedactorset.hpp"
#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/scenario/traptrigger.hpp"

#include "containers/string.hpp"
#include "maths/circle2d.hpp"
#include "maths/radians.hpp"
#include "world/observer.hpp"

#include <memory>
#include <set>

class VLLogCorpse;
class VLLogSpell;
class VLLogSpellTacticI;
class W4dEntityAnimation;

class VLLogISpellCastBehaviour : public VLLogImmobileBehaviour, public VLLogTrapTriggerCircleClient, public W4dObserver
{
public:
    using PerBase = VLLogImmobileBehaviour;

    enum State : std::int32_t
    {
        SEARCHING = 0,
        PREPARING = 1,
        AFTER_CAST = 2
    };
    static constexpr std::uint32_t castAnimationId = 1;
    static constexpr std::uint32_t aimAnimationId = 2;

    struct ByWorldId
    {
        bool operator()(const VLLogCorpse* pA, const VLLogCorpse* pB) const;
    };
    using Corpses = std::set<VLLogCorpse*, ByWorldId>;

    VLLogISpellCastBehaviour(VLLogImmobileActor& actor, float triggerDistance, const string& tacticName,
                             double castDelay, MexRadians aimTurnRate);
    explicit VLLogISpellCastBehaviour(PerConstructor);
    // Stops aiming and observing; sends nothing.
    ~VLLogISpellCastBehaviour() override;

    double update(const double& maxCPUTime, std::uint32_t flag) override;
    bool isReady() const override { return false; }
    // The old target dropped; an id naming nothing is then ignored.
    void setTargetById(std::uint32_t worldId) override;
    void clearTarget() override;
    const char* className() const override { return "VLLogISpellCastBehaviour"; }
    // The region, the spell and the animations made again.
    void restoreAfterLoad() override;

    void actorEntered(VLLogActor* pActor) override;
    void actorLeft(VLLogActor* pActor) override;
    void corpseAdded(VLLogCorpse* pCorpse) override;
    // Going away, changing race, the end or start of a morph and an upgrade drop the subject.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    State state() const { return state_; }
    VLLogActor* actorTarget() const { return pActorTarget_; }
    VLLogCorpse* corpseTarget() const { return pCorpseTarget_; }
    double castTime() const { return castTime_; }
    double castDelay() const { return castDelay_; }
    MexRadians aimTurnRate() const { return aimTurnRate_; }
    // Null when the tactic is missing.
    const VLLogSpellTacticI* tactic() const { return pTactic_; }
    const string& tacticName() const { return tacticName_; }
    bool hasSpell() const { return pSpell_ != nullptr; }
    const VLLogObservedActorSet& tracked() const { return tracked_; }
    const Corpses& corpses() const { return corpses_; }
    const MexCircle2d& circle() const { return circle_; }
    float height() const { return height_; }
    bool idleQueued() const { return idleQueued_; }
    double updateInterval() const;

    static const char* perClassName() { return "VLLogISpellCastBehaviour"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogISpellCastBehaviour& behaviour);
    friend void perRead(PerIstream& in, VLLogISpellCastBehaviour& behaviour);

private:
    void findTactic();
    void makeSpellAndAnimations();
    bool isCorpseSpell() const;
    bool drivenHere() const;
    void acquire();
    void setActorTarget(VLLogActor& target);
    void setCorpseTarget(VLLogCorpse& corpse);
    void prepare();
    void cast();
    double idleStart();
    void playIdle();
    void stop();
    void clearActorTarget(bool detach);
    void clearCorpseTarget(bool detach);

    VLLogImmobileActor* pActor_ = nullptr;
    std::unique_ptr<VLLogTrapTriggerCircle> pRegion_;
    VLLogSpellTacticI* pTactic_ = nullptr;
    std::unique_ptr<VLLogSpell> pSpell_;
    W4dEntityAnimation* pIdle_ = nullptr;
    W4dEntityAnimation* pPrepare_ = nullptr;
    W4dEntityAnimation* pCast_ = nullptr;
    State state_ = SEARCHING;
    VLLogObservedActorSet tracked_;
    Corpses corpses_;
    VLLogActor* pActorTarget_ = nullptr;
    VLLogCorpse* pCorpseTarget_ = nullptr;
    double castTime_ = 0.0;
    double castDelay_ = 0.0;
    MexRadians aimTurnRate_ = 0.0f;
    bool idleQueued_ = false;
    string tacticName_;
    MexCircle2d circle_;
    float height_ = 0.0f;
};
