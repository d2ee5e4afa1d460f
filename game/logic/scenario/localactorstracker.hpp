#pragma once
// VLLogILocalActorsTracker: the mobile actors within a radius of a point, nearest first, with
// their squared 2D distances. The list is rebuilt only when asked and at most every 0.1 s of
// simulation time; an actor deleted while listed leaves it at once. A tracker of race R lists the
// actors of R and of race 0; one of race 0 those of races 1 to 8. A tracker made with an inner
// radius also keeps, per race, whether one of that race's listed actors has orders that end at
// the centre, so that one race sends one actor at a time to a thing lying there.
//
// Between refreshes the records keep the distances they were made with. Main thread only.

#include "maths/point2d.hpp"
#include "world/observer.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

class MexPoint3d;
class VLLogActor;

// One listed actor: its squared distance from the centre, and how the list is ordered (1 by
// travel time, the distance over the actor's speed; any other value by distance).
class VLLogActorDistance
{
public:
    VLLogActorDistance(VLLogActor* pActor, float sqrDistance, std::int32_t mode);

    VLLogActor& actor() const { return *pActor_; }
    float sqrDistance() const { return sqrDistance_; }
    // Infinite for an actor that cannot move.
    float travelTime() const;
    bool operator<(const VLLogActorDistance& other) const;
    // The actor's world id when the record was made.
    std::uint32_t worldId() const { return worldId_; }

private:
    VLLogActor* pActor_;
    float sqrDistance_;
    // What the order compares, worked out once.
    float key_;
    std::uint32_t worldId_;
};

class VLLogILocalActorsTracker : public W4dObserver
{
public:
    using Entries = std::vector<VLLogActorDistance>;

    // No inner radius and no approach flags.
    VLLogILocalActorsTracker(std::int32_t race, const MexPoint2d& centre, float radius, std::int32_t mode);
    // With approach flags for races 0 to 8, all false.
    VLLogILocalActorsTracker(std::int32_t race, const MexPoint2d& centre, float radius, float innerRadius,
                             std::int32_t mode);
    ~VLLogILocalActorsTracker() override;
    VLLogILocalActorsTracker(const VLLogILocalActorsTracker&) = delete;
    VLLogILocalActorsTracker& operator=(const VLLogILocalActorsTracker&) = delete;

    // Rebuilds the list now.
    void refresh();
    bool isEmpty();
    const Entries& actors();
    const Entries& entries() { return actors(); }
    // Only for a tracker with approach flags.
    bool isApproachedByRace(std::int32_t race);
    bool hasApproachFlags() const { return hasApproachFlags_; }
    // The squared 2D distance from the centre at most the squared radius (inner radius).
    bool isInRange(const MexPoint3d& point) const;
    bool isInInnerRange(const MexPoint3d& point) const;
    bool isWithinInnerRadius(float sqrDistance) const { return sqrDistance <= sqrInnerRadius_; }
    // Whether the actor's last queued move ends within the radius; false without one.
    bool isDestinationInRange(const VLLogActor& actor) const;
    const MexPoint2d& centre() const { return centre_; }
    float radius() const { return radius_; }
    std::int32_t race() const { return race_; }
    // Simulation seconds; 0.0 until the first query and after a listed actor went.
    double nextRefreshTime() const { return nextRefreshTime_; }

    // A listed actor's deletion (event 0) takes it out and makes the next query rebuild.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    friend std::ostream& operator<<(std::ostream& out, const VLLogILocalActorsTracker& tracker);

private:
    void refreshIfDue();
    void clear();
    void rebuild();

    std::int32_t race_;
    Entries entries_;
    double nextRefreshTime_ = 0.0;
    // Races 0 to 8 in place; any other race an actor may name, as it comes.
    std::array<bool, 9> approachFlags_{};
    std::map<std::int32_t, bool> otherApproachFlags_;
    MexPoint2d centre_;
    float sqrRadius_;
    float radius_;
    float sqrInnerRadius_ = 0.0f;
    bool hasApproachFlags_ = false;
    std::int32_t mode_;
};
