/*
 * Funnels the three ways a projectile's flight can end into one impact, which passes on only the
 * position; the projectile and the entity struck play no part.
 */
#include "game/logic/spells/spellimpacteffector.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include "maths/transform3d.hpp"

double VLLogIImpactEffectorSpellProjectile::flightEnded(VLLogProjectile*, const MexTransform3d& transform)
{
    return impact(transform);
}

double VLLogIImpactEffectorSpellProjectile::hitGround(VLLogProjectile*, const MexTransform3d& transform)
{
    return impact(transform);
}

double VLLogIImpactEffectorSpellProjectile::hitEntity(VLLogProjectile*, const MexTransform3d& transform, W4dEntity*)
{
    return impact(transform);
}

double VLLogIImpactEffectorSpellProjectile::impact(const MexTransform3d& transform)
{
    if (spell_.isSet())
        spell_->impactAt(transform.position());
    // Answered with or without a spell.
    return 0.0;
}
