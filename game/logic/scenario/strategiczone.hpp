#pragma once
// Strategic zones: named circles of the battlefield about which the races keep books, one record
// per race 0 to 8 (index = race). A zone is an actor of the world's process. Per race it is active
// or not and known or not; a race's figures are refreshed by a rescan of every actor of the world
// at most every 3.0 s of world time, when a query finds the zone active for the race, the scan due
// and the zone in the race's view (always for a computer race whose profile says so, else while
// one of the race's actors in the watch circle stands within its own sight radius of the centre).
// Believed enemy strength halves for every 60 s since the zone was last seen. A race without an
// AI profile reads the default profile's values.
//
// The zone's own update starts the watches and, while the world runs, lets each computer race
// for which the zone is active react when its time has come (strategiczonereactions.cpp): a race
// without recent intelligence of the zone has its wizard consider teleporting there; one with it
// pulls back, raises an attack force and steers clear when the zone is lost beyond hope, and
// otherwise reinforces the zone, occupies its place of power and adds a second man. Only actors
// of the race itself are ordered. The update asks again in 2.0 s.
//
// Clocks: the race records' next update times (0.5 to 2.0 s after a reaction) and the rescans
// read world time; the update itself runs on the actor schedule. Main thread only.

#include "game/logic/scenario/strategiczoneracedata.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/point2d.hpp"
#include "simulation/actor.hpp"

#include <cstdint>
#include <iosfwd>

class MexBasicRandom;
class VLLogActor;
class VLLogPlaceOfPower;
class VLPhysAIProfile;

class VLLogIStrategicZone : public SimActor
{
public:
    using PerBase = SimActor;

    static constexpr double rescanInterval = 3.0;
    static constexpr float margin = 7.0f;

    // The nine records; in the world's process.
    VLLogIStrategicZone(float minimumStrength, const string& name);
    explicit VLLogIStrategicZone(PerConstructor);
    ~VLLogIStrategicZone() override;

    // Starts the watches; unless the world is frozen, each computer race for which the zone is
    // active and whose time has come reacts; 2.0.
    double update(const double& maxCPUTime, std::uint32_t) override;

    virtual bool contains(const MexPoint2d& point) const = 0;
    virtual bool containsWithMargin(const MexPoint2d& point) const = 0;
    virtual void centre(MexPoint2d& out) const = 0;
    virtual float radius() const = 0;
    virtual void makeKnownTo(std::int32_t race);
    virtual void markSeen(std::int32_t race);

    const string& name() const { return name_; }
    float minimumStrength() const { return minimumStrength_; }
    VLLogIStrategicZoneRaceData& raceData(std::int32_t race) { return *races_[static_cast<std::size_t>(race)]; }
    const VLLogIStrategicZoneRaceData& raceData(std::int32_t race) const
    {
        return *races_[static_cast<std::size_t>(race)];
    }
    // The place of power whose zone this is, not owned; null for other zones.
    bool hasPlaceOfPower() const { return pPlaceOfPower_ != nullptr; }
    VLLogPlaceOfPower* placeOfPower() const { return pPlaceOfPower_; }
    void setPlaceOfPower(VLLogPlaceOfPower* pPlace) { pPlaceOfPower_ = pPlace; }

    bool isActiveFor(std::int32_t race) const { return raceData(race).active; }
    // A change replans the race's actors; inactive clears the race's figures.
    void setInactiveFor(std::int32_t race, bool inactive);
    bool isKnownTo(std::int32_t race) const { return raceData(race).known; }
    void setKnownTo(std::int32_t race);
    // Every actor of the race works its zone list out again.
    void replanRaceActors(std::int32_t race);

    void startWatches();
    bool watchesStarted() const { return watchesStarted_; }
    // The race's tracker, the watches started first.
    VLLogILocalActorsTracker& tracker(std::int32_t race);

    std::int32_t friendlyActorCount(std::int32_t race);
    std::int32_t friendlyInsideCount(std::int32_t race);
    float availableStrength(std::int32_t race);
    float availableImmediateStrength(std::int32_t race);
    float requiredStrength(std::int32_t race);
    float enemyStrength(std::int32_t race);
    float decayedEnemyStrength(std::int32_t race) const;
    float balanceWith(std::int32_t race, float extra);
    float immediateBalanceWith(std::int32_t race, float extra);
    float surplusWith(std::int32_t race, float extra);
    float attackForceNeeded(std::int32_t race);
    bool isEmptyFor(std::int32_t race);
    bool isOutmatched(std::int32_t race, float extra);
    bool isOutnumberedWith(std::int32_t race, float extra) { return balanceWith(race, extra) < 0.0f; }
    bool isImmediatelyOutnumberedWith(std::int32_t race, float extra)
    {
        return immediateBalanceWith(race, extra) < 0.0f;
    }
    bool isUnderStrengthWith(std::int32_t race, float extra) { return surplusWith(race, extra) < 0.0f; }
    bool isAcceptablyHeldWith(std::int32_t race, float extra);
    bool isInView(std::int32_t race) const;
    bool hasRecentIntelligence(std::int32_t race) const;
    bool isOnlyFriendly(const VLLogActor& actor);

