#pragma once
// VLLogCorpse: what a dead actor leaves, a SimActor of the world's own process on the dead
// actor's entity, keeping its physical actor (owned until a raise hands it on) and its world id
// (the entity's client data). It is registered with the world objects store from its making to
// its deletion.
//
// Made LYING; the dead actor's deletion starts its death (DYING: a fall to the ground, or the
// "Dying" animation), then it lies (LYING), fading piece by piece over the corpse decay period,
// and goes when its body reaches 0. While it lies an edible corpse sends a hurt carrion eater of
// the races driven here to it, and a raise stands it up (RISING) as a creature of the raiser's
// race (RAISED), or back to DYING when the raiser goes meanwhile.
//
// Clocks: the states, the decay, the fall, the rise and the fade read world time; its update
// schedule simulation time. Main thread only.

#include "game/logic/actors/actor.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class VLPhysActor;
class VLPhysObjectData;

class VLLogCorpse : public SimActor
{
public:
    using PerBase = SimActor;

    enum VLLogCorpseState : std::int32_t
    {
        DYING = 0,
        LYING = 1,
        RISING = 2,
        RAISED = 3
    };

    // Takes the physical actor and its entity, with the entity's world id.
    VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type);
    explicit VLLogCorpse(PerConstructor);
    // Deletes the physical actor unless it was raised, stops observing the raiser, frees the world
    // id and leaves the store.
    ~VLLogCorpse() override;
    VLLogCorpse(const VLLogCorpse&) = delete;
    VLLogCorpse& operator=(const VLLogCorpse&) = delete;

    // The dead actor is being deleted: the fall, or the "Dying" animation.
    void startDying();
    // The raise-dead spell: the corpse stands up as a creature of the raiser's race.
    void raise(VLLogActor* pRaiser);
    // Another computer raised it: the corpse goes.
    void stopUpdates();
    // The host gave its world id to a new actor, so it has gone there: it leaves the world and the
    // id here, and goes.
    void giveUpWorldId();
    // After a saved world is read: the eater tracker made again.
    void restoreAfterLoad();

    VLLogActor::ActorType actorType() const { return actorType_; }
    // The physical actor's class data; null for a class the data lack.
    const VLPhysObjectData* classData() const;
    const MexPoint3d& position() const { return position_; }
    VLLogCorpseState state() const { return state_; }
    bool isLying() const { return state_ == LYING; }
    bool isRising() const { return state_ == RISING; }
    bool hasRaiser() const { return pRaiser_ != nullptr; }
    VLPhysRace physicalActorRace() const;
    bool holdsPhysicalActor(const VLPhysActor* pActor) const { return pPhysicalActor_ == pActor; }
    // False for a corpse whose read failed: it holds no entity and no world id.
    bool hasJoinedWorld() const { return inWorld_; }
    // 1.0 when made, 0.0 when decayed.
    float body() const { return body_; }
    double stateEnd() const { return stateEnd_; }
    double riseEnd() const { return riseEnd_; }
    // Whether the corpse looks for eaters: an edible one does, from where it was made (or read).
    bool looksForEaters() const { return looksForEaters_; }
    // The actor near the corpse that would be sent to eat now (the most hurt of those that
    // qualify, the quickest of equals, the lower world id of equally quick); null when none
    // qualifies. Made anew from the world at each call.
    VLLogActor* chooseEater() const;

    // Seconds until the next update, by state: 0.5 dying, rising and raised; 0.1 lying; 0 gone.
    double update(const double& maxCPUTime, std::uint32_t flag) override;
    // The raiser going away (event 0) stops the raise.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // The pieces of the model take the fade of the body; restoring gives them 1.0.
    void updateFade();
    void restoreFade();

    static const char* perClassName() { return "VLLogCorpse"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    friend void perWrite(PerOstream& out, const VLLogCorpse& corpse);
    friend void perRead(PerIstream& in, VLLogCorpse& corpse);

    friend std::ostream& operator<<(std::ostream& out, const VLLogCorpse& corpse);

private:
    VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type, std::uint32_t worldId);

    // Seconds of the fall, 0 when the entity stands on the ground.
    double fall();
    void completeRaise();
    void lookForEater();
    bool isEdible() const;
    void startLookingForEaters();
    // Out of the world store, its world id given back, no longer raised.
    void leaveWorld();

    MexPoint3d position_;
    // Owned unless raised.
    VLPhysActor* pPhysicalActor_;
    float body_ = 1.0f;
    double lastUpdate_ = 0.0;
    double stateEnd_ = 0.0;
    VLLogCorpseState state_ = LYING;
    double riseEnd_ = 0.0;
    VLLogActor::ActorType actorType_;
    VLLogActor* pRaiser_ = nullptr;
    // The centre of the search for eaters, kept from when the corpse began to look.
    MexPoint2d eaterCentre_;
    bool looksForEaters_ = false;
    bool lyingBegun_ = false;
    // Registered with the store and holding its world id: false for a read that failed.
    bool inWorld_ = false;
};
