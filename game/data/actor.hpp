#pragma once
// VLPhysActor: the physical side of a logic actor. It ties the actor to its scene-graph entity and
// to its class data, and changes the actor's look: race textures, the meshes of an upgraded
// class, a base model that completes a model, a blood spurt when it is hit. The mobile and
// immobile actors derive from it.

#include "game/data/race.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class MexTransform3d;
class PerIstream;
class PerOstream;
class VLPhysActorImpl;
class VLPhysObjectData;
class W4dEntity;

class VLPhysActor
{
public:
    // The entity is not owned: the logic deletes it.
    VLPhysActor(W4dEntity* pEntity, VLPhysRace race);
    explicit VLPhysActor(PerConstructor);
    virtual ~VLPhysActor() = 0;
    VLPhysActor(const VLPhysActor&) = delete;
    VLPhysActor& operator=(const VLPhysActor&) = delete;

    static const char* perClassName() { return "VLPhysActor"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }

    // Null when the entity's name is no class of the parameter data.
    virtual const VLPhysObjectData* objectData() const = 0;
    virtual bool isMobile() const { return false; }
    virtual void changeToUpgradeClass(std::uint32_t upgradeLevel);
    virtual void changeToClass(const string& className);
    virtual void switchToDamagedForm();
    // False for an actor that a damaged saved game left without its parts.
    virtual bool isComplete() const;

    W4dEntity& entity() const;
    const MexTransform3d& globalTransform() const;
    void setTransform(const MexTransform3d& globalTransform);

    // The class before the first upgrade while the actor is upgraded, else the current class.
    const VLPhysObjectData* initialObjectData() const;

    VLPhysRace race() const;
    // A race other than 0 applies its textures at the current upgrade level.
    void setRace(VLPhysRace race);
    std::uint32_t upgradeLevel() const;
    std::uint32_t upgradeIndex() const;
    // The race changer's substitution of the race at the level, on the entity and its links.
    void applyRaceTextures(VLPhysRace race, std::uint32_t level);

    // To the class's upgrade: the upgrade model's meshes go on the same-named links. Nothing for
    // a class without an upgrade.
    void upgrade();
    // Back to the class before the last upgrade; nothing when the actor is not upgraded.
    void downgrade();
    // Links without a visual take the base model's; the entity shares its animations when it
    // has none.
    void applyBaseModel();
    // After loading: the base model, the race textures and the stored number of upgrades again,
    // no more of them than the class's upgrade chain holds.
    void restoreLook();
    // The upgrades that can follow one another from the class: one for each step to the class an
    // upgrade moves to, up to a class without an upgrade, an unknown one or one met before (a
    // cycle counts once). 0 for no class.
    std::uint32_t upgradeChainLength(const VLPhysObjectData* pClass) const;
    // A new entity of the current class (after the damaged form, for an immobile actor) in the
    // old one's place, with its client data; the caller deletes the old entity it returns. Null,
    // and the entity stays, when the repository has no model of the class.
    W4dEntity* replaceEntity();
    // A blood spurt at the hit point (world coordinates), deleted when its animation ends.
    void spurtBlood(const MexPoint3d& hitPoint, int damage);

    // For the persistence of the derived classes.
    VLPhysActorImpl& actorImpl() const { return *pImpl_; }
    friend void perWrite(PerOstream& out, const VLPhysActor& actor);
    friend void perRead(PerIstream& in, VLPhysActor& actor);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysActor& actor);

protected:
    // The class that an upgrade from the class moves the actor to; null for none. Here the class
    // stays.
    virtual const VLPhysObjectData* upgradeClassOf(const VLPhysObjectData& objectData) const;

private:
    // The visuals of the model's links replace those of the entity's links of the same names.
    void replaceLinkVisuals(const string& modelName);

    VLPhysActorImpl* pImpl_;
};
