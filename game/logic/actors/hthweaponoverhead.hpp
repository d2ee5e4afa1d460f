#pragma once
// VLLogHTHWeaponOverhead: the hand-to-hand weapon of a model floating over its wielder (the
// overhead sword). Its attack animations are those of the weapon data's entries that the model
// has, in the data's order; the entries whose names begin with "low" (counted whether the model
// has them or not) come first. A victim whose aim point lies at or above the model swings from
// the others, a lower one from the "low" ones; the timing entry is the one at the drawn index.
// The reach faces along the model's aim entity.
//
// Saved under "VLLogHTHWeaponOverhead": the VLLogHTHWeapon part only; a read weapon has no
// animations and a count of 0 until it is set up again.

#include "game/logic/actors/hthweapon.hpp"

#include <cstdint>
#include <vector>

class VLLogHTHWeaponOverhead : public VLLogHTHWeapon
{
public:
    using PerBase = VLLogHTHWeapon;

    // On the model's entity; initialised.
    VLLogHTHWeaponOverhead(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity);
    explicit VLLogHTHWeaponOverhead(PerConstructor);

    const char* className() const override { return "VLLogHTHWeaponOverhead"; }

    const std::vector<W4dEntityAnimation*>& animations() const { return animations_; }
    std::int32_t lowAnimationCount() const { return lowAnimationCount_; }
    // The index range [first, last) the victim's height selects.
    void animationRange(const VLLogActor& victim, std::size_t* pFirst, std::size_t* pLast) const;

    static const char* perClassName() { return "VLLogHTHWeaponOverhead"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogHTHWeaponOverhead& weapon);
    friend void perRead(PerIstream& in, VLLogHTHWeaponOverhead& weapon);

protected:
    void setUp() override;
    void startAttacking(VLLogActor* pTarget, FireTests& fireTests) override;
    void stopAttacking() override;
    W4dEntityAnimation* chooseAnimation(std::size_t* pIndex) override;

private:
    std::int32_t lowAnimationCount_ = 0;
    std::vector<W4dEntityAnimation*> animations_;
};
