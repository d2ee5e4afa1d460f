#pragma once
// VLLogActor: the abstract game actor, every creature, wizard and immobile actor. A SimActor of
// its race's process on the physical actor's entity; the subject's client data holds its world id
// (below 4,900), taken from the scenario when it is built and given back when it is deleted. The
// state lives in the owned body, VLLogActorImpl.
//
// Deleting an actor tells its observers first (event 0), so that the scenario and the squads
// forget it while it can still be asked its race and type. Main thread only.
//
// Clocks: the update schedule, think delay, hold, immunity, damage and help times, the idle
// animations, the flinch's end and the army-death delay read simulation time; flinches, named
// animations and the dying animation with its deletion read world time.
//
// Saved under "VLLogActor": the SimActor part, the body (a pointer to "VLLogActorImpl"), the world
// id and the master wizard's world id (4 raw bytes each, 0 for no master). A read actor rejoins
// the world once the whole world has been read.

#include "game/data/race.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "simulation/actor.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexLine3d;
class MexPoint2d;
class MexPoint3d;
class MexTransform3d;
class NavTarget;
class SpellTacticTargeter;
class VLLogActorCallback;
class VLLogActorEnchantmentCollectionI;
class VLLogActorEnchantmentI;
class VLLogActorImpl;
class VLLogCorpse;
class VLLogCommandId;
class VLLogHandHeldObject;
class VLLogIRace;
class VLLogIStrategicZone;
class VLLogIStrategyQueue;
class VLLogInventory;
class VLLogOperation;
class VLLogOverheadWeapon;
class VLLogProcess;
class VLLogSquad;
class VLLogUseableInventoryObject;
class VLLogWeapon;
class VLLogWizard;
class VLPhysActor;
class VLPhysBurnData;
class VLPhysKey;
class VLPhysObjectData;
class NavTarget;

// What an actor is busy with outside its orders.
enum class VLLogActivityCode : std::int32_t
{
    NONE = 0,
    FLEEING = 1,
    ATTACKING = 2,
    TELEPORTING = 3,
    CARRIED = 4,
    CONVERSATION = 5,
    STONE = 6,
    FLINCHING = 7,
    SWALLOWED = 8
};

class VLLogActor : public SimActor
{
public:
    using PerBase = SimActor;

    enum ActorType : std::int32_t
    {
        ARTIFACT = 0,
        WIZARD = 1,
        CREATURE = 2
    };

    // The data codes of the actor's notifications (event 1).
    enum Notification : std::int32_t
    {
        HIT_POINTS_CHANGED = 0,
        DAMAGED = 2,
        HEAD_EFFECT_REPLACED = 3,
        RACE_CHANGED = 7,
        LEAVING_CORPSE = 8,
        WEAPONS_BUILT = 9,
        WEAPONS_DELETED = 10,
        // A change of form: the new body is complete (among others), it begins, it is made.
        FORM_CHANGED = 12,
        MORPH_STARTED = 14,
        MORPH_FINISHED = 15,
        BEFORE_UPGRADE_REVERTED = 17,
        AFTER_UPGRADE_REVERTED = 18
    };

    // The animation id of the stand and idle animations, and of the flinch.
    static constexpr std::uint32_t STAND_ANIMATION_ID = 6273471;
    static constexpr std::uint32_t FLINCH_ANIMATION_ID = 11823;

