#pragma once
// VLLogHTHWeapon: the hand-to-hand kind of weapon. Each attack plays one of its attack animations
// on the weapon's entity and, at that animation's hit moment, resolves the blow against the
// victim: still within reach, the attack roll of the wielder against the defence roll of the
// victim, the damage that makes, and the life drain, the blood and the fire that go with it.
// The kinds choose the animation and add to the attack's set-up.
//
// The reach as navigation sees it (range, cosine of half the horizontal fire arc, an optional
// height band and facing entity) and the fire test built on it are made on first need: on the
// wielder's navigation body for a mobile wielder, else on its entity with the class's clearance
// as extra reach.
//
// Network: the damage is dealt only where the wielder's race is driven; the blood shows on every
// computer.
//
// Saved under "VLLogHTHWeapon" (abstract): the VLLogWeapon part, then the body
// "VLLogHTHWeaponImpl", which writes nothing: no victim, reach or fire test survives a load.

#include "game/logic/actors/weapon.hpp"

#include "containers/countedptr.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavMeleeReach;
class VLLogHTHWeaponImpl;

class VLLogHTHWeapon : public VLLogWeapon
{
public:
    using PerBase = VLLogWeapon;
    using Reach = CtlCountedPtr<NavMeleeReach>;

    VLLogHTHWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity);
    explicit VLLogHTHWeapon(PerConstructor);
    // Lets go of the victim; deletes the fire test.
    ~VLLogHTHWeapon() override;

    // When the victim is being deleted, it is forgotten.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    const char* className() const override { return "VLLogHTHWeapon"; }
    // The fire test against the victim's target shape, leaving the fire test's own target as it
    // was.
    NavAttackResult fireTest(VLLogActor& target, NavFiringSolution* pSolution, MexVec3* pAimPoint) override;
    void print(std::ostream& out) const override;
    // The reach takes the weapon data's range and arc again.
    virtual void refreshRangeAndArc();

    void ensureFireTest();
    const Reach& rangeArcShape();
    NavFiringSolution& fireTestObject();
    VLLogActor* victim() const;

    // The damage of a blow, before it is dealt: 1, or for a ratio of attack to defence (at most
    // 2.0) of at least 1.0, 1 + trunc((ratio - 1) × (weapon damage × multiplier - 1)); then times
    // the wielder's attack multiplier, truncated. A defence of 0 gives the cap for a positive
    // attack and 1 for none.
    static std::int32_t blowDamage(float attack, float defence, std::int32_t weaponDamage, float victimMultiplier,
                                   float attackMultiplier);

    static const char* perClassName() { return "VLLogHTHWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogHTHWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogHTHWeapon& weapon);

protected:
    // Plays the chosen animation and schedules the strike at its hit moment; an index outside the
    // animations found plays nothing, schedules nothing and answers 0.0.
    double fire(NavFiringSolution* pSolution) override;
    // The blow against the victim, when there is one.
    void strike() override;
    // The animation to play and the index of its timing entry; null when there is none.
    virtual W4dEntityAnimation* chooseAnimation(std::size_t* pIndex) = 0;

    // The fire test aims at the victim, which is watched, and joins the caller's list.
    void startStrikeOn(VLLogActor* pVictim, FireTests& fireTests);
    // The victim forgotten, the fire test's target cleared.
    void endStrike();
    void detachFromVictim();
    void strikeVictim(VLLogActor& victim);
    // The wielder drains life when its class does and the victim has a lifeforce; then the
    // victim takes the damage from the wielder.
    void dealDamage(VLLogActor& victim, std::int32_t damage);

    VLLogHTHWeaponImpl& hthImpl() const { return *pHthImpl_; }

private:
    VLLogHTHWeaponImpl* pHthImpl_;
};
