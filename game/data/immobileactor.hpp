#pragma once
// VLPhysImmobileActor: the physical actor of a building or another immobile object, with its
// roofless ("topless") model and its damaged form.

#include "game/data/actor.hpp"

class VLPhysImmobileActorImpl;
class VLPhysImmobileObjectData;

class VLPhysImmobileActor : public VLPhysActor
{
public:
    using PerBase = VLPhysActor;
    // The class is the one named like the entity; a class with a topless model gets a hidden
    // topless entity beside the actor's.
    VLPhysImmobileActor(W4dEntity* pEntity, VLPhysRace race);
    explicit VLPhysImmobileActor(PerConstructor);
    ~VLPhysImmobileActor() override;

    static const char* perClassName() { return "VLPhysImmobileActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    const VLPhysObjectData* objectData() const override;
    // The class becomes its damaged form, with that form's topless entity.
    void switchToDamagedForm() override;
    bool isComplete() const override;

    const VLPhysImmobileObjectData* immobileObjectData() const;

    // 1 shows the topless entity in place of the actor's (nothing without one), 0 the actor's.
    void setToplessMode(int mode);
    int toplessMode() const;
    // Shows and hides the two entities again as the mode says.
    void refreshToplessMode();
    bool hasToplessEntity() const;
    W4dEntity& toplessEntity() const;

    VLPhysImmobileActorImpl& immobileImpl() const { return *pImmobileImpl_; }
    friend void perWrite(PerOstream& out, const VLPhysImmobileActor& actor);
    friend void perRead(PerIstream& in, VLPhysImmobileActor& actor);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysImmobileActor& actor);

private:
    VLPhysImmobileActorImpl* pImmobileImpl_;
};
