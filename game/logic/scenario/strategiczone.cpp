/*
 * Keeps a zone's strength figures for each of nine races and answers from them how well a race
 * holds the zone. The periodic update starts the watches once and then sends each active computer
 * race whose time has come to react or to scout. Most strength queries first pass through
 * ensureCurrent, which recounts the world's actors into the race's record when the figures are old
 * and the zone is in view; the balances and requirements are then combined from that record. The
 * round zone supplies the geometry, and the read functions check a saved zone before it is used.
 */
#include "game/logic/scenario/strategiczone.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/strategiczonesmanager.hpp"

#include "game/data/aiprofile.hpp"
#include "game/data/objectdata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "persistence/pvector.hpp"
#include "persistence/string.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
// Also the number of records a saved zone must hold, so changing it makes existing saves
// unreadable.
constexpr std::int32_t nRaces = 9;
// A zone's update asks again after this many seconds.
constexpr double zoneUpdateInterval = 2.0;

// Drops the height, so all zone tests are made on the flat ground plan.
MexPoint2d groundOf(const VLLogActor& actor)
{
    MexPoint3d at;
    actor.position(&at);
    return MexPoint2d(at.x(), at.y());
}

// Left squared to save the root; callers must compare it with a squared radius.
float squaredDistance(const MexPoint2d& a, const MexPoint2d& b)
{
    const float dx = a.x() - b.x();
    const float dy = a.y() - b.y();
    return dx * dx + dy * dy;
}
} // namespace

// The scenario must exist first, because the base is built on its neutral process. Records are
// pushed in race order, which raceData relies on when it uses the race as an index.
VLLogIStrategicZone::VLLogIStrategicZone(float minimumStrength, const string& name)
    : SimActor(&VLLogScenarioImpl::instance().neutralProcess()), minimumStrength_(minimumStrength), name_(name)
{
    races_.reserve(nRaces);
    for (std::int32_t race = 0; race < nRaces; ++race)
        races_.push_back(new VLLogIStrategicZoneRaceData(race));
}

// For loading only: there are no records yet, so raceData must not be called until perRead has
// filled them.
VLLogIStrategicZone::VLLogIStrategicZone(PerConstructor) : SimActor(PerConstructor{}), minimumStrength_(0.0f)
{
}

// The zone owns its records. One left null by a failed read does no harm, since deleting null does
// nothing.
VLLogIStrategicZone::~VLLogIStrategicZone()
{
    for (VLLogIStrategicZoneRaceData* pData : races_)
        delete pData;
}

// Starts from seed 0, so until seedRandom is called each run draws the same sequence.
MexBasicRandom& VLLogIStrategicZone::random()
{
    static MexBasicRandom source(0);
    return source;
}

void VLLogIStrategicZone::seedRandom(int seed)
{
    random() = MexBasicRandom(seed);
}

// Returns a reference that callers may use without a null test: the defaults are static and stand
// in both for missing races and for a race without a profile.
const VLPhysAIProfile& VLLogIStrategicZone::profileOf(std::int32_t race)
{
    static const VLPhysAIProfile defaults;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasRaces())
        return defaults;
    const VLPhysAIProfile* pProfile = scenario.race(race).aiProfile();
    return pProfile ? *pProfile : defaults;
}

MexPoint2d VLLogIStrategicZone::centrePoint() const
{
    MexPoint2d at;
    centre(at);
    return at;
}

double VLLogIStrategicZone::update(const double&, std::uint32_t)
{
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    // Done before the frozen test, so that a frozen world has its watches too.
    if (!watchesStarted_)
        startWatches();
    if (scenario.isFrozen())
        return zoneUpdateInterval;
    for (const std::int32_t race : scenario.aiRaces())
    {
        if (!isActiveFor(race) || !isUpdateDue(race))
            continue;
        // Recent intelligence decides between acting and looking. A race without it does nothing
        // here unless its profile wants zones scouted.
        if (hasRecentIntelligence(race))
            updateRace(race);
        else if (profileOf(race).willScoutZones())
            scout(race);
    }
    return zoneUpdateInterval;
}

