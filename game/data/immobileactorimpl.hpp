#pragma once
// The immobile actor's class and its topless entity; the class is looked up again by the
// entity's name after a reload of the parameter data.

#include "game/data/dataparser.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class VLPhysImmobileActor;
class VLPhysImmobileObjectData;
class W4dEntity;

class VLPhysImmobileActorImpl : public VLPhysDataObserver
{
public:
    explicit VLPhysImmobileActorImpl(VLPhysImmobileActor* pOwner);
    explicit VLPhysImmobileActorImpl(PerConstructor) {}
    ~VLPhysImmobileActorImpl() override;

    // The class by the entity's name, the reload observation, the topless entity, and the
    // mesh-instance flag of the actor's entity.
    void setUp();
    void dataReloaded() override;
    // A hidden copy of the class's topless model beside the actor's entity, when it has one.
    void makeToplessEntity();
    void deleteToplessEntity();

    static const char* perClassName() { return "VLPhysImmobileActorImpl"; }
    friend void perWrite(PerOstream& out, const VLPhysImmobileActorImpl& impl);
    friend void perRead(PerIstream& in, VLPhysImmobileActorImpl& impl);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysImmobileActorImpl& impl);

    VLPhysImmobileActor* pOwner = nullptr;
    // Not owned; null for a name that is no immobile class.
    const VLPhysImmobileObjectData* pClassData = nullptr;
    // Owned.
    W4dEntity* pToplessEntity = nullptr;
    int toplessMode = 0;
};
