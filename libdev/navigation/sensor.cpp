/*
 * Works out which races see the owner and keeps a record for the races that lost sight of it.
 * dueCheck decides when update runs; update rebuilds seenBy_ from friendly and shared races, then
 * from mobile observers, then from immobile sights, and applyChange compares the result with the
 * former set. seenBy_ grows during the pass, and an observer goes on to the line test only if it
 * could still add a race, so the costliest test comes last. seenWithin and lastSeenPosition
 * consult seenBy_ first and lastSeen_ after it.
 */
#include "navigation/sensor.hpp"

#include "navigation/immobilesight.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <ostream>

namespace
{
// Eyes closer together than this count as seeing each other, with no ground or obstacle test along
// a line of almost no length.
constexpr float kShortestLine = 0.0001f;

double worldTime() { return W4dManager::instance().time(); }

NavRaceMask unite(const NavRaceMask& a, const NavRaceMask& b)
{
    return NavRaceMask(a.mask | b.mask);
}
} // namespace

// Dating the last update two off-screen intervals back lets the first dueCheck pass the off-screen
// test, so a new sensor need not be drawn to get its first update.
NavSensor::NavSensor(NavManagerImpl& space, std::int32_t race, float sightRadius, bool mobile)
    : lastUpdate_(worldTime() - 2.0 * space.offScreenLosInterval()),
      sightRadius_(sightRadius),
      seenBy_(space.raceRelations().entry(race)),
      mobile_(mobile)
{
}

NavSensor::~NavSensor() = default;

void NavSensor::setSightRadius(float radius)
{
    sightRadius_ = radius;
    // update gathers observers only within the largest radius the race relations know, so a larger
    // radius has to reach them or this sensor would miss owners near its limit.
    sightRadiusChanged(radius);
}

void NavSensor::dueCheck(double t)
{
    const NavManagerImpl& owner = space();
    const double dt = t - lastUpdate_;
    // With intervals of 0.5 and 2 seconds, an owner updated 1 second ago is updated again only if
    // it was drawn recently; after 2 seconds it is updated either way.
    if (dt >= owner.onScreenLosInterval() && (entity().wasRecentlyRendered() || dt >= owner.offScreenLosInterval()))
        update();
}

void NavSensor::update()
{
    NavManagerImpl& owner = space();
    NavRaceRelations& relations = owner.raceRelations();
    const NavLogicObject me = entity().clientData();
    // Copied before seenBy_ is rebuilt, because applyChange needs both sets to tell losses from
    // gains.
    const NavRaceMask old = seenBy_;

    NavRaceMask friends = relations.entry(race());
    // An immobile owner keeps the races that have already seen it, so an update can only add to
    // its set; a mobile owner starts again from its friends and can be lost from sight.
    if (!mobile_)
        friends = unite(friends, seenBy_);

    // When the friends already cover the races present, no observer could add one and the whole
    // search is skipped.
    if (friends == relations.presentRaces())
        seenBy_ = friends;
    else
    {
        seenBy_ = unite(friends, sharedWith_);
        MexPoint3d feet;
        feetPosition(feet);
        MexPoint3d eye;
        eyePosition(eye);

        ctl_pvector<NavMobileActor> observers;
        // This circle only gathers candidates: it has the largest radius of the mobile sensors,
        // and each observer's own radius is tested in the loop.
        owner.actorsInCircle(MexCircle2d(MexPoint2d(feet.x(), feet.y()), relations.largestMobileSightRadius()), false,
                             nullptr, observers);
        for (const NavMobileActor* pObserver : observers)
        {
            const NavMobileActorImpl& body = pObserver->impl();
            const NavLogicObject observer = body.logicObject();
            if (observer == me)
                continue;
            const NavSensor& sensor = body.sensor();
            // An observer sees on behalf of its own race, the races in its race's entry and those
            // its sensor shares with. If these make 0110 and seenBy_ is 0011, only 0100 is left to
            // gain; with nothing left the observer is skipped.
            NavRaceMask bits(1u << body.race() | relations.entry(body.race()).mask | sensor.sharedWith_.mask);
            bits.remove(seenBy_);
            if (bits.count == 0)
                continue;
            const float dx = body.position().x() - feet.x();
            const float dy = body.position().y() - feet.y();
            // Range is horizontal: height differences don't count, and comparing squares avoids a
            // root.
            if (dx * dx + dy * dy > sensor.sightRadius_ * sensor.sightRadius_)
                continue;
            if (!relations.canSee(me, observer))
                continue;
            const MexPoint3d observerEye(body.position().x(), body.position().y(), body.position().z() + body.height());
            if (clearLine(observerEye, eye, observer, me))
                seenBy_ = unite(seenBy_, bits);
        }
        seenByImmobileSights(feet, eye, me);
    }

    lastUpdate_ = worldTime();
    applyChange(old);
}

