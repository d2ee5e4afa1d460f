#pragma once
// VLLogMobileActor: the actor that moves, every creature and every wizard. It owns, through its
// body VLLogMobileActorImpl, one navigation body (NavMobileActor) made from its entity, class data
// and race; the navigation body is driven remotely exactly when a network session is open and the
// race is not driven on this computer. The actor watches its navigation body (every callback does
// nothing) and the body watches the game data (a re-read applies the class data again).
//
// Clocks: the motion hold, the voice-message gap and the end of a fall read world time; the
// think delay set by suspending and the update scheduled "now" read simulation time.
//
// Saved under "VLLogMobileActor": the actor part, then the body (a pointer to
// "VLLogMobileActorImpl"). The navigation body is not saved: afterLoad builds it again.

#include "game/logic/actors/actor.hpp"

#include "game/data/classdata.hpp"
#include "maths/radians.hpp"
#include "navigation/mobileactorobserver.hpp"

#include <cstdint>
#include <iosfwd>

class MexTransform3d;
class NavMobileActor;
class VLLogHasteData;
class VLLogFoodObject;
class VLLogHandHeldObject;
class VLLogMobileActorImpl;
class VLLogProcess;
class VLLogTornadoActorPersistenceDetailsI;
class VLPhysMobileActor;

class VLLogPlaceOfPower;
class VLLogIRaceThreatEntry;
class VLLogIStrategicZone;

class VLLogMobileActor : public VLLogActor, public NavMobileActorObserver
{
public:
    using PerBase = VLLogActor;

    // The kinds of voice message.
    enum VMailKind : std::int32_t
    {
        SELECTION_V_MAIL = 0,
        TASK_V_MAIL = 1,
        ATTACK_V_MAIL = 2
    };

    // The first takes a new world id, the second keeps the given one. Both build the navigation
    // body, refresh its sight at once and add the actor to the navigation race handler.
    VLLogMobileActor(VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor, const MexTransform3d& transform,
                     ActorType actorType);
    VLLogMobileActor(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor,
                     const MexTransform3d& transform, ActorType actorType);
    explicit VLLogMobileActor(PerConstructor);
    ~VLLogMobileActor() override;

    // The virtual operations of the actor.
    const char* className() const override { return "VLLogMobileActor"; }
    void print(std::ostream& out) const override;
    double update(const double& maxCPUTime, std::uint32_t flag) override;
    bool isTargetable(std::int32_t kind) const override;
    const VLPhysMobileObjectData& physicalData() const override;
    // Stops the navigation body and holds it until world time now plus the seconds.
    void holdMotion(double seconds) override;
    // The navigation body takes position and heading from the entity again.
    void releaseMotion() override;
    bool isSeenByRace(VLPhysRace race) const override;
    // Seen now or within the general data's AI line-of-sight decay time.
    bool wasRecentlySeenByRace(VLPhysRace race) const override;
    bool lastSeenPositionForRace(VLPhysRace race, MexPoint3d* pPosition) const override;
    // Cancels the navigation body's destination, then the orders.
    void cancelOrders() override;
    bool lineQuery(const MexLine3d& segment, float& entry, float& exit) const override;
    void onUpgradeApplied() override;
    void onUpgradeReverted() override;
    // A shape on the navigation body.
    NavTarget* makeNavObstacle() const override;
    // Not moving and not turned to stone.
    bool isStandingStill() const override;
    // The destination of the last move order in the strategy queue; false when there is none.
    bool plannedDestination(MexPoint2d* pPoint) const;
    // The planned destination when there is one, else the entity's x and y.
    void position2d(MexPoint2d* pPoint) const override;

