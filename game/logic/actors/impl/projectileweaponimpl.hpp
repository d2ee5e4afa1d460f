/*
 * Holds what a projectile weapon works with between setting up and firing: the launch link, the
 * model, the ranged destination, the current shot, the animation data and the impact effector. The
 * persistence functions move no data, so none of this survives a save and the weapon has to set it
 * up again after a load.
 */
#pragma once
// The body of a projectile weapon (projectileweapon.hpp).

#include "game/logic/actors/projectileweapon.hpp"

#include "containers/countedptr.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"

class NavApproachGoal;
class NavProjectileSolution;
class VLLogImpactEffector;
class W4dEntity;

class VLLogProjectileWeaponImpl
{
public:
    VLLogProjectileWeaponImpl() = default;
    explicit VLLogProjectileWeaponImpl(const CtlCountedPtr<VLLogImpactEffector>& effector);
    // Deletes the ranged destination.
    ~VLLogProjectileWeaponImpl();
    // A copy would share the ranged destination, and both destructors would delete it.
    VLLogProjectileWeaponImpl(const VLLogProjectileWeaponImpl&) = delete;
    VLLogProjectileWeaponImpl& operator=(const VLLogProjectileWeaponImpl&) = delete;

    static const char* perClassName() { return "VLLogProjectileWeaponImpl"; }
    friend void perWrite(PerOstream&, const VLLogProjectileWeaponImpl&) {}
    friend void perRead(PerIstream&, VLLogProjectileWeaponImpl&) {}

    W4dEntity* pLaunchLink_ = nullptr;
    // The repository's prototype, held while the weapon is set up.
    CtlCountedPtr<W4dEntity> projectileModel_;
    // Owned.
    NavApproachGoal* pRangedDestination_ = nullptr;
    NavProjectileSolution* pCurrentShot_ = nullptr;
    ctl_vector<VLLogProjectileWeaponAnimationData> animationData_;
    CtlCountedPtr<VLLogImpactEffector> impactEffector_;
    bool friendlyFireGuard_ = false;
};

std::ostream& operator<<(std::ostream& out, const VLLogProjectileWeaponImpl& impl);