void VLLogIStrategicZone::startWatches()
{
    const MexPoint2d at = centrePoint();
    for (VLLogIStrategicZoneRaceData* pData : races_)
        pData->startWatch(at, random());
    // Set last, after every race has its watch; tracker and update both rely on it to avoid a
    // second start.
    watchesStarted_ = true;
}

// Queries can come before the first update, or after a load that cleared the flag, so the watches
// are started here on demand.
VLLogILocalActorsTracker& VLLogIStrategicZone::tracker(std::int32_t race)
{
    if (!watchesStarted_)
        startWatches();
    return *raceData(race).tracker();
}

// Does nothing for a race that knows the zone already, which spares its actors a replan;
// setKnownTo replans in any case.
void VLLogIStrategicZone::makeKnownTo(std::int32_t race)
{
    if (!isKnownTo(race))
        setKnownTo(race);
}

void VLLogIStrategicZone::setKnownTo(std::int32_t race)
{
    raceData(race).known = true;
    replanRaceActors(race);
}

// This time feeds both the decay of the believed enemy strength and the test for recent
// intelligence.
void VLLogIStrategicZone::markSeen(std::int32_t race)
{
    raceData(race).enemySeenTime = worldTimeNow();
}

void VLLogIStrategicZone::setInactiveFor(std::int32_t race, bool inactive)
{
    VLLogIStrategicZoneRaceData& data = raceData(race);
    // Must be worked out before active is overwritten. The two flags have opposite senses, so
    // equal values mean a change: active true with inactive true turns the zone off.
    const bool changed = data.active == inactive;
    data.active = !inactive;
    if (changed)
        replanRaceActors(race);
    // Runs even when nothing changed, so repeating the call for an inactive zone clears its
    // figures again.
    if (inactive)
        resetRace(race);
}

// Only marks the actors; their zone lists are not worked out here.
void VLLogIStrategicZone::replanRaceActors(std::int32_t race)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasRaces())
        return;
    for (VLLogActor* pActor : scenario.race(race).allActors())
        pActor->markZonesStale();
}

// The strength added by addActorStrength, the time last seen and the rescan time all stay.
void VLLogIStrategicZone::resetRace(std::int32_t race)
{
    clearFriendly(race);
    raceData(race).believedEnemyStrength = 0.0f;
}

// Needed before every recount, because countFriendly only adds; without it each rescan would pile
// onto the last.
void VLLogIStrategicZone::clearFriendly(std::int32_t race)
{
    VLLogIStrategicZoneRaceData& data = raceData(race);
    data.friendlyPotentialStrength = 0.0f;
    data.friendlyImmediateStrength = 0.0f;
    data.friendlyCount = 0;
    data.friendlyInsideCount = 0;
}

void VLLogIStrategicZone::ensureCurrent(std::int32_t race)
{
    // Out of view the old figures stand, however old they are. The view test comes last because it
    // may walk all the watched actors. forceRescan sets the time to 0, which makes the scan due as
    // soon as world time is above 0.
    if (isActiveFor(race) && worldTimeNow() > raceData(race).rescanTime && isInView(race))
        rescanRace(race);
}

void VLLogIStrategicZone::rescanRace(std::int32_t race)
{
    VLLogIStrategicZoneRaceData& data = raceData(race);
    clearFriendly(race);
    // Taken once, so clearing the enemy figure and counting enemies follow the same answer. Out of
    // view the old belief is kept for decayedEnemyStrength to fade.
    const bool inView = isInView(race);
    if (inView)
        data.believedEnemyStrength = 0.0f;
    const auto asRace = static_cast<VLPhysRace>(race);
    // Actors neither friendly nor hostile are counted nowhere.
    for (const VLLogActor* pActor : VLLogScenarioImpl::instance().allActors())
        if (pActor->isFriendlyTo(asRace))
            countFriendly(*pActor, race);
        else if (inView && pActor->isHostileTo(asRace))
            countEnemy(*pActor, race);
    // A scan at 12.0 makes the next one due once world time has passed 15.0.
    data.rescanTime = worldTimeNow() + rescanInterval;
}