    // Both take the physical actor (owned from then on) and give it the start transform. The first
    // takes a new world id from the scenario (0 when its band is full); the second keeps the given
    // id and reserves it.
    VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type);
    VLLogActor(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type,
               std::uint32_t worldId);
    // An empty body, for reading.
    explicit VLLogActor(PerConstructor);
    // Tells the observers (event 0), leaves every squad, drops the aggression target, frees the
    // world id and deletes the body with the physical actor, the queue and the inventory.
    ~VLLogActor() override;

    VLLogActor(const VLLogActor&) = delete;
    VLLogActor& operator=(const VLLogActor&) = delete;

    // The virtual operations and their base behaviour.
    virtual const char* className() const { return "VLLogActor"; }
    void print(std::ostream& out) const override;
    // Seconds until the next call: 0.5 while idle or frozen, else what the orders answer.
    double update(const double& maxCPUTime, std::uint32_t flag) override;
    // Deletes the enchantments and clears the queue; the simulation manager calls it just before
    // it deletes a dead actor.
    virtual void releaseActivities();
    void beforeDelete() override { releaseActivities(); }
    // Whether the actor may be chosen as a target of the kind.
    virtual bool isTargetable(std::int32_t kind) const = 0;
    // The class data of the actor: here the physical actor's, since construction already asks
    // for it (the score counts the class's military value), before a derived class exists.
    virtual const VLPhysObjectData& physicalData() const;
    // True unless the target is immune now.
    virtual bool canAttack(const VLLogActor& target) const;
    virtual void holdMotion(double seconds) = 0;
    virtual void releaseMotion() = 0;
    virtual bool isSeenByRace(VLPhysRace race) const = 0;
    virtual bool wasRecentlySeenByRace(VLPhysRace race) const = 0;
    virtual bool lastSeenPositionForRace(VLPhysRace race, MexPoint3d* pPosition) const = 0;
    // Clears the queue and marks the zones stale.
    virtual void cancelOrders();
    // Only selectable actors have enchantments updated, are stripped of them when frozen and play
    // idle animations after thawing.
    virtual bool isSelectable() const { return true; }
    virtual void onEnchantmentAdded(VLLogActorEnchantmentI*) {}
    virtual void onOverheadWeaponCreated() {}
    // Whether the segment passes through the actor, and between which distances along it.
    virtual bool lineQuery(const MexLine3d& segment, float& entry, float& exit) const = 0;
    virtual void onDamaged(std::int32_t) {}
    virtual void faceTarget(VLLogActor*) {}
    // Attacks the attacker and locks the target when it wants to attack it (handled); else not
    // handled.
    virtual void reactTo(VLLogActor* pAttacker, bool* pHandled);
    // From experience at the two thresholds: an UPGRADE_ACTOR event when a level is reached (one
    // level at a time).
    virtual void gainExperience(std::int32_t points);
    // The class data changed by an upgrade, and back by its reversal.
    virtual void onUpgradeApplied() {}
    virtual void onUpgradeReverted() {}
    virtual bool isAvailable() const { return true; }
    // The queue is empty and the actor is not frozen.
    virtual bool isIdle() const;
    virtual void raceChanged(VLPhysRace) {}
    // A read actor rejoins the world.
    virtual void registerWithWorld() {}
    // A new aim shape for line-of-fire tests, owned by the caller.
    virtual NavTarget* makeNavObstacle() const = 0;
    virtual bool canBeSeenBy(const VLLogActor&) const { return true; }
    // The x and y of the entity's position.
    virtual void position2d(MexPoint2d* pPoint) const;
    virtual bool isStandingStill() const = 0;
    // Attacks the target: a new attack order interrupting the others (mode 2).
    virtual void attack(VLLogActor* pTarget);

    // Queries.
    VLPhysRace race() const;
    VLLogIRace& raceObject() const;
    ActorType actorType() const;
    bool isMobile() const;
    bool isImmobile() const;
    bool isWizard() const;
    VLPhysActor& physicalActor() const;
    // False once a corpse has taken the physical actor over.
    bool hasPhysicalActor() const;
    // The entity's name when the actor was built ("gooey_blob" for a gooey blob).
    const string& physicalClassName() const;
    VLLogProcess& process() const;
    VLLogActorImpl& impl() const { return *pImpl_; }
    VLLogIStrategyQueue& strategyQueue() const;
    VLLogInventory& inventory() const;
    // False only for an actor whose read failed before its inventory.
    bool hasInventory() const;
    VLLogSelection selectionState() const;
    // Refreshes the health bar too.
    void setSelectionState(VLLogSelection state);
    // 0 means undead.
    std::int32_t bodyType() const;
    void clearBodyType();
    bool belongsToLocalRace() const;
    bool raceIsAI() const;
    bool isLocalPlayerWizard() const;
    bool isAIWizard() const;
    // A session is open and this computer drives the actor's race.
    bool isNetworkDriver() const;
    // A selectable actor turned to stone has the body type "TURNED_TO_STONE", one under iron skin
    // "IRON_SKIN" (stone first); otherwise the class's own.
    bool hasSpecialBodyType() const;
    std::int32_t specialBodyType() const;
    std::int32_t experience() const;
    std::size_t weaponCount() const;
    bool hasWeapons() const;
    VLLogWeapon& weapon(std::size_t index) const;
    std::size_t spellTacticCount() const;
    SpellTacticTargeter& spellTactic(std::size_t index) const;
    bool hasInstanceName() const;
    const string& instanceName() const;
    void setInstanceName(const string& name);
    // The aim shape, made by makeNavObstacle on first use; kept until deleteTargetShape.
    NavTarget& targetShape() const;
    void deleteTargetShape();
    // Brings the next update forward to the time when that is earlier.
    void scheduleUpdateBy(double time);

    // Hit points.
    std::int32_t hitPoints() const;
    std::int32_t maxHitPoints() const;
    std::int32_t damageTaken() const;
    // 0.0 for a maximum of 0.
    float healthRatio() const;
    // At most the maximum; a wizard at full health clears the game data's record of who last
    // damaged it; notifies code 0; 0 hit points deselect the actor. Where the actor's race is
    // driven, a network session sends the hit points (type 6) unless noBroadcast.
    void setHitPoints(std::int32_t value, bool noBroadcast = false);
    // Hit points above the new maximum come down to it; nothing is notified.
    void setMaxHitPoints(std::int32_t value);
    void heal(std::int32_t amount);
    // The maximum times the fraction, truncated, at least 1 for a fraction above 0; nothing is
    // notified.
    void setHealthFraction(float fraction);
    bool isImmuneNow() const;
    void setImmuneUntil(double time);
    double immuneUntil() const;
    void preventCorpse();
    bool leavesCorpse() const;
    void setDeathProtection(bool on);
    bool isDeathProtected() const;
    bool wasAttacked() const;
    double lastDamageTime() const;
    bool damagedWithin(double seconds) const;
    // No bar while frozen or not selected; otherwise one showing the health.
    void updateHealthBar();
    bool hasHealthBar() const;

    // Damage, death and its scoring.
    // Damage from a race with no attacking actor (burning, spells, the army of a dead wizard).
    void takeDamage(std::int32_t damage, VLPhysRace race, bool noBroadcast);
    // Damage from an actor (weapons; the attacker is never null): the attacker's race deals it and
    // the attacker gains from it.
    void takeDamage(std::int32_t damage, VLLogActor* pAttacker, bool noBroadcast);
    // Nothing for a dead actor or one without hit points. Damage below 0 counts as 0, and an
    // immune actor takes 0, which still records the time and notifies codes 0 and 2. Death
    // protection and an indestructible class keep the last hit point. A surviving actor may
    // flinch and its attacker gains the damage as experience; a killed one is scored (the
    // attacker credited) and goes down the death path.
    void applyDamage(std::int32_t damage, VLPhysRace race, VLLogActor* pAttacker, bool noBroadcast);
    // The death path: 0 hit points; in a network session only the host goes on (the others wait
    // for its message), and not while the actor uses an object on itself; then the actor dies.
    void onHitPointsExhausted();
    // The plain death: a wizard's death model, the wizard marked dead in the game data, the dead
    // flag (deletion at the end of the cycle), the inventory dropped, the dying animation. A dead
    // actor dies once.
    void die();
    // Activity 7 for the "flinch" animation's length (1.0 s without it), the actor held meanwhile;
    // a FLINCH_FINISH event ends the activity.
    void flinch();
    // The army of a dead wizard: on the computer that drives the actor's race, a KILL_ACTOR event
    // after a delay drawn from the general data's window (centre minus spread included, plus
    // spread excluded).
    void scheduleArmyDeath();
    // The killer's experience: the kill bonus plus the victim's maximum hit points.
    virtual void creditKill(const VLLogActor& victim);
    // A wizard gains none. A class that can upgrade gains experience where its race is driven.
    virtual void addExperiencePoints(std::int32_t points);

    // Experience and upgrades (actorupgrades.cpp). The thresholds are the experience data's.
    // The class has an upgrade entry beyond its own.
    bool canUpgrade() const;
    bool isUpgraded() const;
    std::uint32_t upgradeIndex() const;
    // Run by UPGRADE_ACTOR: the first upgrade at T1; the second at T2 unless another actor of the
    // race and class holds it (then the experience stays at T2 - 1). Each counted in the score.
    void upgrade();
    // The next upgrade's class and model, new weapons, the same health fraction; type 49 where
    // the race is driven in a network game.
    void applyUpgrade();
    // Back one upgrade (code 17 before, 18 after): the previous class and model, new weapons, full
    // health, and the experience of the level now held (0, T1 or T2); nothing is sent.
    void revertUpgrade();
    // Nothing for the actor's own race. Unless from the network, a session sends the change (34
    // from the host, 33 from any other computer, which then waits for the host's 34). The actor
    // leaves its squads, joins the new race's process with its body and navigation body, tells
    // its observers (code 7), takes the race's wizard as master when there is one, and cancels
    // its orders to think again in 0.5 s.
    void changeRace(VLPhysRace race, bool fromNetwork);

    // Activities, think delay, holds and freezing.
    bool canStartActivity(VLLogActivityCode code) const;
    // Without any test; answers the code.
    VLLogActivityCode setActivity(VLLogActivityCode code);
    // To none only when it is the code; answers the activity before.
    VLLogActivityCode clearActivity(VLLogActivityCode code);
    VLLogActivityCode activity() const;
    bool hasActivity() const;
    void setNextThinkDelay(double seconds);
    bool isThinkDelayed() const;
    void holdFor(double seconds);
    void releaseHoldIfDue();
    bool isHeld() const;
    void setFrozen(bool frozen);
    bool isFrozen() const;
    void setConversationControl(bool on);
    bool hasConversationControl() const;
    // Orders. The actor owns the operation from the call. A dead actor deletes it; mode 0
    // replaces the orders and runs them at once, 1 appends, 2 interrupts and runs at once; any
    // other mode deletes it and changes nothing. Then the waypoints show when the actor is
    // selected, the next update comes forward to now and the zones are stale.
    void giveOrder(VLLogOperation* pOperation, std::int32_t mode);
    // Given when the actor accepts orders; otherwise deleted, and false.
    bool giveOrderIfAccepted(VLLogOperation* pOperation, std::int32_t mode);
    // Not dead, no order to follow to the end, no activity but flinching.
    bool acceptsOrders() const;
    void cancelOrderByCommandId(const VLLogCommandId& id);
    // The queue is empty and the actor is not held.
    bool hasNoOrders() const;
    void setOrdersChanged();
    // Shows the order waypoints of a selected actor of the local race, or of a wizard of an
    // allied or party race.
    void updateSelectionDisplay();
    // 0.0 while think-delayed, else the queue's answer.
    double updateOrders();
    bool userOrderGivenWithin(double seconds) const;
    // Accepts orders and is not think-delayed; one of the local race also had no user order for
    // 7 s, follows no order to the end, is not a wizard, and is idle when its class is a robot.
    bool isFreeToAutoAttack() const;
    void showOrderWaypoints();
    void hideOrderWaypoints();
    // A FORCE_ACTOR_UPDATE event after the seconds.
    void scheduleForcedUpdate(double seconds);

    // Relations.
    // The wizard the actor serves. The actor observes it unless it is the actor itself (a wizard
    // is its own master); its deletion leaves the actor without one and, where the actor's race is
    // driven, starts the army's death (scheduleArmyDeath).
    void setMasterWizard(VLLogWizard* pWizard);
    VLLogWizard* masterWizard() const;
    bool hasMasterWizard() const;
    // The master wizard's increaseMana; nothing without one.
    void giveManaToMasterWizard(float amount);
    Disposition dispositionTo(VLPhysRace race) const;
    Disposition dispositionFrom(VLPhysRace race) const;
    bool isHostileTo(VLPhysRace race) const;
    // Allies and the same race; party members are not friendly here.
    bool isFriendlyTo(VLPhysRace race) const;
    bool autoAttackCheckDue() const;
    void markAttackedNow();
    // The last markAttackedNow lies less than the seconds of simulation time back.
    bool underAttackWithin(double seconds) const;
    // Mirrored: the actor joins the target's threats.
    void setAggressionTarget(VLLogActor* pTarget);
    void clearAggressionTarget();
    bool hasAggressionTarget() const;
    VLLogActor* aggressionTarget() const;
    bool isAggressionTarget(const VLLogActor& actor) const;
    void markHitByAggressionTarget();
    bool hitByAggressionTargetWithin(double seconds) const;
    void lockTarget(double seconds);
    bool hasThreats() const;
    const ctl_pvector<VLLogActor>& threats() const;
    // The class's general military value times the health ratio.
    float militaryValue() const;
    static float militaryValueOf(const ctl_pvector<VLLogActor>& actors);
    // The threats are worth more than 1.3 times the actor.
    bool isOutmatched() const;
    bool isOutmatchedBy(const ctl_pvector<VLLogActor>& actors) const;
    // The strategic zones the actor counts in, computed again when stale.
    const ctl_pvector<VLLogIStrategicZone>& zones() const;
    void markZonesStale();
    bool zonesAreStale() const;
    std::size_t zoneCount() const;
    bool isInZone(const VLLogIStrategicZone* pZone) const;
    float militaryValuePerZone() const;
    // The actor's zone scan stamp is the zones manager's current one (a scan counts it once).
    bool zoneScanIsCurrent() const;
    void markZoneScanCurrent();
    void setOccupiesPlaceOfPower(bool on);
    bool occupiesPlaceOfPower() const;
    // The squads the actor belongs to, kept by the squads themselves: they add and remove the
    // actor through these.
    void addToSquad(VLLogSquad* pSquad);
    // The first entry of the squad goes; nothing when the actor is not in it.
    void removeFromSquad(VLLogSquad* pSquad);
    // The last squad removes the actor until none is left.
    void leaveAllGroups();
    const ctl_pvector<VLLogSquad>& squads() const;
    void addFollower(VLLogActor* pFollower);
    // The first entry goes; nothing when it is no follower.
    void removeFollower(VLLogActor* pFollower);
    bool hasFollower(const VLLogActor* pFollower) const;
    bool isWithinDistance(float distance, const MexPoint3d& point) const;
    bool isWithinDistance2d(float distance, float x, float y) const;

    // Fighting without orders (actorengage.cpp). Clocks: the scan, lock, retarget and help times
    // read simulation time.
    // The class attacks by itself, the actor has weapons and its race is driven here.
    bool canAutoAttack() const;
    bool mayRespondToAttack() const;
    // The first enemy within the alert radius (the class's sight radius) that the race sees, a
    // gooey blob never, handed to reactToEnemy.
    void scanForEnemies();
    // Engages a hostile enemy when there is no aggression target, or instead of it once the
    // target lock has run out and the target has not hurt the actor within 3.5 s.
    void reactToEnemy(VLLogActor* pEnemy);
    // reactTo; unhandled, an idle actor turns to face the enemy.
    void engage(VLLogActor* pEnemy);
    bool wantsToAttack(VLLogActor& target) const;
    // Attacks, then keeps the target for 4.0 s.
    void attackAndLockTarget(VLLogActor* pTarget);
    bool mayRetarget() const;
    // A target with actor callbacks only for a reach above 2.0.
    bool canReachProtectedTarget(const VLLogActor& target) const;
    // The seen threats within the alert radius; for an AI wizard also the wizards of the races it
    // is hostile to that stand there.
    ctl_pvector<VLLogActor> threatsThatCount() const;
    // A call for help when the threats that count outmatch the actor, at most once in 4.0 s.
    void respondToThreats();
    // Friends within 18 (local race) or 30, then followers, then for an AI race the master wizard
    // within that radius, counterattack each threat that is not yet outmatched.
    void callForHelp(const ctl_pvector<VLLogActor>& threats);
    // The scan's radius.
    float alertRadius() const;
    // The line-of-sight fade of the actor's entity for whether the race sees it now, kept in the
    // two visibility cache members; the seconds left of the fade.
    float visibilityFor(VLPhysRace race);
    // The same fade for the local race's sight gained (false) or lost (true); an entity hidden
    // since it registered out of sight shows again for its fade-in.
    double updateVisibility(bool hidden);

    // Actor callbacks (immobile behaviours): the first shows the pacifism effect, the last taken
    // off removes it. Not owned.
    void addActorCallback(VLLogActorCallback* pCallback);
    void removeActorCallback(VLLogActorCallback* pCallback);
    bool hasActorCallbacks() const;

    // Skills, saving throws, enchanters.
    // The attack skill times the attack multiplier, truncated.
    std::int32_t attackSkill() const;
    std::int32_t defenceSkill() const;
    void setAttackMultiplier(float factor);
    float attackMultiplier() const;
    bool savingThrowStillValid(VLPhysKey kind);
    void rememberSavingThrow(VLPhysKey kind, double seconds);
    // Only another race than the actor's own is kept.
    void setLastEnchanterRace(VLPhysRace race);
    VLPhysRace lastEnchanterRace() const;
    bool hasEnchantment(VLLogEnchantmentCode code) const;
    bool hasActiveEnchantments() const;
    // Enchantments (enchantmentcollection.hpp): the collection is made by the first one laid and
    // deleted by releaseActivities. Takes ownership; onEnchantmentAdded first, then the collection's
    // add. noBroadcast is true for a change received from the network or an internal replacement.
    void addEnchantment(VLLogActorEnchantmentI* pEnchantment, bool noBroadcast);
    // The first of the code; nothing without one.
    void removeEnchantment(VLLogEnchantmentCode code, bool noBroadcast);
    // Every one, each removal broadcast.
    void removeAllEnchantments();
    // Run by UPDATE_ENCHANTMENTS: the expired ones go, unannounced.
    void updateEnchantments();
    // Null before the first enchantment.
    VLLogActorEnchantmentCollectionI* enchantments() const;

    // Weapons and melee rolls.
    // A weapon for each weapon entry of the class whose data the tables hold, by its type (close
    // combat here); then the largest range and notification code 9.
    void buildWeapons();
    // From the last to the first; then code 10.
    void deleteWeapons();
    // A targeter for each special ability of the class, in entry order (kinds 0 to 2; an entry
    // whose tactic is missing makes none), its first check from the current simulation time.
    void buildSpellTactics();
    // From the last to the first.
    void deleteSpellTactics();
    // Some weapon can target the actor and its fire test gives 4 to 9.
    bool canAttackWithAnyWeapon(VLLogActor& target) const;
    // Some weapon, the overhead weapon's last, attacked less than the seconds of world time ago.
    bool firedWithin(double seconds) const;
    // 0.0 without weapons, else the largest range of their data.
    float maxWeaponRange() const;
    // The single overhead weapon (overheadweapon.hpp): kind 0 the sword, 1 the bow; another kind
    // makes none, and so does a model that lacks its weapon's link (a recoverable error). An
    // existing one is finished first; onOverheadWeaponCreated follows.
    void createOverheadWeapon(std::int32_t kind);
    // Finished (the simulation manager deletes it) and forgotten; nothing without one.
    void deleteOverheadWeapon();
    // The overhead weapon is going: forgotten without finishing it.
    void forgetOverheadWeapon();
    bool hasOverheadWeapon() const;
    // -1 without one.
    std::int32_t overheadWeaponKind() const;
    // Null without one.
    VLLogOverheadWeapon* overheadWeapon() const;
    // Uniform in [0, attack skill) (the multiplier included); one generator for all actors.
    float rollAttack() const;
    // Uniform in [0, defence skill), halved unless the actor is attacking the attacker; a second
    // generator for all actors.
    float rollDefence(const VLLogActor& attacker) const;
    // Handed to the burn data.
    void igniteFromWeapon(const VLPhysBurnData& data, const MexPoint3d& position, VLPhysRace race);
    // Handed to the burn data's ignition (a spreading fire, the set-on-fire message).
    void setBurning(double duration, std::string_view flameModel, std::int32_t modifier, double percentage,
                    const MexPoint3d& position, std::int32_t race);
    bool isBurning() const;

    // Animations.
    bool hasStandAnimation() const;
    bool standingAnimPlaying() const;
    std::size_t nIdleAnimations() const;
    // While idle and standing still: "Stand" with idle variations.
    void playIdleAnimation();
    void haltAnimation();
    void forgetAnimationState();
    void playStandAnimation();
    // Loops the animation.
    void playNamedAnimation(const string& name, std::uint32_t id, std::uint32_t priority);
    // Plays it once; its duration, 0.0 when not played.
    double playNamedAnimationOnce(const string& name, std::uint32_t id, std::uint32_t priority);
    void stopNamedAnimation();
    void stopTimedNamedAnimation();
    bool namedAnimationPlaying() const;
    std::uint32_t namedAnimationId() const;
    std::uint32_t namedAnimationPriority() const;

    // Models attached to the entity. The placement: on top (mode 0: the class height, else the
    // top of the bounding volume), at the base (1) or half way up (2), raised by zShift + 0.01;
    // unless flat, turned to face the current camera.
    MexTransform3d effectPlacement(std::int32_t mode, float zShift, bool flat) const;
    // The model made at the entity, attached with the placement; its animation, when it has it,
    // played with id 1 from simulation time now, the repetitions when counted (the lifetime then
    // their length), else 9999 times. Ownership 2 hands the model to the caller; 0 and 1 queue its
    // deletion after the lifetime and answer null.
    W4dEntity* attachEffectEntity(std::string_view modelName, std::string_view animationName, double lifetime,
                                  const MexTransform3d& placement, std::uint32_t repetitions, bool counted,
                                  std::int32_t ownership);
    W4dEntity* attachEffect(std::string_view modelName, std::string_view animationName, std::int32_t mode,
                            float zShift, std::uint32_t repetitions, bool flat, bool callerOwns);
    // The simple head effect: the model on top, its animation played once, until the
    // REMOVE_SIMPLE_HEAD_EFFECT event after its length; a new one replaces it (dropping the old
    // one and disarming its removal).
    void showHeadEffect(std::string_view modelName, std::string_view animationName, float zShift, bool flat);
    void removeSimpleHeadEffect();
    // Tells the observers (HEAD_EFFECT_REPLACED), then removes it.
    void dropSimpleHeadEffect();
    bool hasSimpleHeadEffect() const;
    // The model's "use" animation over the actor (food eaten).
    void showUseEffect(std::string_view modelName);
    // A "collect_item_ping" playing "collect_item" once on top.
    void createHeadPing();
    // A ping, the object's model for 0.8 s, and a second ping 0.1 s before that ends.
    void showPickUpEffect(const VLLogHandHeldObject& object);
    // The model on top, turned to the camera, deleted after the seconds (simulation time).
    void showTimedEffect(std::string_view modelName, double seconds);
    // Shows the pick-up (unless the object is a quiet one), hands the object over, and counts it
    // once in the race's score unless it scores nothing.
    void pickUpObject(VLLogHandHeldObject& object, bool fromNetwork);
    // With usable objects held and not the local player's wizard: the automatic-use check in
    // 1.02 s (simulation time).
    void requestAutoUseObjectCheck();
    // Where the race is driven here: the first held usable object not in transfer nor used up is
    // used on the actor when it can and wants to be, else given to the master wizard (a creature),
    // else by a computer wizard of a party member in a single-player game to the player's wizard.
    void autoUseObjectCheck();
    // Used on the actor itself; an actor left without hit points then dies.
    void useObject(VLLogUseableInventoryObject& object);
    // The "magic_resistance" flash on top; a dead actor's moves to the level's domain. It goes at
    // the end of its animation (world time). Answers the flash, null when none was made.
    W4dEntity* playMagicResistanceEffect();
    // Copies of the flame model at the intensity's percentage of the entity's "burn" points,
    // likelier near the position, for the duration, shrinking over the flame time; nothing for a
    // model the repository lacks. The driver of the actor's race copies them to the other players.
    void showFlames(double duration, double flameTime, std::string_view flameModel, double intensity,
                    const MexPoint3d& position);

    // Called once the whole world has been read: the actor rejoins the world.
    void restoreAfterLoad();
    // Leaving through a portal: inert (immune and not thinking for 1,000,000 s of simulation
    // time) and hidden; a selectable actor's enchantments end as at a death. Answers 1.0 s.
    double deactivateForPortal();
    // A building whose class names a damaged form becomes that form: its class, a new entity of
    // that model (kept when the repository has none), its obstacles again and full hit points.
    void becomeDamagedForm();
    // The entity, with the world id, and the physical actor go to a new corpse; the actor takes
    // an empty entity in the same place and keeps its id.
    void leaveCorpse();
    bool hasCorpse() const;
    VLLogCorpse& corpse() const;
    // The corpse going away (event 0) is forgotten.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    static const char* perClassName() { return "VLLogActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogActor& actor);
    // A world id of 0, 4,900 or more, or one in use, fails the read.
    friend void perRead(PerIstream& in, VLLogActor& actor);

    // "VLLogActor <address> start", the body's address, "VLLogActor <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogActor& actor);

private:
    // Deleted at once: the actor itself is going.
    void destroyOverheadWeapon();
    // The deleted actor's corpse starts its death.
    void letCorpseDie();
    // The score of a death for the scoring race: the gross unless noGross, then a loss of the own
    // race when it scores (never for a gooey blob), else a kill for it and a loss of the own race.
    void scoreDeath(VLPhysRace scoringRace, std::int32_t gross, bool noGross);
    // The "Dying" animation once from the world time now, the entity deleted at its end.
    void playDyingAnimation();
    // The "wizard_death" model on the ground at the actor, tilted to it and raised by 0.1, played
    // once from the world time now and deleted at its end.
    void showWizardDeath();
    // Help from an AI race's master wizard within the radius: when it summons for the threat's
    // military value, the creature its race tracks counterattacks.
    void askMasterWizardToHelp(VLLogActor* pThreat, const MexPoint3d& here, float radius);
    void construct(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const MexTransform3d& start, ActorType type);
    void initialise();

    VLLogActorImpl* pImpl_;
};
