#pragma once
// VLLogWeapon: what an actor attacks with, bound to the wielder, the weapon data, the entity that
// carries it and the link of that entity from which it strikes. It keeps what every kind shares:
// the current target, when it last attacked and how long until it is ready again, and the one
// strike event that turns an attack animation's hit moment into the blow or the launch. The kinds
// supply the fire test, the set-up, the attack itself and the strike.
//
// Clocks: the attack time, the reload and the readiness read world time; the strike event is a
// simulation event (simulation now plus the hit delay).
//
// Saved under "VLLogWeapon" (abstract): the W4dObserver part, then the body "VLLogWeaponImpl":
// the last attack time (double), the wielder and the weapon data (pointers). A read weapon has
// no entity, link, target, reload or strike: its owner gives it the entity again, and once the
// whole world is read it is initialised and refreshed.

#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "navigation/attackresult.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>

class MexVec3;
class NavFiringSolution;
class VLLogActor;
class VLLogIWeaponDelayedEvent;
class VLLogWeaponImpl;
class VLPhysWeapon;
class VLPhysWeaponData;
class W4dEntity;
class W4dEntityAnimation;

class VLLogWeapon : public W4dObserver
{
public:
    using PerBase = W4dObserver;
    // The fire tests that a kind hands to its caller for the current target; not owned.
    using FireTests = ctl_pvector<NavFiringSolution>;

    // Takes the weapon data; the link is looked up at once. The kind's constructor ends with
    // initialise.
    VLLogWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity);
    explicit VLLogWeapon(PerConstructor);
    // A pending strike is removed; the weapon data go with the body.
    ~VLLogWeapon() override;

    VLLogWeapon(const VLLogWeapon&) = delete;
    VLLogWeapon& operator=(const VLLogWeapon&) = delete;

    // The link looked up again, the weapon lines shown when the registry asks for them, then the
    // kind's set-up. Also run on every weapon once a saved world has been read.
    void initialise();

    const VLPhysWeapon& data() const;
    const VLPhysWeaponData& weaponData() const;
    VLLogActor& wielder() const;
    W4dEntity* entity() const;
    void setEntity(W4dEntity* pEntity);
    W4dEntity* link() const;
    bool hasLink() const;
    VLLogActor* target() const;
    bool hasTarget() const;
    // World time.
    double lastAttackTime() const;
    float rangeSquared() const;
    // The entity's "aim" link, else the entity.
    W4dEntity* aimEntity() const;
    // Seconds of world time until the weapon may attack again; 0.0 when ready.
    double timeUntilReady() const;

    // One attack: the animation (fire), the wielder held for it when the weapon is on its own
    // entity, the reload set to the longer of the attack time and the animation. Answers the
    // reload delay.
    double attack(NavFiringSolution* pSolution);
    // Stops any attack first; the kind puts the fire tests it answers for the target in the list.
    void setTarget(VLLogActor* pTarget, FireTests& fireTests);
    // Stops attacking and cancels a pending strike.
    void clearTarget();
    // At that simulation time: the pending strike moves there, else a new one is scheduled.
    void scheduleStrike(double time);
    // Removes a pending strike; the wielder's motion is released when the weapon is on its entity.
    void cancelStrike();
    bool hasPendingStrike() const;
    // The pending strike; null when none is.
    const VLLogIWeaponDelayedEvent* strikeEvent() const;
    // From the strike event: forgets it, then strikes.
    void onStrikeEvent();

    // A mobile actor whose motion mode is not 0 (on the ground).
    static bool isAirborne(const VLLogActor& actor);
    // Not a mobile actor in flight (motion mode 1).
    static bool isLow(const VLLogActor& actor);
    // By the usage mode: anytime; flying while airborne; standing while not.
    bool usableInCurrentMode() const;
    // Usable now, and the target within the vertical scope.
    bool canTarget(const VLLogActor& target) const;
    // The undead multiplier for an undead victim, times the multiplier of its special body type.
    float damageMultiplierAgainst(const VLLogActor& victim) const;
    // The same for any weapon data (a projectile's, once its weapon may be gone).
    static float damageMultiplier(const VLPhysWeaponData& data, const VLLogActor& victim);

    // Stays attached unless the event is 0.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    virtual const char* className() const { return "VLLogWeapon"; }
    // Whether the target can be hit now: ATTACK_CLEAR (9), ATTACK_NOT_AIMED (4, the wielder must
    // turn) or what fails (0 to 3). The aim point is set where the kind computes one.
    virtual NavAttackResult fireTest(VLLogActor& target, NavFiringSolution* pSolution, MexVec3* pAimPoint) = 0;
    // After initialise, on a weapon read from a saved world.
    virtual void refresh() {}
    // The prototype of the projectile the weapon launches: none but for the projectile kinds.
    virtual bool hasProjectileModel() const { return false; }
    virtual W4dEntity* projectileModel() const { return nullptr; }
    virtual void print(std::ostream& out) const;

    static const char* perClassName() { return "VLLogWeapon"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogWeapon& weapon);
    friend void perRead(PerIstream& in, VLLogWeapon& weapon);

protected:
    virtual void setUp() = 0;
    virtual void startAttacking(VLLogActor* pTarget, FireTests& fireTests) = 0;
    virtual void stopAttacking() = 0;
    // Starts one attack and answers its duration in seconds.
    virtual double fire(NavFiringSolution* pSolution) = 0;
    virtual void strike() {}
    // The target is gone: forgotten without stopping (the kind has let go of it already).
    void forgetTarget();

private:
    void findLink();
    void showWeaponLines();
    // The strike event goes without touching the wielder (used while it is deleted).
    void removeStrike();
    bool isOnWieldersEntity() const;

    VLLogWeaponImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const VLLogWeapon& weapon);
