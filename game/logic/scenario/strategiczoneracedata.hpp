#pragma once
// VLLogIStrategicZoneRaceData: what one race knows and believes about a strategic zone: whether
// the zone is active for it and known to it, its own strength counted for the zone, the enemy
// strength believed there and when the zone was last seen. Once the zone starts the record's
// watch, the record owns a tracker of the race's actors within 9999 of the zone's centre and a
// trigger circle of radius 35 round the centre that lists the race's own actors standing inside
// it (the navigation's race filter leaves out every other race 1 to 8; the zone's view test needs
// the race's own actors), each observed while listed. Main thread only.

#include "game/logic/scenario/traptrigger.hpp"

#include "containers/pvector.hpp"
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class MexBasicRandom;
class NavAvoidanceArea;
class VLLogILocalActorsTracker;

class VLLogIStrategicZoneRaceData : public VLLogTrapTriggerCircleClient, public W4dObserver
{
public:
    // The watch circle's radius and the height below which an actor counts inside it.
    static constexpr float watchRadius = 35.0f;
    static constexpr float watchHeight = 3.0f;

    explicit VLLogIStrategicZoneRaceData(std::int32_t race);
    explicit VLLogIStrategicZoneRaceData(PerConstructor);
    // Stops observing the listed actors; deletes the tracker, the watch circle and the area.
    ~VLLogIStrategicZoneRaceData() override;
    VLLogIStrategicZoneRaceData(const VLLogIStrategicZoneRaceData&) = delete;
    VLLogIStrategicZoneRaceData& operator=(const VLLogIStrategicZoneRaceData&) = delete;

    // The tracker and the watch circle at the centre; the circle's query interval drawn in 0.5 to
    // 1.5 s from the source.
    void startWatch(const MexPoint2d& centre, MexBasicRandom& random);
    bool isWatching() const { return pWatch_ != nullptr; }
    // Null before startWatch.
    VLLogILocalActorsTracker* tracker() const { return pTracker_; }
    const VLLogTrapTriggerCircle* watch() const { return pWatch_; }
    // The race's actors inside the watch circle.
    const ctl_pvector<VLLogActor>& watchedActors() const { return watched_; }

    void actorEntered(VLLogActor* pActor) override;
    void actorLeft(VLLogActor* pActor) override;
    void corpseAdded(VLLogCorpse*) override {}
    // Going away (event 0) or a changed race (event 1, data 7): the actor leaves the list.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    std::int32_t race;
    bool active = true;
    bool known = true;
    float friendlyPotentialStrength = 0.0f;
    float friendlyImmediateStrength = 0.0f;
    std::int32_t friendlyCount = 0;
    std::int32_t friendlyInsideCount = 0;
    float believedEnemyStrength = 0.0f;
    // World times: the next rescan, the next update of the race's needs, the last sighting.
    double rescanTime = 0.0;
    double nextUpdateTime = 0.0;
    double enemySeenTime = -99999.0;
    // The strength the race has committed to the zone (not saved).
    float estimatedEnemyStrength = 0.0f;
    // For the zone's reactions: an area the race keeps out of (owned; not saved).
    NavAvoidanceArea* pAvoidanceArea = nullptr;

    static const char* perClassName() { return "VLLogIStrategicZoneRaceData"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIStrategicZoneRaceData& data);
    // A race outside 0 to 8 or a count below 0 fails the read.
    friend void perRead(PerIstream& in, VLLogIStrategicZoneRaceData& data);

    // "Known? yes|no", then the friendly potential, immediate and believed enemy strengths.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIStrategicZoneRaceData& data);

private:
    void forget(VLLogActor* pActor);

    // Owned.
    VLLogILocalActorsTracker* pTracker_ = nullptr;
    VLLogTrapTriggerCircle* pWatch_ = nullptr;
    ctl_pvector<VLLogActor> watched_;
};
