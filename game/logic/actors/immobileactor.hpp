#pragma once
// VLLogImmobileActor: an actor that stands still (a building, an emplacement, a usable object),
// of a class of actor type ARTIFACT. Moving actors go round the navigation obstacles made from
// its model; it may run a behaviour of its class in its update; a usable class counts its uses
// in a scenario variable ("<root>_<n>") that the rules test, and may be replaced by another
// class when used; it gives its race a casting point for remote casting.
//
// The variable goes 0, 1, 0, ... with each use; a use tried while locked sets 2 and the next use
// makes it 1. Clocks: the "use" animation, the visibility of a replacement and the deletion of
// the used model read world time; the update schedule simulation time. Main thread only.
//
// Saved under "VLLogImmobileActor": the actor, then its body (a pointer to
// "VLLogImmobileActorImpl").

#include "game/logic/actors/actor.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class NavTarget;
class SimMetaVariable;
class VLLogImmobileActorImpl;
class VLLogImmobileBehaviour;
class VLLogImmobileBehaviourData;
class VLPhysImmobileActor;
class VLPhysImmobileObjectData;
class W4dEntityAnimation;

class VLLogImmobileActor : public VLLogActor
{
public:
    using PerBase = VLLogActor;

    // As the actor's constructors; the physical actor is an immobile one.
    VLLogImmobileActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start,
                       ActorType type);
    VLLogImmobileActor(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                       const MexTransform3d& start, ActorType type);
    explicit VLLogImmobileActor(PerConstructor);
    // The body goes first (behaviour, obstacles, sighting); the variable stays with the rules.
    ~VLLogImmobileActor() override;

    bool isLocked() const;
    void setLocked(bool locked);
    // The variable's next value, the replacement when the class names one, the "use" animation.
    // In a network session the other computers hear of the use (our type 63) from the computer
    // that drives the user's race, or from the host for a use by the rules (no user).
    void use(const VLLogActor* pUser = nullptr);
    // Another computer's use of this actor: as use, but the replacement is the one the host made
    // and announced (null when none has arrived here), and nothing is sent.
    void useFromNetwork(VLLogImmobileActor* pReplacement);
    // In use now: the variable holds 1; without a variable, used at least once.
    bool isUsed() const;
    bool hasBehaviour() const;
    VLLogImmobileBehaviour& behaviour() const;
    // A new behaviour from the prototype in place of the current one.
    void setBehaviour(const VLLogImmobileBehaviourData& prototype);
    // Null when the class is not usable or makes no variable.
    SimMetaVariable* variable() const;
    // The variable becomes this actor's (inherited); a different one held before leaves the rules
    // and is deleted.
    void setVariable(SimMetaVariable* pVariable);
    bool isVariableInherited() const;
    const MexPoint3d& castingPoint() const;
    bool obstaclesActive() const;
    void setObstaclesActive(bool active);
    // The obstacles and the sight made again from the current entity (after it was replaced).
    void rebindObstacles();
    std::size_t obstacleCount() const;
    VLPhysImmobileActor& physicalActorData() const;
    const VLPhysImmobileObjectData& immobileData() const;
    bool hasSighting() const;

    // The virtual operations.
    const char* className() const override { return "VLLogImmobileActor"; }
    void print(std::ostream& out) const override;
    // With a behaviour: the behaviour and the actor each with half the budget, the sooner answer.
    double update(const double& maxCPUTime, std::uint32_t flag) override;
    // Never for race 0; kind 1 the class's "selectable", kind 0 always, others unless immune now.
    bool isTargetable(std::int32_t kind) const override;
    const VLPhysObjectData& physicalData() const override;
    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace race) const override;
    bool wasRecentlySeenByRace(VLPhysRace race) const override;
    bool lastSeenPositionForRace(VLPhysRace race, MexPoint3d* pPosition) const override;
    bool isSelectable() const override { return false; }
    // Whether any obstacle's volume meets the segment, with that obstacle's entry and exit.
    bool lineQuery(const MexLine3d& segment, float& entry, float& exit) const override;
    void faceTarget(VLLogActor*) override {}
    void registerWithWorld() override;
    // A new target shape of the entity and its obstacles (a point of the class's clearance
    // without obstacles); the caller owns it.
    NavTarget* makeNavObstacle() const override;
    bool isStandingStill() const override;

    VLLogImmobileActorImpl& immobileImpl() const { return *pImmobileImpl_; }

    static const char* perClassName() { return "VLLogImmobileActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogImmobileActor& actor);
    friend void perRead(PerIstream& in, VLLogImmobileActor& actor);
    // "VLLogImmobileActor <address> start", the body's address, "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogImmobileActor& actor);

private:
    void construct();
    // The use, with a replacement made here when made is set, else the one given; the replacement
    // (null without one).
    VLLogImmobileActor* applyUse(bool made, VLLogImmobileActor* pGiven);
    // A new actor of the class in this one's place (on a client only requested from the host);
    // null when none was made here.
    VLLogImmobileActor* makeReplacement(const string& className);
    // The replacement takes over the variable when usable; with the "use" animation the old model
    // plays it and the new one shows at its end. This actor is marked dead.
    void replaceOnUse(VLLogImmobileActor* pReplacement, W4dEntityAnimation* pUse);

    VLLogImmobileActorImpl* pImmobileImpl_ = nullptr;
};