// Three steps inward: in a round zone of radius 20, an actor assigned to it but 30 away adds to
// the count and the potential strength, one at 25 also to the immediate strength (20 + 7 = 27),
// and one at 15 also to the inside count.
void VLLogIStrategicZone::countFriendly(const VLLogActor& actor, std::int32_t race)
{
    if (!actor.isInZone(this))
        return;
    VLLogIStrategicZoneRaceData& data = raceData(race);
    const float share = actor.militaryValuePerZone();
    ++data.friendlyCount;
    data.friendlyPotentialStrength += share;
    const MexPoint2d at = groundOf(actor);
    if (containsWithMargin(at))
    {
        data.friendlyImmediateStrength += share;
        if (contains(at))
            ++data.friendlyInsideCount;
    }
}

void VLLogIStrategicZone::countEnemy(const VLLogActor& actor, std::int32_t race)
{
    const MexPoint2d at = groundOf(actor);
    if (!actor.isInZone(this) || !containsWithMargin(at))
        return;
    const auto asRace = static_cast<VLPhysRace>(race);
    const auto* pMobile = actor.isMobile() ? dynamic_cast<const VLLogMobileActor*>(&actor) : nullptr;
    // An invisible enemy counts only if this race has seen it recently, so the figure reflects
    // what the race can know.
    if (pMobile && pMobile->isInvisible() && !actor.wasRecentlySeenByRace(asRace))
        return;
    const std::int32_t zones = VLLogScenarioImpl::instance().strategicZonesManager().countKnownZonesAt(at, race);
    // Shares an enemy among the known zones that cover its spot, so that overlapping zones do not
    // each count it in full: a value of 60 in 3 zones adds 20 here. Zero zones count as one to
    // avoid dividing by zero.
    raceData(race).believedEnemyStrength += actor.militaryValue() / static_cast<float>(zones == 0 ? 1 : zones);
}

// Sight is measured to the centre, not the border, and must be strictly greater than the distance:
// a sight radius of 30 sees a centre 29 away but not one exactly 30 away.
bool VLLogIStrategicZone::isInView(std::int32_t race) const
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (scenario.hasRaces())
    {
        const VLLogRaceType type = scenario.race(race).type();
        if ((type == VLLogRaceType::AI || type == VLLogRaceType::AI_REMOTE) && profileOf(race).alwaysHasZoneLos())
            return true;
    }
    const MexPoint2d at = centrePoint();
    for (const VLLogActor* pActor : raceData(race).watchedActors())
    {
        const float sight = pActor->physicalData().sightRadius();
        if (squaredDistance(groundOf(*pActor), at) < sight * sight)
            return true;
    }
    return false;
}

// With a requirement of 60, a zone last seen at 100 still counts as recent at 160 but not at 161.
bool VLLogIStrategicZone::hasRecentIntelligence(std::int32_t race) const
{
    return isInView(race) ||
           worldTimeNow() - raceData(race).enemySeenTime <= profileOf(race).zoneIntelligenceRecencyRequirement();
}

std::int32_t VLLogIStrategicZone::friendlyActorCount(std::int32_t race)
{
    ensureCurrent(race);
    return raceData(race).friendlyCount;
}

std::int32_t VLLogIStrategicZone::friendlyInsideCount(std::int32_t race)
{
    ensureCurrent(race);
    return raceData(race).friendlyInsideCount;
}

// Despite its name, estimatedEnemyStrength is filled by addActorStrength with the values of the
// race's own actors. A potential of 50 with 20 so added leaves 30. The enemy is not yet taken off
// here.
float VLLogIStrategicZone::availableStrength(std::int32_t race)
{
    ensureCurrent(race);
    const VLLogIStrategicZoneRaceData& data = raceData(race);
    return data.friendlyPotentialStrength - data.estimatedEnemyStrength;
}

// Takes the same amount off the smaller, nearby figure, so the result can be negative while
// availableStrength is still positive.
float VLLogIStrategicZone::availableImmediateStrength(std::int32_t race)
{
    ensureCurrent(race);
    const VLLogIStrategicZoneRaceData& data = raceData(race);
    return data.friendlyImmediateStrength - data.estimatedEnemyStrength;
}

// A belief of 40 not refreshed for 120 s gives 40 * 2^-2 = 10. The stored figure is not changed,
// so calling this repeatedly does not speed the decay.
float VLLogIStrategicZone::decayedEnemyStrength(std::int32_t race) const
{
    const VLLogIStrategicZoneRaceData& data = raceData(race);
    const double since = worldTimeNow() - data.enemySeenTime;
    return static_cast<float>(static_cast<double>(data.believedEnemyStrength) * std::exp2(-since / 60.0));
}

