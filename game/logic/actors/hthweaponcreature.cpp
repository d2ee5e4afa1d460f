/*
 * Gives a creature blows struck with its own body: attack animations looked up on its entity, one
 * drawn for an attack, and the geometry the blow needs. Starting an attack fits the reach with a
 * height band and a facing entity and, when the wielder has a navigation body, hands the fire test
 * an approach goal. That goal is owned here but used by the fire test, so it is unhooked there
 * before it is deleted. Stopping drops the goal first and then lets the base forget the victim.
 */
#include "game/logic/actors/hthweaponcreature.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/wieldermotion.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/weapondata.hpp"
#include "maths/basicrandom.hpp"
#include "navigation/approachactorgoal.hpp"
#include "navigation/approachpointgoal.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/meleereach.hpp"
#include "navigation/target.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <numbers>

namespace
{
// The choice among a creature weapon's attack animations, for all of them; seeded through the
// recorder on first use.
MexBasicRandom& animationRandom()
{
    static MexBasicRandom random;
    return random;
}

// The approach faces the victim within 2 degrees.
double facingCosine()
{
    // About 0.99939, worked out once on the first call.
    static const double cosine = std::cos(2.0 * std::numbers::pi / 180.0);
    return cosine;
}
} // namespace

VLLogHTHWeaponCreature::VLLogHTHWeaponCreature(VLLogActor* pWielder, VLPhysWeapon* pWeapon)
    : VLLogHTHWeapon(pWielder, pWeapon, pWielder->pEntity())
{
    // Left to this body because a virtual call made while the base constructor runs would not
    // reach this class's overrides.
    initialise();
}

VLLogHTHWeaponCreature::VLLogHTHWeaponCreature(PerConstructor) : VLLogHTHWeapon(PerConstructor{})
{
}

VLLogHTHWeaponCreature::~VLLogHTHWeaponCreature()
{
    // Has to happen in this body: dropping the goal goes through the fire test, which the base
    // destructor deletes afterwards.
    dropApproach();
}

void VLLogHTHWeaponCreature::setUp()
{
    // Makes a repeated set-up start afresh instead of doubling the list. Without an entity the
    // list stays empty, and chooseAnimation() then answers null.
    animations_.clear();
    W4dEntity* pEntity = entity();
    if (!pEntity)
        return;
    const VLPhysWeaponData& data = weaponData();
    for (std::size_t i = 0; i < data.nMissileTimings(); ++i)
    {
        W4dEntityAnimation* pAnimation = nullptr;
        if (findEntityPlan(*pEntity, std::string_view(data.missileTiming(i).animationName().c_str()), &pAnimation))
            animations_.push_back(pAnimation);
    }
}

W4dEntityAnimation* VLLogHTHWeaponCreature::chooseAnimation(std::size_t* pIndex)
{
    *pIndex = 0;
    if (animations_.empty())
        return nullptr;
    if (animations_.size() > 1)
    {
        // Scales the draw to an index and truncates: with 3 animations and a draw at half the
        // range, 3 × 0.5 = 1.5 gives index 1. A single animation takes no number from the shared
        // generator.
        const double u = static_cast<double>(animationRandom().next()) / MexBasicRandom::range();
        *pIndex = static_cast<std::size_t>(static_cast<double>(animations_.size()) * u);
    }
    return animations_[*pIndex];
}

// Turns the weapon's vertical range into a band by taking off the victim's extent. With a range of
// -1 to 3 and an extent of 0 to 2, low is -1 - 2 = -3 and high is 3 - 0 = 3. A flying wielder
// against a victim that does not fly then gets the height 0.9 × -3 + 0.1 × 3 = -2.4, near the low
// end.
VLLogHTHWeaponCreature::VerticalReach VLLogHTHWeaponCreature::verticalReach(VLLogActor& victim) const
{
    VerticalReach reach;
    const std::int32_t w = vlLogMotionModeForSaving(wielder());
    const std::int32_t v = vlLogMotionModeForSaving(victim);
    if (w == 0 && v == 0)
        return reach;
    reach.applies = true;
    float bottom = 0.0f;
    float top = 0.0f;
    victim.targetShape().verticalExtent(bottom, top);
    const VLPhysWeaponData& data = weaponData();
    reach.low = data.verticalRangeMinimum() - top;
    reach.high = data.verticalRangeMaximum() - bottom;
    if (w == 1)
    {
        reach.wielderFlies = true;
        if (v == 1)
        {
            // Two fliers meet at height 0, so the band is stretched to contain it: 1 to 5 becomes
            // 0 to 5.
            reach.height = 0.0f;
            if (reach.low > 0.0f)
                reach.low = 0.0f;
            else if (reach.high < 0.0f)
                reach.high = 0.0f;
        }
        else
            reach.height = 0.9f * reach.low + 0.1f * reach.high;
    }
    return reach;
}

void VLLogHTHWeaponCreature::startAttacking(VLLogActor* pTarget, FireTests& fireTests)
{
    startStrikeOn(pTarget, fireTests);
    const VerticalReach vertical = verticalReach(*pTarget);
    NavMeleeReach& reach = *rangeArcShape();
    if (vertical.applies)
        reach.setHeightBand(vertical.low, vertical.high);
    else
        reach.clearHeightBand();
    reach.setFacingEntity(aimEntity());

    NavMobileActor* pHolder = vlLogNavigationBodyOf(wielder());
    if (!pHolder)
        return;
    // A goal left from an earlier attack goes before pApproach_ is overwritten, or it would leak.
    dropApproach();
    const VLPhysWeaponData& data = weaponData();
    if (NavMobileActor* pVictimBody = vlLogNavigationBodyOf(*pTarget))
    {
        auto* pGoal = new NavApproachActorGoal(*pHolder, *pVictimBody, data.minRange(), data.range(), facingCosine());
        if (vertical.applies && vertical.wielderFlies)
            pGoal->setHeightBand(vertical.height, vertical.high, vertical.low);
        pApproach_ = pGoal;
    }
    else
        pApproach_ =
            new NavApproachPointGoal(*pHolder, pTarget->targetShape(), data.minRange(), data.range(), facingCosine());
    fireTestObject().approachGoal(pApproach_);
}

void VLLogHTHWeaponCreature::stopAttacking()
{
    dropApproach();
    endStrike();
}

void VLLogHTHWeaponCreature::dropApproach()
{
    // Returning early also keeps the destructor from making a fire test just to clear a goal that
    // was never set.
    if (!pApproach_)
        return;
    fireTestObject().clearApproachGoal();
    delete pApproach_;
    pApproach_ = nullptr;
}

void perWrite(PerOstream& out, const VLLogHTHWeaponCreature& weapon)
{
    out << static_cast<const VLLogHTHWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogHTHWeaponCreature& weapon)
{
    in >> static_cast<VLLogHTHWeapon&>(weapon);
}
