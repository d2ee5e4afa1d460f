#pragma once
// VLLogProjectileWeapon: the weapon kind that shoots. Each attack plays one of the wielder's
// attack animations and, at the animation entry's release delay, launches a projectile model from
// the weapon's link along the shot model of that entry: straight (VLLogLinearProjectileWeapon) or
// on an arc (VLLogArcedProjectileWeapon). The kinds differ only in the shot model they make.
//
// One shot model per animation entry, made at set-up and reused for every fire test, attack and
// launch. Its launch offset is where the link is at the entry's release, measured once per set-up
// by posing the model under a frozen world clock, relative to the aim entity.
//
// Clocks: the strike is a simulation event at simulation now plus the entry's delay; the attack
// animation and the posing read world time.
//
// Saved under the kinds' names: the VLLogWeapon part, then the body "VLLogProjectileWeaponImpl",
// which writes nothing: a read weapon is set up again (offsets, shot models) and refreshed (the
// impact effector of its race, and the friendly-fire guard of an arced weapon).

#include "game/logic/actors/impacteffector.hpp"
#include "game/logic/actors/weapon.hpp"

#include "containers/countedptr.hpp"
#include "game/data/race.hpp"
#include "navigation/firingsolution.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class MexTransform3d;
class NavApproachGoal;
class NavTarget;
class VLLogProjectile;
class VLLogProjectileWeaponImpl;
class VLPhysMissileTiming;

// One animation entry of the weapon: the entry, the wielder's animation of its name (null when the
// model lacks it) and the shot model made for it. Copies share the shot model.
class VLLogProjectileWeaponAnimationData
{
public:
    using ShotPtr = CtlCountedPtr<NavProjectileSolution>;

    VLLogProjectileWeaponAnimationData(const VLPhysMissileTiming* pEntry, W4dEntityAnimation* pAnimation,
                                       const ShotPtr& shot);

    const VLPhysMissileTiming& entry() const { return *pEntry_; }
    void setEntry(const VLPhysMissileTiming* pEntry) { pEntry_ = pEntry; }
    W4dEntityAnimation* animation() const { return pAnimation_; }
    NavProjectileSolution& shot() const { return *shot_; }
    const ShotPtr& shotPtr() const { return shot_; }
    const char* className() const { return "VLLogProjectileWeaponAnimationData"; }

private:
    const VLPhysMissileTiming* pEntry_;
    W4dEntityAnimation* pAnimation_;
    ShotPtr shot_;
};

std::ostream& operator<<(std::ostream& out, const VLLogProjectileWeaponAnimationData& data);

class VLLogProjectileWeapon : public VLLogWeapon
{
public:
    using PerBase = VLLogWeapon;
    using EffectorPtr = CtlCountedPtr<VLLogImpactEffector>;
    using ShotPtr = VLLogProjectileWeaponAnimationData::ShotPtr;