    // Ranges (mobileranges.cpp). The scanning range is the class's; the alert range 16.0 for an
    // actor of the local race, 24.0 for others, or the scanning range when larger. A target is in
    // range when its squared 2D distance from the centre is at most the range squared. The centre
    // is where the actor stands, except: unreserved, the planned destination when there is one;
    // reserved and busy, the reserving zone's centre, or where the actor reserved against stands
    // while it exists.
    float scanRange() const;
    float alertRange() const;
    bool isInScanRange(const VLLogActor& target) const;
    bool isInAlertRange(const VLLogActor& target) const;
    bool isInRangeOf(const VLLogActor& target, float range) const;
    // Fighting decisions (mobiledecisions.cpp). Not immune, not an invisible actor that avoids
    // combat, the post rule, within the scanning range and not picking up an object.
    bool canAttack(const VLLogActor& target) const override;
    // On a place of power out of weapon reach: a reach above 7.0, else the target's reach above
    // 7.0 and the actor faster, else nearer than 3. Otherwise not while moving onto a place of
    // power, nor for a computer-driven race holding a zone.
    bool shouldEngageFromPost(VLLogActor& target) const;
    bool mustHoldZone() const;
    // The current order is a move onto a place of power.
    bool isMovingOntoPlaceOfPower() const;
    // A creature before a wizard, a reach above 7.0 before one without, else the smaller
    // military value, an occupier's counted at 0.7 of it.
    bool isBetterOccupierThan(const VLLogActor& other) const;
    // A race driven here, of the player or using places of power, with a master wizard and free
    // to act: a computer race's actor unless picking up or just firing, a player's when idle or
    // when its planned move ends within the place's reach.
    bool considerOccupying(const VLLogPlaceOfPower& place) const;
    // A counterattack interrupting the orders (kind SOS response when marked); an idle actor
    // comes back facing the target afterwards.
    void counterattack(VLLogActor* pTarget, bool marked);
    void attack(VLLogActor* pTarget) override;
    void counterattackAsked(VLLogActor* pTarget);
    // On the way back from an answered call, a willing actor answers again; else the actor's.
    void reactTo(VLLogActor* pAttacker, bool* pHandled) override;
    // A follower joins its leader's attack, unless it already attacks one of the engaged targets.
    virtual bool canJoinAttack(VLLogActor& target, const ctl_pvector<VLLogActor>& engagedTargets) const;
    // Engages by itself (answeringCall false: computer-driven races too) or answers a call.
    virtual bool wantsToEngage(VLLogActor& target, bool answeringCall) const;
    // Not of the local race, or a comrade.
    bool helpsAllies() const;

    // Task forces and reservations (mobiletaskforces.cpp). A reservation holds while simulation
    // time is not past its end: 7.0 s for a zone, 15.0 s against a threatening actor. The id
    // reserved against stays after clearing and after a zone reservation; it counts only with
    // isReservedForThreatTask.
    static constexpr double zoneReservationTime = 7.0;
    static constexpr double threatReservationTime = 15.0;
    static constexpr float taskForceGatherRadius = 10.0f;
    bool isReserved() const;
    void reserveForZone(VLLogIStrategicZone* pZone, double seconds);
    void reserveAgainst(const VLLogActor& actor, double seconds);
    void clearReservation();
    bool isReservedForZoneTask() const;
    bool isReservedForThreatTask() const;
    // No time test in these two.
    bool isReservedForZone(const VLLogIStrategicZone* pZone) const;
    bool isReservedAgainst(const VLLogActor& actor) const;
    VLLogIStrategicZone* reservingZone() const;
    bool reservedAgainstActorExists() const;
    VLLogActor& reservedAgainstActor() const;
    // Enlists idle actors of the race, nearest in travel time first, until their military value
    // with the asker's covers the need; sends them on the task, or gathers them at the asker and
    // reserves them when they are spread out. True when the need is covered.
    bool raiseForceForZone(VLLogIStrategicZone* pZone);
    bool raiseForceAgainstThreat(const VLLogIRaceThreatEntry& entry, float neededStrength);
    bool isAvailableForZone(VLLogIStrategicZone* pZone) const;
    bool canAnswerThreat(const VLLogIRaceThreatEntry& entry) const;
    // A move order replacing the others; once issued, the zones the actor counted in before and
    // counts in now forget the race's enemy strength.
    bool orderMoveTo(const MexPoint3d& point);
    // The same move order without the zones' bookkeeping.
    bool orderMoveToPoint(const MexPoint3d& point);
    // Every zone the actor counts in adds its strength.
    void recordStrengthInZones() const;

    // A linked follow of the target replacing the orders, when the actor accepts it.
    bool orderFollow(VLLogActor* pTarget);
    // While invisible, the enchantment's effect entity and the overhead weapon's entity are shown
    // at once at the invisibility opacity.
    void onEnchantmentAdded(VLLogActorEnchantmentI* pEnchantment) override;
    void onOverheadWeaponCreated() override;
    // More than a quarter turn away, the orders are replaced by a turn on the spot to face it.
    void faceTarget(VLLogActor* pTarget) override;
    // Idle, or standing still or returning to its post (a move-and-turn of a non-zero kind).
    bool isIdle() const override;