float VLLogIStrategicZone::enemyStrength(std::int32_t race)
{
    ensureCurrent(race);
    return isInView(race) ? raceData(race).believedEnemyStrength : decayedEnemyStrength(race);
}

// The larger of the secured minimum and the enemy: a minimum of 20 with a multiplier of 1.5 asks
// for 30, but an enemy of 45 raises that to 45.
float VLLogIStrategicZone::requiredStrength(std::int32_t race)
{
    ensureCurrent(race);
    const float secure = profileOf(race).zoneSecurityMultiplier() * minimumStrength_;
    const float enemy = enemyStrength(race);
    // A place held by a race this one leaves alone needs nothing while no enemy is there.
    if (pPlaceOfPower_ && pPlaceOfPower_->isOccupied() && enemy == 0.0f)
    {
        // isOccupied has been tested before this, as the occupier is dereferenced here.
        const Disposition towards = pPlaceOfPower_->occupier()->dispositionFrom(static_cast<VLPhysRace>(race));
        if (towards == Disposition::NEUTRAL || towards == Disposition::ALLY)
            return 0.0f;
    }
    return std::max(secure, enemy);
}

// Weighs the race against the enemy alone, while surplusWith uses the full requirement. With 30
// available, 10 extra and an enemy of 25 the balance is 15.
float VLLogIStrategicZone::balanceWith(std::int32_t race, float extra)
{
    return availableStrength(race) + extra - enemyStrength(race);
}

float VLLogIStrategicZone::immediateBalanceWith(std::int32_t race, float extra)
{
    return availableImmediateStrength(race) + extra - enemyStrength(race);
}

float VLLogIStrategicZone::surplusWith(std::int32_t race, float extra)
{
    return availableStrength(race) + extra - requiredStrength(race);
}

// The strength still to be found: an enemy of 40 at a ratio of 1.5 needs 60, and with 25 available
// that leaves 35. Zero or less means there is enough already.
float VLLogIStrategicZone::attackForceNeeded(std::int32_t race)
{
    return enemyStrength(race) * profileOf(race).expeditionaryForceAdvantageRatioRequirement() -
           availableStrength(race);
}

bool VLLogIStrategicZone::isAcceptablyHeldWith(std::int32_t race, float extra)
{
    // A requirement of 40 and a multiplier of 0.75 accept 30.
    return availableStrength(race) + extra >=
           requiredStrength(race) * profileOf(race).zoneMinimumAcceptableStrengthMultiplier();
}

bool VLLogIStrategicZone::isOutmatched(std::int32_t race, float extra)
{
    // The cap at 1 keeps a cautious profile from giving up early: a ratio of 1.5 becomes 1.0, then
    // 0.9, so against an enemy of 100 the zone is lost only below 90.
    const float ratio = std::min(profileOf(race).expeditionaryForceAdvantageRatioRequirement(), 1.0f);
    return enemyStrength(race) * (ratio - 0.1f) > availableStrength(race) + extra;
}

bool VLLogIStrategicZone::isEmptyFor(std::int32_t race)
{
    return availableStrength(race) == 0.0f && enemyStrength(race) == 0.0f;
}

// Compares only the count, not who was counted, so the actor passed should be one that counts in
// this zone.
bool VLLogIStrategicZone::isOnlyFriendly(const VLLogActor& actor)
{
    return friendlyActorCount(static_cast<std::int32_t>(actor.race())) == 1;
}

// Charged to the actor's own race, where it lowers that race's available strength until
// clearCommitted sets it back to zero.
void VLLogIStrategicZone::addActorStrength(const VLLogActor& actor)
{
    raceData(static_cast<std::int32_t>(actor.race())).estimatedEnemyStrength += actor.militaryValuePerZone();
}

VLLogIRoundStrategicZone::VLLogIRoundStrategicZone(const MexPoint2d& centre, float radius, float minimumStrength,
                                                   const string& name)
    : VLLogIStrategicZone(minimumStrength, name), centre_(centre), radius_(radius)
{
}

