#pragma once
// NavMobileActor: the navigation body of one mobile actor, through which the game logic gives a
// creature somewhere to go, says how big, fast and agile it is, and learns where it stands,
// whether it has arrived and what has seen it. The body moves the entity it was built on; it
// registers with its space when built and unregisters when destroyed. Every operation forwards
// to its NavMobileActorImpl.

#include "navigation/bodystate.hpp"
#include "navigation/racemask.hpp"
#include "navigation/racerelations.hpp"

#include "containers/countedptr.hpp"
#include "maths/radians.hpp"

#include <cstdint>
#include <iosfwd>

class MexLine3d;
class MexPoint3d;
class NavDestination;
class NavFlightData;
class NavLocomotionAnimator;
class NavManager;
class NavMobileActorImpl;
class NavMobileActorObserver;
class NavWatch;
class W4dEntity;

class NavMobileActor
{
public:
    using Destination = CtlCountedPtr<NavDestination>;
    using Watch = CtlCountedPtr<NavWatch>;

    // drivenRemotely: another computer drives the actor and the body follows its packets.
    NavMobileActor(W4dEntity* pEntity, NavManager& space, bool drivenRemotely, const std::int32_t& race);
    // Tells every observer actorDeleted, then leaves the space.
    ~NavMobileActor();

    NavMobileActor(const NavMobileActor&) = delete;
    NavMobileActor& operator=(const NavMobileActor&) = delete;

    // Settings.
    void setClearance(float clearance);
    float clearance() const;
    void setInteractionClearance(float clearance);
    float interactionClearance() const;
    void setHeight(float height);
    void setSpeed(float speed);
    void setUphillSpeedFactor(float factor);
    void setDownhillSpeedFactor(float factor);
    // The turning acceleration keeps the value it was built with.
    void setTurnRate(MexRadians perSecond);
    // 0 upright, 1 flat on the terrain, 2 tilted forwards.
    void setWalkStyle(std::int32_t style);
    // The obstacle attributes the body may pass while walking.
    void setAttributes(std::uint32_t attributes);
    void setWalksAcrossFluids(bool walks);
    // 0 to 31.
    void setRace(const std::int32_t& race);
    std::int32_t race() const;
    // Obstacles and the body of the object whose logic object this is do not stop the body.
    void setIgnoredSubject(NavLogicObject subject);
    void clearIgnoredSubject();
    void setIdle(bool idle);
    bool isIdle() const;

    // Valid for the body's life.
    const MexPoint3d& position() const;
    W4dEntity& entity() const;

    // Destinations and checks. destination() only while isMoving().
    void setDestination(const Destination& destination);
    const Destination& destination() const;
    bool isMoving() const;
    // No destination, or it has arrived.
    bool hasArrived() const;
    // Drops the destination and the watch and halts at once; observers are not told.
    void cancelDestination();
    // Tells the observers stopped and drops the destination; the watch stays.
    void stopAndClear();
    void setPeriodicCheck(const Watch& watch);
    void clearPeriodicCheck();

    // Suspension: a stopped body only keeps its sight up to date until its resume time comes or
    // it is synchronised with its entity.
    void stop();
    void resumeAt(double worldTime);
    void synchroniseWithEntity();

    // Flying.
    NavFlightData& flyingMotion();
    // The body owns the movers and deletes the one replaced.
    void setGroundMover(NavLocomotionAnimator* pMover);
    void setFlyingMover(NavLocomotionAnimator* pMover);
    bool canFly() const;
    // 3 and 4 are taken as GROUND; the logic callbacks hear the mode.
    void setMotionMode(std::int32_t mode);
    NavMotionMode motionMode() const;
    void holdMotionMode(NavMotionMode mode);
    NavMotionMode releaseMotionMode();
    bool isMotionModeHeld() const;
    bool canLandHere() const;

    // Sight.
    void setSightRadius(float radius);
    float sightRadius() const;
    bool wasSeenBy(const std::int32_t& race, const double& seconds) const;
    bool lastSeenPosition(const std::int32_t& race, MexPoint3d& position) const;
    void updateSight();
    void setSightSharedWith(const NavRaceMask& races);
    const NavRaceMask& sightSharedWith() const;

    // The segment passes through the body's cylinder (radius the clearance, from its feet up its
    // height), between the two distances along it.
    bool intersectSegment(const MexLine3d& segment, float& entry, float& exit) const;

    enum WayTest : std::int32_t
    {
        WAY_CLEAR = 0,
        // An obstacle of no entity.
        WAY_BLOCKED = 1,
        // An entity's obstacle: its client data is given.
        WAY_BLOCKED_BY_OBJECT = 2
    };
    // Whether the straight way from the body's position to the point meets an obstacle, both
    // ends 0.5 above the ground; actors and the ground are not tested. The distance is the
    // point's when clear, else the first obstacle's.
    WayTest isWayClear(const MexPoint3d& point, float* pDistance, std::uint32_t* pClientData) const;

    // At most once each; removing only while added.
    void addObserver(NavMobileActorObserver* pObserver);
    void removeObserver(NavMobileActorObserver* pObserver);

    NavMobileActorImpl& impl() const { return *pImpl_; }

private:
    NavMobileActorImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const NavMobileActor& actor);
