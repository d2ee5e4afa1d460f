#pragma once
// The body of an actor (actor.hpp): its physical actor, race process, type and squads, with the
// back pointer to the public actor.
//
// Saved under "VLLogActorImpl": the physical actor (a VLPhysActor pointer), the owner (a VLLogActor
// pointer), the process (a VLLogProcess pointer), the actor type (4 raw bytes), the squads (a
// "ctl_pvector" of VLLogSquad pointers) and the class name. The other members of the body take
// their places between these when they exist.

#include "game/logic/actors/actor.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"

class VLLogActorImpl
{
public:
    VLLogActorImpl(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, VLLogActor::ActorType type,
                   VLLogActor* pOwner);
    // Nothing set; the members are read.
    VLLogActorImpl() = default;
    // Deletes the physical actor.
    ~VLLogActorImpl();
    VLLogActorImpl(const VLLogActorImpl&) = delete;
    VLLogActorImpl& operator=(const VLLogActorImpl&) = delete;

    static const char* perClassName() { return "VLLogActorImpl"; }
    friend void perWrite(PerOstream& out, const VLLogActorImpl& body);
    friend void perRead(PerIstream& in, VLLogActorImpl& body);

    // Owned.
    VLPhysActor* pPhysicalActor_ = nullptr;
    VLLogProcess* pProcess_ = nullptr;
    VLLogActor::ActorType actorType_ = VLLogActor::ARTIFACT;
    VLLogActor* pOwner_ = nullptr;
    // Not owned; the squads keep it.
    ctl_pvector<VLLogSquad> squads_;
    string className_;
};
