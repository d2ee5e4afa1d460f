#pragma once
// VLLogOverheadWeapon: a weapon model floating over an actor that fights for it on its own, a
// simulation actor of the wielder's race process on the model's entity. It looks for enemies of
// the wielder's race within its weapon's range, turns the model to face one, attacks whenever the
// weapon is ready, and turns back to face forward with its idle animation when it has nobody to
// fight. An attacking weapon is updated again when its weapon is ready; an idle, blocked or
// suspended one once a second (a suspended one when its suspension ends).
//
// The kinds only build the model and the weapon: 0 the sword (VLLogOverheadWeaponExcalibur, the
// "excalibur" model and weapon data, a hand-to-hand weapon), 1 the bow
// (VLLogOverheadWeaponScythianBow, "scythian_bow", an arced projectile weapon with the shared
// splash-damage effector). The model is an effect on the wielder's entity, owned by this actor.
//
// The model turns by a track plan about the vertical: rotation axis Z, zero axis X, 180 degrees a
// second, kept upright in the world. It aims at the target's aim point, or ten units ahead of the
// wielder while idle. Plans are not saved.
//
// Clocks: the suspension, the track plan and the idle animation read world time; the weapon's
// own clocks are its own.
//
// Saved under "VLLogOverheadWeapon" (abstract): the SimActor part, the suspension end (double),
// the wielder and the weapon (pointers); the kinds under their names with nothing more. A read
// weapon has no model, fire tests or plan until the wielder's restoreAfterLoad calls rebuild; no
// target survives a load.

#include "simulation/actor.hpp"

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"
#include "world/entityplan.hpp"
#include "world/tracktargetplan.hpp"

#include <cstdint>
#include <string_view>

class NavFiringSolution;
class VLLogActor;
class VLLogWeapon;
class W4dEntityAnimation;

// The upright tracking of an overhead weapon's model: the tracking result re-based so that the
// model's up axis stays the world's vertical, aiming at a point in the target's own frame.
class VLLogOverheadWeaponTrackPlan : public W4dTrackTargetPlan
{
public:
    VLLogOverheadWeaponTrackPlan(W4dEntity* pLink, W4dEntity* pTarget, const MexPoint3d& point);

    void transform(const double& time, MexTransform3d* pResult) const override;
    MexPoint3d targetPoint(const W4dEntity& entity) const override;
    // The point first, then the target (which reads the point).
    void aimAt(W4dEntity* pTarget, const MexPoint3d& point);
    const MexPoint3d& point() const { return point_; }

private:
    W4dEntity* pLink_;
    MexPoint3d point_;
};

class VLLogOverheadWeapon : public SimActor
{
public:
    using PerBase = SimActor;
    using TrackPlanPtr = W4dEntityPlan::MotionPlanPtr;

    // The codes of checkTarget.
    enum TargetCode : std::int32_t
    {
        CAN_FIRE = 0,
        MUST_TURN = 1,
        LOST = 2
    };

    // On the weapon's entity, in the wielder's process; the track plan and the idle animation
    // start at once.
    VLLogOverheadWeapon(VLLogActor* pWielder, VLLogWeapon* pWeapon);
    explicit VLLogOverheadWeapon(PerConstructor);
    // A wielder still known forgets it; the attack stops; the weapon goes.
    ~VLLogOverheadWeapon() override;

    // 0 the sword, 1 the bow.
    virtual std::int32_t kind() const = 0;
    virtual const char* className() const = 0;
    // After a load: the model again, given to this actor and to the weapon; the plan and the idle
    // animation again.
    virtual void rebuild() = 0;

    double update(const double& maxCPUTime, std::uint32_t) override;
    // The target going away idles the weapon; its change of race, a change of form or an upgrade
    // reverted stops the attack.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // Null once ended.
    VLLogActor* wielder() const { return pWielder_; }
    VLLogWeapon& weapon() const { return *pWeapon_; }
    // World time. A future time stops an attack (without the idle animation).
    void suspendUntil(double time);
    double suspendedUntil() const { return suspendedUntil_; }
    // Stops, clears the model's motion plans, is marked dead and forgets the wielder.
    void finish();
    // The same without the simulation manager's deletion: the wielder deletes it itself.
    void endWithWielder();

    std::int32_t checkTarget();
    // 0 when a candidate was engaged that can be fired at now, 1 otherwise.
    std::int32_t findTarget();
    void engage(VLLogActor* pTarget);
    void disengage(bool playIdle);
    bool isObservingTarget() const { return observingTarget_; }
    const VLLogOverheadWeaponTrackPlan* trackPlan() const { return pTrackPlan_; }
    W4dEntityAnimation* idleAnimation() const { return pIdleAnimation_; }

    static const char* perClassName() { return "VLLogOverheadWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOverheadWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogOverheadWeapon& weapon);

    // The model as an effect on the wielder, owned by the caller; none without a wielder entity.
    static W4dEntity* makeModel(VLLogActor& wielder, std::string_view modelName);

protected:
    // Rebuilt: the model given to this actor and the weapon, then the plan and the animation.
    void takeModel(W4dEntity* pModel);

private:
    void startTracking();
    void restartTrackPlan();
    void playIdle();
    bool isAttacking() const;

    // World time.
    double suspendedUntil_ = 0.0;
    VLLogActor* pWielder_ = nullptr;
    // Owned.
    VLLogWeapon* pWeapon_ = nullptr;
    ctl_pvector<NavFiringSolution> fireTests_;
    VLLogOverheadWeaponTrackPlan* pTrackPlan_ = nullptr;
    TrackPlanPtr trackPlan_;
    W4dEntityAnimation* pIdleAnimation_ = nullptr;
    std::int32_t fireTestIndex_ = 0;
    bool observingTarget_ = false;
};

class VLLogOverheadWeaponExcalibur : public VLLogOverheadWeapon
{
public:
    using PerBase = VLLogOverheadWeapon;

    explicit VLLogOverheadWeaponExcalibur(VLLogActor* pWielder);
    explicit VLLogOverheadWeaponExcalibur(PerConstructor) : VLLogOverheadWeapon(PerConstructor{}) {}

    std::int32_t kind() const override { return 0; }
    const char* className() const override { return "VLLogOverheadWeaponExcalibur"; }
    void rebuild() override;

    static const char* perClassName() { return "VLLogOverheadWeaponExcalibur"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOverheadWeaponExcalibur& weapon);
    friend void perRead(PerIstream& in, VLLogOverheadWeaponExcalibur& weapon);
};

class VLLogOverheadWeaponScythianBow : public VLLogOverheadWeapon
{
public:
    using PerBase = VLLogOverheadWeapon;

    explicit VLLogOverheadWeaponScythianBow(VLLogActor* pWielder);
    explicit VLLogOverheadWeaponScythianBow(PerConstructor) : VLLogOverheadWeapon(PerConstructor{}) {}

    std::int32_t kind() const override { return 1; }
    const char* className() const override { return "VLLogOverheadWeaponScythianBow"; }
    void rebuild() override;

    static const char* perClassName() { return "VLLogOverheadWeaponScythianBow"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogOverheadWeaponScythianBow& weapon);
    friend void perRead(PerIstream& in, VLLogOverheadWeaponScythianBow& weapon);
};

// The model and weapon data names of a kind ("excalibur", "scythian_bow"); empty for another.
std::string_view vlLogOverheadWeaponName(std::int32_t kind);
