#pragma once
// VLLogProjectile: what a projectile weapon launches, a copy of its projectile model flown by
// navigation along a shot model's path. When the flight ends navigation calls one of three
// callbacks, handed on to the projectile's impact effector, and deletes the projectile.
//
// The flight passes through the actors its filter names: without the friendly-fire guard the
// shooter alone (an immobile shooter has no body to filter); with it every actor of the races
// friendly to the shooter's race but the one aimed at. A projectile the local player could not
// see (neither its shooter, nor the actor aimed at, nor any actor within 5.0 of the aim point)
// flies hidden.
//
// VLLogImpactEffectorWeaponProjectile: the effector of creatures', towers' and overhead bows'
// projectiles: a direct hit deals the weapon's damage to the actor hit, sets it on fire when the
// weapon burns and shows a blood spurt; a weapon with radial damage hurts instead every actor
// within its radius of the impact, measured horizontally, and shows the splash model. Damage is
// dealt only where the shooter's race is driven; fire and blood show everywhere.
//
// Clocks: the splash's "use", its scale plans and its deletion read world time.
//
// Projectiles are not saved. The effector is saved under "VLLogImpactEffectorWeaponProjectile"
// with its VLLogImpactEffector part only.

#include "game/logic/actors/impacteffector.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/race.hpp"
#include "navigation/projectileowner.hpp"
#include "world/observer.hpp"

#include "containers/countedptr.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavProjectileSolution;
class VLLogActor;
class VLPhysWeaponData;
class W4dEntity;
class W4dSubject;

class VLLogProjectile : public NavProjectileOwner, public VLPhysDataObserver, public W4dObserver
{
public:
    using EffectorPtr = CtlCountedPtr<VLLogImpactEffector>;

    // Flies at once from the shot model's current muzzle toward its target; watches the shooter.
    VLLogProjectile(const W4dEntity& model, NavProjectileSolution& shot, const EffectorPtr& effector,
                    const VLPhysWeaponData* pWeaponData, const string& weaponName, VLPhysRace race,
                    VLLogActor* pShooter, bool friendlyFireGuard);
    ~VLLogProjectile() override;

    // Handed to the impact effector.
    double landed(const MexTransform3d& final) override;
    double hitGround(const MexTransform3d& final) override;
    double hitObject(const MexTransform3d& final, W4dEntity* pMet) override;

    // The weapon's damage to the actor of the entity, when it is one the scenario knows; 0.0.
    double impactOnEntity(const MexTransform3d& transform, W4dEntity* pEntity);
    // Every actor within the radial damage of the impact, horizontally, hit directly; 0.0.
    double radialDamage(const MexTransform3d& transform);

    // Null when a reload of the data lost the weapon.
    bool hasWeaponData() const { return pWeaponData_ != nullptr; }
    const VLPhysWeaponData& weaponData() const { return *pWeaponData_; }
    VLPhysRace race() const { return race_; }
    // Null once the shooter is deleted.
    VLLogActor* shooter() const { return pShooter_; }
    const string& weaponName() const { return weaponName_; }

    void dataReloaded() override;
    // The shooter being deleted is forgotten.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    const char* className() const { return "VLLogProjectile"; }

private:
    void setCollisionFilter(NavProjectileSolution& shot, bool friendlyFireGuard);
    bool visibleToLocalRace(NavProjectileSolution& shot) const;

    string weaponName_;
    const VLPhysWeaponData* pWeaponData_;
    EffectorPtr impactEffector_;
    VLPhysRace race_;
    VLLogActor* pShooter_;
};

std::ostream& operator<<(std::ostream& out, const VLLogProjectile& projectile);

class VLLogImpactEffectorWeaponProjectile : public VLLogImpactEffector
{
public:
    using PerBase = VLLogImpactEffector;

    VLLogImpactEffectorWeaponProjectile() = default;
    explicit VLLogImpactEffectorWeaponProjectile(PerConstructor) : VLLogImpactEffector(PerConstructor{}) {}

    double flightEnded(VLLogProjectile* pProjectile, const MexTransform3d& transform) override;
    double hitGround(VLLogProjectile* pProjectile, const MexTransform3d& transform) override;
    double hitEntity(VLLogProjectile* pProjectile, const MexTransform3d& transform, W4dEntity* pEntity) override;
    const char* className() const override { return "VLLogImpactEffectorWeaponProjectile"; }

    static const char* perClassName() { return "VLLogImpactEffectorWeaponProjectile"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogImpactEffectorWeaponProjectile& effector);
    friend void perRead(PerIstream& in, VLLogImpactEffectorWeaponProjectile& effector);

private:
    // The splash where the projectile's entity is visible, then the radial damage.
    double splash(VLLogProjectile& projectile, const MexTransform3d& transform);
};

std::ostream& operator<<(std::ostream& out, const VLLogImpactEffectorWeaponProjectile& effector);

// The "splash_damage" model on the ground at the transform's position, at exactly that position:
// with a "use" animation it plays once, grows from 0.01 to 1.2 × radius over 0.1 s, shrinks back
// over the 0.1 s from 0.2 s before the end and is deleted at its end; otherwise it goes at once.
// Answers the entity while it lives on; null otherwise.
W4dEntity* showSplashDamageEffect(const MexTransform3d& transform, float radius);
