#pragma once
// VLLogHTHWeaponCreature: the hand-to-hand weapon that a creature's or wizard's class names, on
// the wielder's own entity. Its attack animations are those of the weapon data's entries that the
// entity has, in the data's order; each attack plays one drawn at random (the only one when there
// is one). While it attacks, the reach gets the height band that the wielder's and the victim's
// motion modes call for, faces along the weapon's aim entity, and a mobile wielder is brought
// within range of the victim, facing it.
//
// Saved under "VLLogHTHWeaponCreature": the VLLogHTHWeapon part only; a read weapon has no
// animations (set up again after the load) and no approach.

#include "game/logic/actors/hthweapon.hpp"

#include <vector>

class NavApproachGoal;

class VLLogHTHWeaponCreature : public VLLogHTHWeapon
{
public:
    using PerBase = VLLogHTHWeapon;

    // On the wielder's entity; initialised.
    VLLogHTHWeaponCreature(VLLogActor* pWielder, VLPhysWeapon* pWeapon);
    explicit VLLogHTHWeaponCreature(PerConstructor);
    ~VLLogHTHWeaponCreature() override;

    const char* className() const override { return "VLLogHTHWeaponCreature"; }

    struct VerticalReach
    {
        bool applies = false;
        float height = 0.0f;
        float low = 0.0f;
        float high = 0.0f;
        bool wielderFlies = false;
    };
    // The height band of the reach against the victim: none when both stand on the ground.
    VerticalReach verticalReach(VLLogActor& victim) const;

    const std::vector<W4dEntityAnimation*>& animations() const { return animations_; }
    NavApproachGoal* approach() const { return pApproach_; }

    static const char* perClassName() { return "VLLogHTHWeaponCreature"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogHTHWeaponCreature& weapon);
    friend void perRead(PerIstream& in, VLLogHTHWeaponCreature& weapon);

protected:
    void setUp() override;
    void startAttacking(VLLogActor* pTarget, FireTests& fireTests) override;
    void stopAttacking() override;
    W4dEntityAnimation* chooseAnimation(std::size_t* pIndex) override;

private:
    void dropApproach();

    // Owned.
    NavApproachGoal* pApproach_ = nullptr;
    std::vector<W4dEntityAnimation*> animations_;
};
