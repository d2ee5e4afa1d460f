#pragma once
// VLLogIImpactEffectorSpellProjectile: the impact effector of a projectile that carries a spell.
// Wherever the flight ends, the spell impacts at the projectile's position (the rest of the
// spell's location chain follows from there) and the projectile's model goes at once. It holds
// the spell through a counted pointer. Saved as a bare VLLogImpactEffector.

#include "game/logic/actors/impacteffector.hpp"
#include "game/logic/spells/ispellctdptr.hpp"

class VLLogIImpactEffectorSpellProjectile : public VLLogImpactEffector
{
public:
    explicit VLLogIImpactEffectorSpellProjectile(const VLLogISpellCtdPtr& spell) : spell_(spell) {}

    double flightEnded(VLLogProjectile* pProjectile, const MexTransform3d& transform) override;
    double hitGround(VLLogProjectile* pProjectile, const MexTransform3d& transform) override;
    double hitEntity(VLLogProjectile* pProjectile, const MexTransform3d& transform, W4dEntity* pEntity) override;

    const VLLogISpellCtdPtr& spell() const { return spell_; }

private:
    double impact(const MexTransform3d& transform);

    VLLogISpellCtdPtr spell_;
};
