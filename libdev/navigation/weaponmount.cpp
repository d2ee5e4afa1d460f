/*
 * Works out where a weapon's muzzle is in the world, either as its holder stands now or as if the
 * holder had turned to face an aim point. Both start from the holder's current global transform
 * and the fixed muzzle offset. Each result lives in a member of the mount, so a returned reference
 * shows new values after the next call that recomputes it.
 */
#include "navigation/weaponmount.hpp"

#include "world/entity.hpp"

#include <ostream>

NavWeaponMount::NavWeaponMount(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                               float minRange, float range, double tanVerticalArc, double tanHorizontalArc)
    : pSpace_(&space), pHolder_(pHolder), muzzleOffset_(muzzleOffset), speed_(speed), minRange_(minRange),
      range_(range), tanVerticalArc_(tanVerticalArc), tanHorizontalArc_(tanHorizontalArc), arcsLimited_(1)
{
}

// The zero tangents here mean no limit, not a closed arc, so arcsLimited() has to be asked before
// they are used.
NavWeaponMount::NavWeaponMount(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                               float minRange, float range)
    : pSpace_(&space), pHolder_(pHolder), muzzleOffset_(muzzleOffset), speed_(speed), minRange_(minRange),
      range_(range), tanVerticalArc_(0.0), tanHorizontalArc_(0.0), arcsLimited_(0)
{
}

const MexTransform3d& NavWeaponMount::currentMuzzleTransform()
{
    pHolder_->globalTransform().transform(muzzleOffset_, currentMuzzle_);
    return currentMuzzle_;
}

const MexTransform3d& NavWeaponMount::turnedMuzzleTransform(const MexPoint3d& aimPoint)
{
    const MexTransform3d& holder = pHolder_->globalTransform();
    const MexVec3 toAim(holder.position(), aimPoint);
    MexVec3 up;
    holder.zBasis(up);
    MexVec3 side;
    MexVec3::crossProduct(toAim, up, side);
    // Aim direction and up axis are nearly parallel, which leaves no heading to turn to. The limit
    // is on a squared length: with a unit up axis, it is a point within 0.01 of that axis.
    if (side.dotProduct(side) <= 0.0001f)
        return currentMuzzleTransform();
    MexTransform3d turned;
    turned.setFromAxes(MexTransform3d::Z_ZX, up, toAim, holder.position());
    turned.transform(muzzleOffset_, turnedMuzzle_);
    return turnedMuzzle_;
}

std::ostream& operator<<(std::ostream& out, const NavWeaponMount& mount)
{
    out << "NavWeaponMount speed " << mount.speed() << " range " << mount.minRange() << " to " << mount.range();
    if (mount.arcsLimited())
        out << " arcs (tan) " << mount.tanVerticalArc() << " vertical " << mount.tanHorizontalArc() << " horizontal";
    return out << " fire delay " << mount.fireDelay();
}
