#pragma once
// VLPhysMobileActor: the physical actor of a creature or a wizard. Its class is found by name and
// changes with upgrades; it turns its entity on the spot.

#include "game/data/actor.hpp"
#include "maths/radians.hpp"

class VLPhysMobileActorImpl;
class VLPhysMobileObjectData;

class VLPhysMobileActor : public VLPhysActor
{
public:
    using PerBase = VLPhysActor;
    // The class is the one named like the entity.
    VLPhysMobileActor(W4dEntity* pEntity, VLPhysRace race);
    explicit VLPhysMobileActor(PerConstructor);
    ~VLPhysMobileActor() override;

    static const char* perClassName() { return "VLPhysMobileActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }

    const VLPhysObjectData* objectData() const override;
    bool isMobile() const override { return true; }
    void changeToUpgradeClass(std::uint32_t upgradeLevel) override;
    void changeToClass(const string& className) override;
    bool isComplete() const override;

    const VLPhysMobileObjectData* mobileObjectData() const;
    const string& className() const;
    const string& initialClassName() const;

    // Turns the entity about its z axis; the seconds the turn takes (0 for a negligible angle).
    double turn(MexRadians angle);
    virtual double doTurn(MexRadians angle);

    // After loading: the class data by the class name, and the reload observation.
    void refreshClassData();

    VLPhysMobileActorImpl& mobileImpl() const { return *pMobileImpl_; }
    friend void perWrite(PerOstream& out, const VLPhysMobileActor& actor);
    friend void perRead(PerIstream& in, VLPhysMobileActor& actor);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysMobileActor& actor);

protected:
    // The mobile class named by the class's upgrade.
    const VLPhysObjectData* upgradeClassOf(const VLPhysObjectData& objectData) const override;

private:
    VLPhysMobileActorImpl* pMobileImpl_;
};