    // Reactions of a computer race r (strategiczonereactions.cpp).
    // Bound on the attack force's repeats after a successful cast.
    static constexpr std::int32_t maxAttackForcePasses = 8;
    // The avoidance area of a race giving the zone up: its height and weight.
    static constexpr float avoidanceHeight = 20.0f;
    static constexpr float avoidanceWeight = 0.5f;
    // World time has reached the race record's next update time.
    bool isUpdateDue(std::int32_t race) const;
    void updateRace(std::int32_t race);
    // The race's mobile actors counting in the zone but farther than the margin lose their orders.
    void recall(std::int32_t race);
    void raiseAttackForce(std::int32_t race);
    void releaseReservations(std::int32_t race);
    void avoidZone(std::int32_t race);
    void stopAvoidingZone(std::int32_t race);
    void reinforce(std::int32_t race);
    void occupyIfEmpty(std::int32_t race);
    void sendOccupier(std::int32_t race);
    void considerSecondMan(std::int32_t race);
    void sendOne(std::int32_t race);
    // The race's wizard, when it has one, considers teleporting to a random point of the zone; the
    // next update time stays, so this comes again at every update until the race has intelligence.
    void scout(std::int32_t race);
    // A new zone scan stamp, and the race's zone alert stamped.
    void newScanRound(std::int32_t race);
    // A random point of the zone.
    virtual void randomPoint(MexPoint2d& out) const = 0;

    // Tests for the actors of a race: whether the zone needs the actor, may let it go, sees it as
    // the first of its race arriving, and whether it would do more good in the other zone.
    bool isActorNeeded(const VLLogActor& actor);
    bool canReleaseActor(const VLLogActor& actor) { return !isActorNeeded(actor); }
    bool isFirstArrival(const VLLogActor& actor);
    bool wouldHelp(std::int32_t race, const VLLogActor& actor, VLLogIStrategicZone& other);

    void rescanRace(std::int32_t race);
    void ensureCurrent(std::int32_t race);
    void forceRescan(std::int32_t race) { raceData(race).rescanTime = 0.0; }
    void resetRace(std::int32_t race);
    void addActorStrength(const VLLogActor& actor);
    // The race forgets the enemy strength it believes is here.
    void clearEnemyRecord(std::int32_t race) { raceData(race).believedEnemyStrength = 0.0f; }
    void clearCommitted(std::int32_t race) { raceData(race).estimatedEnemyStrength = 0.0f; }

    // The race's profile, the default one when it has none.
    static const VLPhysAIProfile& profileOf(std::int32_t race);
    // The zones' one random source, seeded when a zones block is read.
    static MexBasicRandom& random();
    static void seedRandom(int seed);

    static const char* perClassName() { return "VLLogIStrategicZone"; }
    friend void perWrite(PerOstream& out, const VLLogIStrategicZone& zone);
    // Nine records, record i of race i, and a place of power that names this zone back (or
    // none), or the read fails. The watches start again at the first update.
    friend void perRead(PerIstream& in, VLLogIStrategicZone& zone);

protected:
    MexPoint2d centrePoint() const;
    // At the item's end: a place of power that does not name this zone back fails the read.
    static void checkPlaceLink(PerIstream& in, void* pContext);

private:
    void clearFriendly(std::int32_t race);
    void countFriendly(const VLLogActor& actor, std::int32_t race);
    void countEnemy(const VLLogActor& actor, std::int32_t race);

    float minimumStrength_;
    ctl_pvector<VLLogIStrategicZoneRaceData> races_;
    bool watchesStarted_ = false;
    VLLogPlaceOfPower* pPlaceOfPower_ = nullptr;
    string name_;
};

class VLLogIRoundStrategicZone : public VLLogIStrategicZone
{
public:
    using PerBase = VLLogIStrategicZone;

    VLLogIRoundStrategicZone(const MexPoint2d& centre, float radius, float minimumStrength, const string& name);
    explicit VLLogIRoundStrategicZone(PerConstructor);

    // Within the radius, the border included.
    bool contains(const MexPoint2d& point) const override;
    // Within the radius plus 7.0, the border included.
    bool containsWithMargin(const MexPoint2d& point) const override;
    void centre(MexPoint2d& out) const override { out = centre_; }
    float radius() const override { return radius_; }
    // At a random angle and distance below the radius (denser toward the centre).
    void randomPoint(MexPoint2d& out) const override;

    static const char* perClassName() { return "VLLogIRoundStrategicZone"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIRoundStrategicZone& zone);
    friend void perRead(PerIstream& in, VLLogIRoundStrategicZone& zone);

private:
    MexPoint2d centre_;
    float radius_;
};

std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZone& zone);
