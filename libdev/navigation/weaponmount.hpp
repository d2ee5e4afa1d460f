#pragma once
// NavWeaponMount: where a weapon sits on its holder and how it fires: the muzzle's offset from the
// holder, the projectile's horizontal speed, the ranges, the tangents of the half fire arcs and the
// delay before the projectile leaves.

#include "maths/transform3d.hpp"

#include <cstdint>
#include <iosfwd>

class NavManager;
class W4dEntity;

class NavWeaponMount
{
public:
    // With arcs.
    NavWeaponMount(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                   float minRange, float range, double tanVerticalArc, double tanHorizontalArc);
    // Without arcs.
    NavWeaponMount(NavManager& space, W4dEntity* pHolder, const MexTransform3d& muzzleOffset, float speed,
                   float minRange, float range);

    // The holder's world transform applied to the muzzle offset, recomputed on every call.
    const MexTransform3d& currentMuzzleTransform();
    // The same once the holder has turned about its own up axis to face the point; the current
    // one for a point straight above or below the holder.
    const MexTransform3d& turnedMuzzleTransform(const MexPoint3d& aimPoint);

    NavManager& space() const { return *pSpace_; }
    W4dEntity& holder() const { return *pHolder_; }
    const MexTransform3d& muzzleOffset() const { return muzzleOffset_; }
    float speed() const { return speed_; }
    float minRange() const { return minRange_; }
    float range() const { return range_; }
    double tanVerticalArc() const { return tanVerticalArc_; }
    double tanHorizontalArc() const { return tanHorizontalArc_; }
    double fireDelay() const { return fireDelay_; }
    void setFireDelay(double seconds) { fireDelay_ = seconds; }
    bool arcsLimited() const { return arcsLimited_ != 0; }

private:
    NavManager* pSpace_;
    W4dEntity* pHolder_;
    MexTransform3d muzzleOffset_;
    float speed_;
    float minRange_;
    float range_;
    double tanVerticalArc_;
    double tanHorizontalArc_;
    MexTransform3d currentMuzzle_;
    MexTransform3d turnedMuzzle_;
    double fireDelay_ = 0.0;
    std::int32_t arcsLimited_;
};

std::ostream& operator<<(std::ostream& out, const NavWeaponMount& mount);