// Takes the same steps as the loop over mobile actors and adds to the seenBy_ which that loop
// left, so a race found there costs no second line test. A sight of radius 0 sees nothing, and the
// observer's eye is placed above its entity's position by the top of its bounding box.
void NavSensor::seenByImmobileSights(const MexPoint3d& feet, const MexPoint3d& eye, std::uint32_t me)
{
    NavManagerImpl& owner = space();
    NavRaceRelations& relations = owner.raceRelations();
    ctl_pvector<NavImmobileSight> observers;
    owner.sightTargetsInCircle(MexPoint2d(feet.x(), feet.y()), relations.largestImmobileSightRadius(), observers);
    for (const NavImmobileSight* pSight : observers)
    {
        const NavSensor& sensor = pSight->sensor();
        const float radius = sensor.sightRadius_;
        if (radius == 0.0f)
            continue;
        NavRaceMask bits(1u << pSight->race() | relations.entry(pSight->race()).mask | sensor.sharedWith_.mask);
        bits.remove(seenBy_);
        if (bits.count == 0)
            continue;
        const W4dEntity& entity = pSight->entity();
        const MexPoint3d at = entity.globalTransform().position();
        const float dx = at.x() - feet.x();
        const float dy = at.y() - feet.y();
        if (dx * dx + dy * dy > radius * radius)
            continue;
        const NavLogicObject observer = entity.clientData();
        if (!relations.canSee(me, observer))
            continue;
        const MexPoint3d observerEye(at.x(), at.y(), at.z() + entity.boundingVolume().box().maxCorner().z());
        if (clearLine(observerEye, eye, observer, me))
            seenBy_ = unite(seenBy_, bits);
    }
}

bool NavSensor::clearLine(const MexPoint3d& from, const MexPoint3d& eye, std::uint32_t observer,
                          std::uint32_t me) const
{
    MexLine3d line(from, eye);
    if (line.length() < kShortestLine)
        return true;
    NavManagerImpl& owner = space();
    float distance = 0.0f;
    if (owner.terrain().intersectGround(line, distance))
        return false;
    NavObstacleBody* pObstacle = nullptr;
    return !owner.nearestObstacleOnSegment(from, eye, observer, me, pObstacle, distance);
}

// Going from races {1, 2} to {2, 3} gives lost {1} and gained {3}; race 2 causes no report. A race
// gets a record when it loses sight and gives it up when it sees the owner again. seenBy_ already
// holds the new set while the race relations are being told.
void NavSensor::applyChange(const NavRaceMask& old)
{
    if (old == seenBy_)
        return;
    NavRaceMask lost = old;
    lost.remove(seenBy_);
    NavRaceMask gained = seenBy_;
    gained.remove(old);

    NavRaceRelations& relations = space().raceRelations();
    const NavLogicObject me = entity().clientData();
    const double now = worldTime();
    MexPoint3d feet;
    feetPosition(feet);

    for (NavRaceIterator races(lost); !races.finished(); races.next())
    {
        const std::int32_t race = races.race();
        const auto at = std::find_if(lastSeen_.begin(), lastSeen_.end(),
                                     [race](const LastSeen& record) { return record.race == race; });
        const LastSeen record{now, MexCompressedPoint3d(feet), race};
        // Overwriting an existing record keeps at most one for a race, which lastSeenPosition
        // relies on when it takes the first match.
        if (at != lastSeen_.end())
            *at = record;
        else
            lastSeen_.push_back(record);
        // The flag is true for a race that lost sight and false for one that gained it.
        relations.seenChanged(me, true, race);
    }
    for (NavRaceIterator races(gained); !races.finished(); races.next())
    {
        const std::int32_t race = races.race();
        const auto at = std::find_if(lastSeen_.begin(), lastSeen_.end(),
                                     [race](const LastSeen& record) { return record.race == race; });
        if (at != lastSeen_.end())
            lastSeen_.erase(at);
        relations.seenChanged(me, false, race);
    }
}

bool NavSensor::seenWithin(std::int32_t race, double maximumAge) const
{
    if (seenBy_.contains(race))
        return true;
    // Age 0 asks about the present only. Otherwise, a race that lost sight at time 100 still
    // counts at 103 for an age of 5, but not for an age of 2.
    if (maximumAge == 0.0)
        return false;
    const double now = worldTime();
    return std::any_of(lastSeen_.begin(), lastSeen_.end(), [race, now, maximumAge](const LastSeen& record) {
        return record.race == race && now - record.time <= maximumAge;
    });
}

// The point is left untouched when the result is false, that is, when the race neither sees the
// owner nor has a record of it.
bool NavSensor::lastSeenPosition(std::int32_t race, MexPoint3d& point) const
{
    if (seenBy_.contains(race))
    {
        feetPosition(point);
        return true;
    }
    for (const LastSeen& record : lastSeen_)
        if (record.race == race)
        {
            point = record.position.point();
            return true;
        }
    return false;
}

void NavSensor::print(std::ostream& out) const
{
    out << "NavSensor " << (mobile_ ? "mobile" : "immobile") << " radius " << sightRadius_ << " seen by " << seenBy_
        << " shared with " << sharedWith_ << " last update " << lastUpdate_ << " records " << lastSeen_.size();
}

std::ostream& operator<<(std::ostream& out, const NavSensor& sensor)
{
    sensor.print(out);
    return out;
}