    // Orders of its own (mobileorders.cpp), appended: a move-and-turn to its own position facing
    // one unit ahead (kind 3); one from its position facing the point (kind 2 after a
    // counterattack, else 1).
    void queueStandStill();
    void queueReturnTo(const MexPoint3d& point, bool afterCounterattack);
    // The class eats.
    bool canEat() const;
    // The local player's wizard always; another when the damage taken is at least the food's value
    // or the hit points are at most half the maximum (rounded down).
    bool wantsToEat(const VLLogFoodObject& food) const;
    // The class collects objects (a wizard only when it is not the local player's).
    bool isCollector() const;
    // A collector, idle.
    bool collectsObjectsNow() const;
    // Idle, handles objects, wanted by the object, free to act by itself and off places of power.
    bool canPickUp(const VLLogHandHeldObject& object) const;
    // Hurt, free to act by itself, not eating a corpse already and not on a place of power.
    bool canEatCorpse() const;

    // Queries.
    NavMobileActor& navActor() const;
    // False in a world without navigation.
    bool hasNavActor() const;
    bool isMoving() const;
    // Seconds the physical actor takes to turn by the angle; 0 below 0.0001 in magnitude.
    double turnDuration(MexRadians angle) const;
    bool isInvisible() const;

    // Activities that take the actor out of play for a while (turned to stone, swallowed): the
    // activity is set, thinking waits 9,999 s, the navigation body stops and the animations
    // halt; resuming clears the activity and lets the actor think and move at once.
    void suspendForActivity(VLLogActivityCode activity, bool noBroadcast);
    void resumeFromActivity(VLLogActivityCode activity, bool noBroadcast);

    // A sound manager exists, the last message is over 2.5 s of world time ago, and the actor
    // is alive, not stone, not the local player's wizard and active.
    bool canPlayVMail() const;
    // Plays the class's message of the kind once at the entity (nothing for another kind or a
    // missing sound); no message for the next 2.5 s in every case.
    void playVMail(std::int32_t kind);

    // Invisibility (mobileinvisibility.cpp). No change of visibility before the world time; a
    // later time than the present lock replaces it, an earlier one is ignored.
    void blockVisibilityChangesUntil(double worldTime);
    // Visible at once at full opacity and unlocked; only the actor's own entity is touched.
    void clearInvisibility();

    // Haste (mobilehaste.cpp). Takes the record and multiplies the class speed (and a flier's
    // flight speed and climb rate) by its factor.
    bool isHasted() const;
    void setHasteData(VLLogHasteData* pData);
    // Run by HASTE_UPDATE: without the haste enchantment the dust goes, the record goes and the
    // class speed comes back; otherwise a fading copy while moving, the dust shown while moving,
    // and the next HASTE_UPDATE after the record's period.
    void hasteUpdate();

    // Falling (mobilefall.cpp). Straight down to a free place on the terrain; the seconds the
    // fall takes, 0 when the actor is not above the ground or is frozen (it lands at once).
    double startFall();
    // Run by GROUND_IMPACT: where the race is driven here, damage of the tornado spell's share of
    // the maximum hit points (all of them for a stone actor); everywhere the impact model on the
    // ground and the entity put on it.
    void groundImpact();

    // The tornado ride (a copy of the record is kept).
    void setTornadoRide(const VLLogTornadoActorPersistenceDetailsI& ride);
    void clearTornadoRide();
    const VLLogTornadoActorPersistenceDetailsI* tornadoRide() const;
    bool isRiding() const;
    // After a load: the rest of the ride rebuilt from the record from where the actor is now
    // (spells/tornadoride.cpp); its events were saved with the game and stand.
    void resumeTornadoRide();

    VLLogMobileActorImpl& mobileImpl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogMobileActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogMobileActor& actor);
    friend void perRead(PerIstream& in, VLLogMobileActor& actor);

    // "VLLogMobileActor <address> start", the body's address, "VLLogMobileActor <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogMobileActor& actor);

private:
    void construct(VLPhysMobileActor* pPhysicalActor);
    // An ambler of a race with amble points is sent (appended) to a free spot by one of them,
    // drawn at random.
    void ambleIfAmbler();

    VLLogMobileActorImpl* pImpl_ = nullptr;
};
