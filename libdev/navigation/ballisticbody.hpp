#pragma once
// NavBallisticBody: follows a projectile in flight. The entity moves by its own plan; each frame
// the body tests the stretch flown since the last frame, from the predicted impact time on,
// against the kind of impact the launch plan predicted (the ground or the obstacles). When
// something is met or the flight time is over it stops the entity at the point of contact and
// tells its owner, which says how long the entity stays before it is deleted. Mobile actors on
// the way are hit at any time of the flight, except those the body's filter matches. It registers with
// the space, which steps it and deletes its owner once it has finished.

#include "navigation/racefilter.hpp"

#include "containers/countedptr.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>

class NavManager;
class NavManagerImpl;
class NavProjectileOwner;
class W4dEntity;

class NavBallisticBody
{
public:
    // What ended the flight.
    enum Outcome : std::int32_t
    {
        LANDED = 0,
        GROUND = 1,
        OBSTACLE = 2,
        ACTOR = 3
    };

    // Owns the entity until it is handed to the deletion queue.
    NavBallisticBody(NavProjectileOwner* pOwner, NavManager& space, W4dEntity* pEntity, double duration);
    ~NavBallisticBody();

    NavBallisticBody(const NavBallisticBody&) = delete;
    NavBallisticBody& operator=(const NavBallisticBody&) = delete;

    // Nothing happens when the body holds that filter already.
    void setFilter(const CtlCountedPtr<NavRaceFilter>& filter);
    void update(double now);

    bool finished() const { return finished_; }
    NavProjectileOwner* owner() const { return pOwner_; }
    W4dEntity* entity() const { return pEntity_; }
    bool ownsEntity() const { return ownsEntity_; }
    double endTime() const { return endTime_; }
    double impactTime() const { return impactTime_; }
    void impactTime(double time) { impactTime_ = time; }
    std::int32_t hitKind() const { return hitKind_; }
    void hitKind(std::int32_t kind) { hitKind_ = kind; }
    const MexPoint3d& lastPosition() const { return lastPosition_; }

private:
    double endTime_;
    double impactTime_;
    MexPoint3d lastPosition_;
    NavManagerImpl* pSpace_;
    NavProjectileOwner* pOwner_;
    W4dEntity* pEntity_;
    CtlCountedPtr<NavRaceFilter> filter_;
    std::int32_t hitKind_ = 0;
    bool finished_ = false;
    bool ownsEntity_ = true;
};

std::ostream& operator<<(std::ostream& out, const NavBallisticBody& body);
