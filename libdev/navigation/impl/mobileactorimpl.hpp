#pragma once
// NavMobileActorImpl: the navigation body of one mobile actor, behind NavMobileActor. It holds
// where the actor stands and which way it faces, how it moves, its current destination and turn
// intention, its watch, its locomotion animators, its line-of-sight sensor and its observers. It
// is filed in the finest grid cell under its position and answers the space's geometric
// questions as a disc of its clearance (or interaction clearance).

#include "navigation/bodystate.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/motionslot.hpp"
#include "navigation/racemask.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/watch.hpp"

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class MexLine3d;
class MexTransform3d;
class NavDestination;
class NavFlightData;
class NavGridCell;
class NavGroup;
class NavLocalPlanner;
class NavLocomotionAnimator;
class NavMobileActor;
class NavMobileActorObserver;
class NavModeChooser;
class NavModeTransition;
class NavMotionSync;
class NavMovementPolicy;
class NavObstacleFilter;
class NavRouteFollower;
class NavSensor;
struct NavTurnResult;
class W4dEntity;

// On a cache line's start, so that the fields the space's queries read together share lines.
class alignas(64) NavMobileActorImpl : public NavSpaceBody
{
public:
    using Destination = CtlCountedPtr<NavDestination>;
    using Watch = CtlCountedPtr<NavWatch>;

    enum CoverState : std::int32_t
    {
        COVER_UNKNOWN = 0,
        IN_THE_OPEN = 1,
        UNDER_COVER = 2
    };

    // Position and heading come from the entity's global transform; the ground animator (none
    // from the facade) becomes the current one.
    NavMobileActorImpl(NavMobileActor* pFacade, W4dEntity* pEntity, NavManagerImpl* pSpace,
                       NavLocomotionAnimator* pGroundAnimator, bool drivenRemotely, std::int32_t race);
    ~NavMobileActorImpl() override;