VLLogIRoundStrategicZone::VLLogIRoundStrategicZone(PerConstructor)
    : VLLogIStrategicZone(PerConstructor{}), radius_(0.0f)
{
}

bool VLLogIRoundStrategicZone::contains(const MexPoint2d& point) const
{
    return squaredDistance(centre_, point) <= radius_ * radius_;
}

bool VLLogIRoundStrategicZone::containsWithMargin(const MexPoint2d& point) const
{
    const float wide = radius_ + margin;
    return squaredDistance(centre_, point) <= wide * wide;
}

void VLLogIRoundStrategicZone::randomPoint(MexPoint2d& out) const
{
    MexCircle2d(centre_, radius_).randomPoint(out);
}

// The order of the fields must match perRead exactly. Whether the watches were started is not
// saved.
void perWrite(PerOstream& out, const VLLogIStrategicZone& zone)
{
    out << static_cast<const SimActor&>(zone) << zone.minimumStrength_ << zone.races_;
    out << static_cast<const VLLogPlaceOfPower*>(zone.pPlaceOfPower_) << zone.name_;
}

void perRead(PerIstream& in, VLLogIStrategicZone& zone)
{
    in >> static_cast<SimActor&>(zone) >> zone.minimumStrength_ >> zone.races_;
    in >> zone.pPlaceOfPower_ >> zone.name_;
    // Put off to the item's end, because the place must hold its own link to a zone before the two
    // can be compared. Registered ahead of the failure test so that a failed read also gets its
    // pointer cleared.
    Persistence::instance().atItemEnd(in, &VLLogIStrategicZone::checkPlaceLink, &zone);
    if (in.failed())
        return;
    // Checked before the loop below, which indexes nine records without a bounds test.
    if (zone.races_.size() != static_cast<std::size_t>(nRaces))
        in.fail("a saved zone holds " + std::to_string(zone.races_.size()) + " race records, not 9");
    else if (!std::isfinite(zone.minimumStrength_))
        in.fail("a saved zone's strength is not finite");
    for (std::int32_t race = 0; race < nRaces && !in.failed(); ++race)
        if (!zone.races_[static_cast<std::size_t>(race)] || zone.races_[static_cast<std::size_t>(race)]->race != race)
            in.fail("a saved zone's record " + std::to_string(race) + " is not race " + std::to_string(race) + "'s");
    zone.watchesStarted_ = false;
}

// On any failure the link is set to null, so that nothing follows a pointer to a place that was
// not fully read.
void VLLogIStrategicZone::checkPlaceLink(PerIstream& in, void* pContext)
{
    auto& zone = *static_cast<VLLogIStrategicZone*>(pContext);
    if (!in.failed() && zone.pPlaceOfPower_ &&
        (!zone.pPlaceOfPower_->hasZone() || &zone.pPlaceOfPower_->zone() != &zone))
        in.fail("a saved zone's place of power names another zone");
    if (in.failed())
        zone.pPlaceOfPower_ = nullptr;
}

void perWrite(PerOstream& out, const VLLogIRoundStrategicZone& zone)
{
    out << static_cast<const VLLogIStrategicZone&>(zone) << zone.centre_ << zone.radius_;
}

void perRead(PerIstream& in, VLLogIRoundStrategicZone& zone)
{
    in >> static_cast<VLLogIStrategicZone&>(zone) >> zone.centre_ >> zone.radius_;
    if (in.failed())
        return;
    // A negative radius has to be refused here, because contains squares it and would treat -5
    // like 5.
    if (!std::isfinite(zone.centre_.x()) || !std::isfinite(zone.centre_.y()) || !std::isfinite(zone.radius_) ||
        zone.radius_ < 0.0f)
        in.fail("a saved zone's circle is not finite");
}

// Prints the records as they stand without a rescan, so writing a zone out does not alter its
// figures.
std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZone& zone)
{
    MexPoint2d at;
    zone.centre(at);
    out << "VLLogIStrategicZone " << zone.name() << " (" << at.x() << ", " << at.y() << ") radius " << zone.radius()
        << "\n";
    for (std::int32_t race = 0; race < nRaces; ++race)
        out << "[" << race << "] " << zone.raceData(race);
    return out;
}