    // The kinds' constructors end with initialise.
    VLLogProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity,
                          const EffectorPtr& effector);
    explicit VLLogProjectileWeapon(PerConstructor);
    // The shot models, the ranged destination and the effector go; launched projectiles fly on.
    ~VLLogProjectileWeapon() override;

    // Type 3: the impact effector of a new casterless spell of the name the data give, for the
    // race. Every other type: one effector for the whole process, made on first use.
    static EffectorPtr impactEffectorFor(const VLPhysWeaponData& data, VLPhysRace race);

    void setFriendlyFireGuard(bool on);
    bool friendlyFireGuard() const;
    const EffectorPtr& impactEffector() const;

    // The fire test of every animation's shot model against the target's target shape: the
    // highest code (0 without entries). The base's solution argument is not used.
    NavAttackResult fireTest(VLLogActor& target, NavFiringSolution* pSolution, MexVec3* pAimPoint) override;
    // The same, with the world id of the actor blocking the line of fire when a shot model reports
    // one (0 otherwise). Either out argument may be null.
    NavAttackResult fireTestWithBlocker(VLLogActor& target, std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint);
    // Against a point of that radius; a blocked line of fire (6, 7 or 8) whose aim point lies
    // within the radius of the point counts as clear (9).
    NavAttackResult fireTestAtPoint(const MexPoint3d& point, float radius, std::uint32_t* pBlockingActorId,
                                    MexPoint3d* pAimPoint);
    // A line-of-fire test as if launched from the origin of another entity, at a point of radius
    // 0.1, with a fresh shot model of the first entry.
    NavAttackResult fireTestFrom(const MexPoint3d& position, W4dEntity* pLaunchEntity,
                                 std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint);
    // One projectile from a world position to a point of radius 0.5, with a fresh shot model of
    // the first entry. Nothing without entries.
    void launchFromTo(const MexPoint3d& target, const MexPoint3d& launch);
    // One projectile with the first entry's shot model to a point of radius 0.5; null without
    // entries or when the projectile got no body (it is deleted at once).
    VLLogProjectile* launchAt(const MexPoint3d& target);

    bool hasProjectileModel() const override;
    // The prototype of the weapon data's projectile model; null when the repository has none.
    W4dEntity* projectileModel() const override;

    std::size_t nAnimations() const;
    const VLLogProjectileWeaponAnimationData& animationData(std::size_t index) const;
    // Null while no attack has started; owned.
    NavApproachGoal* rangedDestination() const;
    // The launch link found at set-up; null when the entity has none of the link names.
    W4dEntity* launchLink() const;
    // The shot model of the last fire; null before any.
    NavProjectileSolution* currentShot() const;

    const char* className() const override { return "VLLogProjectileWeapon"; }
    void print(std::ostream& out) const override;
    // The impact effector of the weapon data and the wielder's race (types 1 to 3).
    void refresh() override;

    static const char* perClassName() { return "VLLogProjectileWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogProjectileWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogProjectileWeapon& weapon);

protected:
    void setUp() override;
    void startAttacking(VLLogActor* pTarget, FireTests& fireTests) override;
    void stopAttacking() override;
    // Plays the solution's animation and schedules the strike at its delay; an entry whose
    // animation the model lacks still strikes at its delay, and the delay is answered.
    double fire(NavFiringSolution* pSolution) override;
    // Launches a projectile along the current shot model.
    void strike() override;
    virtual void refreshAnimationEntries();
    // A new shot model for the entry on the holder (the aim entity, or the entity a test launches
    // from), its launch transform at the offset (relative to the holder) pitched up by the entry's
    // launch angle.
    virtual NavProjectileSolution* makeShot(const VLPhysWeaponData& data, const VLPhysMissileTiming& entry,
                                            const MexPoint3d& launchOffset, W4dEntity& holder) = 0;

    // The launch transform of a shot model of the entry.
    static MexTransform3d launchTransform(const VLPhysMissileTiming& entry, const MexPoint3d& launchOffset);
    // The half horizontal fire arc reaches 179 degrees: shot models fire in every direction.
    static bool isOmnidirectional(const VLPhysWeaponData& data);

private:
    void buildAnimationData();
    NavAttackResult fireTestAgainst(NavTarget& target, std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint);
    NavApproachGoal* makeRangedDestination(VLLogActor& target);
    VLLogProjectile* launch(NavProjectileSolution& shot);

    VLLogProjectileWeaponImpl* pProjectileImpl_;
};

// Straight shot models at the weapon data's speed.
class VLLogLinearProjectileWeapon : public VLLogProjectileWeapon
{
public:
    using PerBase = VLLogProjectileWeapon;

    VLLogLinearProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity,
                                const EffectorPtr& effector);
    explicit VLLogLinearProjectileWeapon(PerConstructor);

    const char* className() const override { return "VLLogLinearProjectileWeapon"; }
    void print(std::ostream& out) const override;

    static const char* perClassName() { return "VLLogLinearProjectileWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogLinearProjectileWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogLinearProjectileWeapon& weapon);

protected:
    NavProjectileSolution* makeShot(const VLPhysWeaponData& data, const VLPhysMissileTiming& entry,
                                    const MexPoint3d& launchOffset, W4dEntity& holder) override;
};

// Arced shot models: the first entry at the weapon data's speed, the others at the speed that
// keeps the first entry's horizontal speed for their launch angle.
class VLLogArcedProjectileWeapon : public VLLogProjectileWeapon
{
public:
    using PerBase = VLLogProjectileWeapon;

    VLLogArcedProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity,
                               const EffectorPtr& effector);
    explicit VLLogArcedProjectileWeapon(PerConstructor);

    const char* className() const override { return "VLLogArcedProjectileWeapon"; }
    void print(std::ostream& out) const override;
    // Also sets the friendly-fire guard again on a weapon of the wielder's own list, as the actor
    // does on the arced weapons it makes.
    void refresh() override;

    static const char* perClassName() { return "VLLogArcedProjectileWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogArcedProjectileWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogArcedProjectileWeapon& weapon);

protected:
    NavProjectileSolution* makeShot(const VLPhysWeaponData& data, const VLPhysMissileTiming& entry,
                                    const MexPoint3d& launchOffset, W4dEntity& holder) override;
};
