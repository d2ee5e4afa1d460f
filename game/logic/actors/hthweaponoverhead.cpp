/*
 * Swings a floating weapon at a victim above or below it, picking the swing by height. Set-up
 * gathers the animations the model has and counts the "low" names, and that count splits the list
 * in two. An attack first records the victim in the base, since the later choice compares that
 * victim's aim point with the model's height. No approach goal is made here.
 */
#include "game/logic/actors/hthweaponoverhead.hpp"

#include "game/logic/actors/actor.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/weapondata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/transform3d.hpp"
#include "navigation/meleereach.hpp"
#include "navigation/target.hpp"
#include "world/entity.hpp"

namespace
{
// The choice among an overhead weapon's swings, for all of them; seeded through the recorder on
// first use.
MexBasicRandom& swingRandom()
{
    static MexBasicRandom random;
    return random;
}
} // namespace

VLLogHTHWeaponOverhead::VLLogHTHWeaponOverhead(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity)
    : VLLogHTHWeapon(pWielder, pWeapon, pEntity)
{
    // Comes before the reach is touched; the aim entity is given to the reach again at the start
    // of an attack.
    initialise();
    rangeArcShape()->setFacingEntity(aimEntity());
}

VLLogHTHWeaponOverhead::VLLogHTHWeaponOverhead(PerConstructor) : VLLogHTHWeapon(PerConstructor{})
{
}

void VLLogHTHWeaponOverhead::setUp()
{
    animations_.clear();
    lowAnimationCount_ = 0;
    W4dEntity* pEntity = entity();
    const VLPhysWeaponData& data = weaponData();
    for (std::size_t i = 0; i < data.nMissileTimings(); ++i)
    {
        const string& name = data.missileTiming(i).animationName();
        // The match is case-sensitive and looks at the name alone, before the model is searched
        // for the animation.
        if (std::string_view(name.c_str()).starts_with("low"))
            ++lowAnimationCount_;
        W4dEntityAnimation* pAnimation = nullptr;
        if (pEntity && findEntityPlan(*pEntity, std::string_view(name.c_str()), &pAnimation))
            animations_.push_back(pAnimation);
    }
}

void VLLogHTHWeaponOverhead::startAttacking(VLLogActor* pTarget, FireTests& fireTests)
{
    startStrikeOn(pTarget, fireTests);
    rangeArcShape()->setFacingEntity(aimEntity());
}

void VLLogHTHWeaponOverhead::stopAttacking()
{
    endStrike();
}

// Splits the list at the low count. With 2 low names and 3 animations found, a victim level with
// the model or above it gets [2, 3), a lower one [0, 2). Without an entity the model's height is
// taken as 0.
void VLLogHTHWeaponOverhead::animationRange(const VLLogActor& victim, std::size_t* pFirst, std::size_t* pLast) const
{
    const float height = entity() ? entity()->globalTransform().position().z() : 0.0f;
    const float aimHeight = victim.targetShape().aimPoint().z();
    const auto low = static_cast<std::size_t>(lowAnimationCount_);
    if (aimHeight >= height)
    {
        *pFirst = low;
        *pLast = animations_.size();
    }
    else
    {
        *pFirst = 0;
        *pLast = low;
    }
}

W4dEntityAnimation* VLLogHTHWeaponOverhead::chooseAnimation(std::size_t* pIndex)
{
    *pIndex = 0;
    const VLLogActor* pVictim = victim();
    if (!pVictim)
        return nullptr;
    std::size_t first = 0;
    std::size_t last = 0;
    animationRange(*pVictim, &first, &last);
    const double u = static_cast<double>(swingRandom().next()) / MexBasicRandom::range();
    // The difference is signed by hand because an unsigned subtraction would wrap when first
    // exceeds last. For [0, 2) and a draw at half the range, 0 + 2 × 0.5 gives index 1. For first
    // 3 and last 2, 3 - 0.5 = 2.5 gives index 2, which the bounds test below turns into null.
    const double span = last >= first ? static_cast<double>(last - first) : -static_cast<double>(first - last);
    *pIndex = static_cast<std::size_t>(static_cast<double>(first) + span * u);
    // A count of "low" names above the animations found leaves indices without an animation.
    return *pIndex < animations_.size() ? animations_[*pIndex] : nullptr;
}

void perWrite(PerOstream& out, const VLLogHTHWeaponOverhead& weapon)
{
    out << static_cast<const VLLogHTHWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogHTHWeaponOverhead& weapon)
{
    in >> static_cast<VLLogHTHWeapon&>(weapon);
}
