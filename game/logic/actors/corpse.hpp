#pragma once
// VLLogCorpse: what a dead actor leaves, a SimActor of the world's own process on the dead
// actor's entity, keeping its physical actor (owned) and its world id (the entity's client data).
// It lies where the entity stood, registered with the world objects store from its making to its
// deletion. This part holds its place in the world; its death, decay and raising belong to its
// update. Main thread only.

#include "game/logic/actors/actor.hpp"

#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>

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
    ~VLLogCorpse() override;
    VLLogCorpse(const VLLogCorpse&) = delete;
    VLLogCorpse& operator=(const VLLogCorpse&) = delete;

    VLLogActor::ActorType actorType() const { return actorType_; }
    // The physical actor's class data; null for a class the data lack.
    const VLPhysObjectData* classData() const;
    const MexPoint3d& position() const { return position_; }
    VLLogCorpseState state() const { return state_; }
    bool isLying() const { return state_ == LYING; }
    bool isRising() const { return state_ == RISING; }

    static const char* perClassName() { return "VLLogCorpse"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    friend std::ostream& operator<<(std::ostream& out, const VLLogCorpse& corpse);

private:
    VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type, std::uint32_t worldId);

    MexPoint3d position_;
    // Owned.
    VLPhysActor* pPhysicalActor_;
    VLLogCorpseState state_ = LYING;
    VLLogActor::ActorType actorType_;
};