    // NavSpaceBody.
    const W4dEntity* entity() const override { return pEntity_; }
    W4dEntity* entity() override { return pEntity_; }
    float bottom() const override { return state_.position.z(); }
    float top() const override { return state_.position.z() + height_; }
    float bottomAboveGround() const override { return state_.position.z() - state_.altitude; }
    float topAboveGround() const override { return state_.position.z() + height_ - state_.altitude; }
    bool sweepContact(const NavSweptDisc& sweep, float& distance) const override;
    float tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                   MexVec2& direction2, float& length2) const override;
    float tangentsFor(const NavMobileActorImpl& actor, bool useInteractionClearance, MexVec2& direction1,
                      float& length1, MexVec2& direction2, float& length2) const override;
    // A point on the actor's own position gets the next of 16 fixed directions in turn.
    void awayDirection(const MexPoint2d& point, MexVec2& direction) const override;
    bool crossesSegment(NavSegment& segment) const override;
    bool exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                      float& distance) const override;
    void appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const override;
    bool overlapsBox(const MexAlignedBox2d& box) const override;
    bool overlapsCircle(const MexCircle2d& circle) const override;
    bool isPassableFor(std::uint32_t /*attributes*/) const override { return false; }
    bool asMobileActor(NavMobileActorImpl*& pActor) const override;
    bool isLarge() const override { return false; }
    // The position's x and y, current at the time of the call.
    const MexPoint2d& anchor() const override;
    void print(std::ostream& out) const override;

    // The next of the 16 fixed away-directions (16, 15, ..., 1, 16, ...), process-wide.
    static MexVec2 nextAwayDirection();

    // Settings.
    float clearance() const { return clearance_; }
    void clearance(float value) { clearance_ = value; }
    float interactionClearance() const { return interactionClearance_; }
    void interactionClearance(float value) { interactionClearance_ = value; }
    float height() const { return height_; }
    void height(float value) { height_ = value; }
    float squeeze() const { return squeeze_; }
    void squeeze(float value) { squeeze_ = value; }
    float speed() const { return speed_; }
    void speed(float value) { speed_ = value; }
    float uphillFactor() const { return uphillFactor_; }
    void uphillFactor(float value) { uphillFactor_ = value; }
    float downhillFactor() const { return downhillFactor_; }
    void downhillFactor(float value) { downhillFactor_ = value; }
    float turnRate() const { return turnRate_; }
    // The turning acceleration stays as it was made.
    void turnRate(float radiansPerSecond) { turnRate_ = radiansPerSecond; }
    float turnAcceleration() const { return turnAcceleration_; }
    float turnSpeed() const { return turnSpeed_; }
    void turnSpeed(float radiansPerSecond) { turnSpeed_ = radiansPerSecond; }
    std::int32_t walkStyle() const { return walkStyle_; }
    void walkStyle(std::int32_t style) { walkStyle_ = style; }
    std::uint32_t attributes() const { return attributes_; }
    // The pass attributes follow while walking.
    void setAttributes(std::uint32_t bits);
    std::uint32_t passAttributes() const { return passAttributes_; }
    std::int32_t race() const { return race_; }
    void race(std::int32_t value) { race_ = value; }
    bool idle() const { return idle_; }
    void idle(bool value) { idle_ = value; }
    bool walksAcrossFluids() const { return walksAcrossFluids_; }
    void walksAcrossFluids(bool value) { walksAcrossFluids_ = value; }
    bool hasIgnoredSubject() const { return hasIgnoredSubject_; }
    NavLogicObject ignoredSubject() const { return ignoredSubject_; }
    void setIgnoredSubject(NavLogicObject subject);
    void clearIgnoredSubject();
    // The body's entity's client data.
    NavLogicObject logicObject() const;

    // State.
    const MexPoint3d& position() const { return state_.position; }
    const MexVec2& heading() const { return state_.heading; }
    NavBodyState& state() { return state_; }
    const NavBodyState& state() const { return state_; }
    NavMotionMode currentMotionMode() const { return state_.motionMode; }
    NavMobileActor& facade() const { return *pFacade_; }
    NavGridCell* cell() const { return pCell_; }
    std::int32_t coverState() const { return coverState_; }
    bool synchronised() const { return synchronised_; }
    double resumeTime() const { return resumeTime_; }
    double lastStepTime() const { return lastStepTime_; }
    void lastStepTime(double worldTime) { lastStepTime_ = worldTime; }
    double lastFreeTime() const { return lastFreeTime_; }
    void lastFreeTime(double worldTime) { lastFreeTime_ = worldTime; }
    bool checkSatisfied() const { return checkSatisfied_; }
    void checkSatisfied(bool satisfied) { checkSatisfied_ = satisfied; }
    bool pushing() const { return pushing_; }
    void pushing(bool on) { pushing_ = on; }
    // Scratch of the region watchers during an update; meaningless between updates.
    bool regionMark() const { return regionMark_ != 0; }
    void regionMark(bool on) { regionMark_ = on ? 1 : 0; }
    NavMotionSlot& motion() { return motion_; }
    const NavMotionSlot& motion() const { return motion_; }
    NavSensor& sensor() const { return *pSensor_; }
    const Watch& watch() const { return watch_; }
    // The group move the body belongs to, if any.
    const CtlCountedPtr<NavGroup>& group() const { return group_; }
    void group(const CtlCountedPtr<NavGroup>& group);
    // Leaves a group that its handle has dissolved.
    void leaveDissolvedGroup();

    // Destinations and checks.
    bool hasMotion() const { return motion_.hasMotion(); }
    // No destination, or one whose last steering result is arrived.
    bool hasArrived() const;
    const Destination& destination() const { return motion_.motion(); }
    // Installs the destination (nothing when it is the current one); returns the previous one.
    Destination setDestination(const Destination& destination);
    void cancelDestination();
    void stopAndClear();
    void setPeriodicCheck(const Watch& watch);
    void clearPeriodicCheck();

    // Suspension.
    void stop();
    void resumeAt(double worldTime) { resumeTime_ = worldTime; }
    void synchroniseWithEntity();
    // Clears the turn intention, tells the animator the body stopped, and stops turning.
    void haltAtOnce();

    // The step.
    // One frame's step at the world time: resume, follow the network target, lapse, watch, steer,
    // turn and move, and tell the observers.
    void step();
    NavRouteFollower& routeFollower() const { return *pRouteFollower_; }
    NavLocalPlanner& localPlanner() const { return *pLocalPlanner_; }
    NavMovementPolicy& movementPolicy() const { return *pMovementPolicy_; }
    // Null unless the space is of a network game.
    NavMotionSync* motionSync() const { return pMotionSync_.get(); }
    // The heading turned towards d over dt seconds, within the turn rate and the turning
    // acceleration; the turning speed follows.
    NavTurnResult turnToward(const MexVec2& d, double dt);

    // Movers and modes.
    // The body owns the animators; the one replaced is deleted.
    void setGroundMover(NavLocomotionAnimator* pAnimator);
    void setFlyingMover(NavLocomotionAnimator* pAnimator);
    bool canFly() const { return pFlyingAnimator_ != nullptr; }
    NavLocomotionAnimator* currentAnimator() const { return pCurrentAnimator_; }
    NavLocomotionAnimator* groundAnimator() const { return pGroundAnimator_; }
    NavLocomotionAnimator* flyingAnimator() const { return pFlyingAnimator_; }
    // Made with the defaults on first use.
    NavFlightData& flightData();
    bool hasFlightData() const { return pFlightData_ != nullptr; }
    // The turn rate while walking, else the flight data's largest.
    float currentTurnRate();
    // 3 and 4 are taken as GROUND.
    void setMotionMode(std::int32_t mode);
    // The chooser's mode when the body has one, else the current mode.
    NavMotionMode motionMode() const;
    void holdMotionMode(NavMotionMode mode);
    NavMotionMode releaseMotionMode();
    bool isMotionModeHeld() const;
    NavModeChooser* modeChooser() const { return pModeChooser_.get(); }
    // The motion-mode change in progress, or null.
    NavModeTransition* transition() const { return pTransition_.get(); }
    // The body takes the mode at once: its movement policy, pass attributes, beacon graph and
    // current animator; the logic hears of it. A completed transition calls it.
    void changeMotionMode(NavMotionMode mode) { setCurrentMode(mode); }
    // The route changed: the chooser decides again at the next step.
    void routeChanged();

    // Where the entity will be after seconds at the current speed along its own x axis.
    void predictedTransform(double seconds, MexTransform3d& out) const;
    // Puts the entity at the point facing along the heading, then refreshes from it.
    void placeAt(const MexPoint3d& point, const MexVec2& heading);
    // Heading and position from the entity, then cell, domain and cover.
    void refreshFromEntity();
    // Files the body in the cell under its position and moves its entity into the domain there.
    void updateCellAndDomain();
    void refreshCover();
    // The body's entity carries the ignored subject.
    bool ignores(const NavSpaceBody& body) const;
    // No obstacle the body cannot pass or walk under, and no other actor below its top, meets
    // its clearance circle.
    bool canLandHere() const;

    // The obstacles and actors around the body within radius, as the local planner and the
    // movement steps see them: standing actors count as obstacles, moving ones as actors. Without
    // includeAll the ignored subject and, in high flight, what the body flies over are left out.
    std::size_t neighbourhood(float radius, bool includeAll, ctl_pvector<NavSpaceBody>& obstacles,
                              ctl_pvector<NavMobileActorImpl>& actors) const;
    // The filter of the obstacles the body passes in its mode: those of its pass attributes (and,
    // in high flight with withFlyOver, of what it flies over) and, below high flight, those it
    // fits under; none when nothing is passed.
    CtlCountedPtr<NavObstacleFilter> passedObstacles(bool withFlyOver) const;
    // The first of the bodies that the body's disc meets moving length along direction.
    bool nearestBlockerOnStep(const MexVec2& direction, float length, const ctl_pvector<NavSpaceBody>& bodies,
                              bool useInteractionClearance, float& distance, NavSpaceBody*& pBody) const;
    // The segment passes through the body's cylinder (radius the clearance, from its feet up its
    // height), between the two distances along it.
    bool intersectSegment(const MexLine3d& segment, float& entry, float& exit) const;

    // Observers: adding appends; removing during a notification clears the entry and the list is
    // compacted when the outermost notification ends.
    void addObserver(NavMobileActorObserver* pObserver);
    void removeObserver(NavMobileActorObserver* pObserver);
    void notifyActorDeleted();
    void notifyArrived();
    void notifyFailed();
    void notifyCheckSucceeded();
    void notifyStopped();
    // Entries of the observer list, those cleared during a notification included.
    std::size_t observerEntries() const;

