#pragma once
// VLLogActor: the abstract game actor, every creature, wizard and immobile actor. A SimActor of
// its race's process on the physical actor's entity; the subject's client data holds its world id
// (below 4,900), taken from the scenario when it is built and given back when it is deleted. The
// state lives in the owned body, VLLogActorImpl.
//
// Deleting an actor tells its observers first (event 0), so that the scenario and the squads
// forget it while it can still be asked its race and type. Main thread only.

#include "game/data/race.hpp"
#include "simulation/actor.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class MexTransform3d;
class VLLogActorImpl;
class VLLogProcess;
class VLLogSquad;
class VLPhysActor;
class VLPhysObjectData;

class VLLogActor : public SimActor
{
public:
    enum ActorType : std::int32_t
    {
        ARTIFACT = 0,
        WIZARD = 1,
        CREATURE = 2
    };

    // Both take the physical actor (owned from then on) and give it the start transform. The first
    // takes a new world id from the scenario (0 when its band is full); the second keeps the given
    // id and reserves it.
    VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type);
    VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type,
               std::uint32_t worldId);
    // An empty body, for reading.
    explicit VLLogActor(PerConstructor);
    // Tells the observers (event 0), leaves every squad, frees the world id and deletes the body
    // with the physical actor.
    ~VLLogActor() override;

    VLLogActor(const VLLogActor&) = delete;
    VLLogActor& operator=(const VLLogActor&) = delete;

    // The class data of the actor.
    virtual const VLPhysObjectData& physicalData() const = 0;

    // The race of the physical actor.
    VLPhysRace race() const;
    ActorType actorType() const;
    bool isMobile() const;
    bool isImmobile() const;
    bool isWizard() const;
    VLPhysActor& physicalActor() const;
    // The entity's name when the actor was built ("gooey_blob" for a gooey blob).
    const string& physicalClassName() const;
    VLLogProcess& process() const;
    VLLogActorImpl& impl() const { return *pImpl_; }

    // The squads the actor belongs to, kept by the squads themselves: they add and remove the
    // actor through these.
    void addToSquad(VLLogSquad* pSquad);
    // The first entry of the squad goes; nothing when the actor is not in it.
    void removeFromSquad(VLLogSquad* pSquad);
    // The last squad removes the actor until none is left.
    void leaveAllGroups();
    const ctl_pvector<VLLogSquad>& squads() const;

    static const char* perClassName() { return "VLLogActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    // The SimActor part, the body as a pointer to a "VLLogActorImpl", the world id and the master
    // wizard's world id (0 for none), 4 raw bytes each. Reading binds the actor to the physical
    // actor's entity again and reserves its world id.
    friend void perWrite(PerOstream& out, const VLLogActor& actor);
    friend void perRead(PerIstream& in, VLLogActor& actor);

    // "VLLogActor <address> start", the body's address, "VLLogActor <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogActor& actor);

private:
    void construct(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type);

    VLLogActorImpl* pImpl_;
};