private:
    struct ObserverList
    {
        ctl_vector<NavMobileActorObserver*> entries;
        std::uint16_t notifying = 0;
        bool compactPending = false;
    };

    template <typename Tell>
    void notify(Tell tell);
    void setCurrentMode(NavMotionMode mode);
    double worldTime() const;
    // Steps of the step.
    std::int32_t motionStep(std::int32_t previous, double t, bool& blocked);
    // The local planner found no way forward: wait, look for a route, ask the logic or give up.
    std::int32_t blockedHandling(double t, bool& blocked);
    NavLogicCallbacks::Resolution askLogicToResolve();
    void moveAndTurn(const MexVec2& direction, float allowed, float desired, const MexPoint3d& target, double t);
    double limitedTurn(double angle, double dt);
    // Before any destination is stepped: a decision when due, and the transition to the mode
    // chosen when it is not the body's.
    void chooseMotionMode(double t);
    // The chooser decides at t; true when its mode changed.
    bool decideMotionMode(double t);

    // Beside the space body's stamps, which the local planner reads with it.
    mutable MexPoint2d anchor_;
    float height_ = 0.0f;
    float squeeze_ = 0.0f;
    std::int32_t coverState_ = COVER_UNKNOWN;
    std::int32_t walkStyle_ = 0;
    NavBodyState state_;
    // Beside the state, within its cache line: what the space's queries read of every actor
    // they meet.
    std::int32_t race_;
    NavMobileActor* pFacade_;
    W4dEntity* pEntity_;
    float clearance_ = 0.5f;
    float interactionClearance_ = 0.55f;
    std::unique_ptr<ObserverList> pObservers_;
    double lastStepTime_;
    double lastFreeTime_ = 0.0;
    double resumeTime_ = 0.0;
    NavMotionSlot motion_;
    float speed_ = 1.0f;
    float uphillFactor_ = 1.0f;
    float downhillFactor_ = 1.0f;
    float turnRate_;
    float turnAcceleration_;
    float turnSpeed_ = 0.0f;
    NavLocomotionAnimator* pGroundAnimator_;
    NavLocomotionAnimator* pFlyingAnimator_ = nullptr;
    NavLocomotionAnimator* pCurrentAnimator_;
    NavGridCell* pCell_ = nullptr;
    Watch watch_;
    std::unique_ptr<NavModeTransition> pTransition_;
    std::unique_ptr<NavModeChooser> pModeChooser_;
    std::unique_ptr<NavSensor> pSensor_;
    CtlCountedPtr<NavGroup> group_;
    std::unique_ptr<NavFlightData> pFlightData_;
    std::unique_ptr<NavRouteFollower> pRouteFollower_;
    std::unique_ptr<NavLocalPlanner> pLocalPlanner_;
    std::unique_ptr<NavMovementPolicy> pMovementPolicy_;
    std::unique_ptr<NavMotionSync> pMotionSync_;
    std::uint32_t passAttributes_ = 0;
    std::uint32_t attributes_ = 0;
    NavLogicObject ignoredSubject_ = 0;
    bool hasIgnoredSubject_ = false;
    bool checkSatisfied_ = true;
    bool idle_ = true;
    bool synchronised_ = true;
    bool walksAcrossFluids_ = false;
    bool pushing_ = false;
    std::uint8_t regionMark_ = 0;
};

std::ostream& operator<<(std::ostream& out, const NavMobileActorImpl& body);
