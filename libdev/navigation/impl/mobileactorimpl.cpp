/*
 * Keeps one actor's place, heading and motion mode in step with its scene entity and its grid
 * cell, and answers the space's questions about its clearance disc. Position flows one way:
 * refreshFromEntity reads the entity's transform, files the actor in the cell under it and then
 * renews the cover state. A change of mode goes through setCurrentMode, which swaps policy, pass
 * attributes, animator and beacon graph together, while the mode chooser, present only with a
 * flying animator, holds the mode wanted. Destination, watch and group are counted pointers, and a
 * dissolved group is left when one of them changes. Observers are told through notify, which
 * allows them to be added or removed during a pass.
 */
#include "navigation/impl/mobileactorimpl.hpp"

#include "navigation/clearancegeometry.hpp"
#include "navigation/destination.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/flyinganimator.hpp"
#include "navigation/flyingpolicy.hpp"
#include "navigation/grid.hpp"
#include "navigation/gridcell.hpp"
#include "navigation/group.hpp"
#include "navigation/impl/localplanner.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobilesensor.hpp"
#include "navigation/impl/modechooser.hpp"
#include "navigation/locomotionanimator.hpp"
#include "navigation/logiccallbacks.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/mobileactorobserver.hpp"
#include "navigation/modetransition.hpp"
#include "navigation/motionsync.hpp"
#include "navigation/routefollower.hpp"
#include "navigation/walkingpolicy.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/segmenttests.hpp"
#include "navigation/terrain.hpp"

#include "maths/alignedbox2d.hpp"
#include "maths/circle2d.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/boundingvolume.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr double kSuspended = 100000000.0;

MexPoint2d groundPoint(const MexPoint3d& point) { return MexPoint2d(point.x(), point.y()); }

// Numbered 1 to 16: the four axes, then angles of pi k for k = 1/8, 7/8, 3/8, 5/8, 1/16, 7/16,
// 13/16, 3/16, 9/16, 15/16, 5/16, 11/16.
const std::array<MexVec2, 16>& awayDirections()
{
    static const std::array<MexVec2, 16> table = [] {
        std::array<MexVec2, 16> directions{MexVec2(1.0f, 0.0f), MexVec2(0.0f, 1.0f), MexVec2(-1.0f, 0.0f),
                                           MexVec2(0.0f, -1.0f)};
        // In sixteenths of pi, so 2 stands for pi/8 and 11 for 11 pi/16. All twelve lie strictly
        // between 0 and pi, so these directions have a positive y; only the fourth axis points to
        // negative y.
        const double sixteenths[12] = {2, 14, 6, 10, 1, 7, 13, 3, 9, 15, 5, 11};
        for (std::size_t i = 0; i < 12; ++i)
        {
            const double angle = std::numbers::pi * sixteenths[i] / 16.0;
            directions[4 + i] = MexVec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        }
        return directions;
    }();
    return table;
}

// Shared by all actors, so two that ask one after the other get different directions. 0 means the
// round is used up and number 16 comes next.
std::uint32_t gAwayIndex = 0;
} // namespace

// Takes over pGroundAnimator, which setGroundMover or the destructor deletes. The sensor, route
// follower and local planner receive this actor before refreshFromEntity has set its heading and
// filed it in a cell.
NavMobileActorImpl::NavMobileActorImpl(NavMobileActor* pFacade, W4dEntity* pEntity, NavManagerImpl* pSpace,
                                       NavLocomotionAnimator* pGroundAnimator, bool drivenRemotely,
                                       std::int32_t race)
    : NavSpaceBody(pSpace),
      state_(pEntity->globalTransform().position(), 0.0f),
      race_(race),
      pFacade_(pFacade),
      pEntity_(pEntity),
      lastStepTime_(W4dManager::instance().time()),
      turnRate_(0.5f * kPi),
      turnAcceleration_(10.0f * 0.5f * kPi),
      pGroundAnimator_(pGroundAnimator),
      pCurrentAnimator_(pGroundAnimator)
{
    pMovementPolicy_ = std::make_unique<NavWalkingPolicy>();
    pSensor_ = std::make_unique<NavMobileSensor>(*this);
    pRouteFollower_ = std::make_unique<NavRouteFollower>(this, &pSpace->groundGraph());
    pLocalPlanner_ = std::make_unique<NavLocalPlanner>(this);
    refreshFromEntity();
    if (pSpace->sync())
        pMotionSync_ = std::make_unique<NavMotionSync>(*this, drivenRemotely);
    // Read once and measured from the entity's origin: other methods add it to the position's z to
    // get the actor's top, so a later change of the bounding volume does not reach it.
    height_ = pEntity_->boundingVolume().box().maxCorner().z();
}

NavMobileActorImpl::~NavMobileActorImpl()
{
    // A group not yet dissolved is left too: it must not keep a member that is gone.
    if (group_.isSet())
        group_->remove(*pFacade_);
    // The cell lists the actor by plain pointer and would otherwise keep one to a destroyed
    // object.
    if (pCell_)
        pCell_->removeActor(this);
    pCell_ = nullptr;
    delete pFlyingAnimator_;
    pFlyingAnimator_ = nullptr;
    pFlightData_.reset();
    delete pGroundAnimator_;
    pGroundAnimator_ = nullptr;
    // This only points at one of the two animators deleted above and owns nothing, so it is
    // cleared and not deleted.
    pCurrentAnimator_ = nullptr;
    pTransition_.reset();
    pModeChooser_.reset();
    pLocalPlanner_.reset();
    pSensor_.reset();
    group_.reset();
    watch_.reset();
}

void NavMobileActorImpl::group(const CtlCountedPtr<NavGroup>& group) { group_ = group; }

// A group that is still alive is kept; only a dissolved one is left, first by taking the actor off
// its list and then by dropping the reference.
void NavMobileActorImpl::leaveDissolvedGroup()
{
    if (!group_.isSet() || !group_->dissolved())
        return;
    group_->remove(*pFacade_);
    group_.reset();
}

double NavMobileActorImpl::worldTime() const { return W4dManager::instance().time(); }

// Combines the two discs so that the larger of the two interaction extras counts once, not both. A
// mover with clearances 1.0 and 1.5 sweeps with radius 1.5 and margin 0.5; against an actor with
// 1.0 and 1.8 the radius here is 1.3, and the sum 2.8 is 1.0 + 1.8. Were that actor's interaction
// clearance 1.2, its plain 1.0 would be used and the sum would be 2.5.
bool NavMobileActorImpl::sweepContact(const NavSweptDisc& sweep, float& distance) const
{
    float radius = clearance_;
    if (!sweep.plainClearance)
        radius = std::max(clearance_, interactionClearance_ - sweep.margin);
    return sweepDiscAgainstDisc(sweep.origin, sweep.direction, sweep.length, sweep.radius,
                                groundPoint(state_.position), radius, distance);
}

namespace
{
// The tangents are taken to a disc widened by the hull margin, so a depth found there is that much
// too large. With a margin of 0.01 a depth of 0.05 becomes 0.04, and one of 0.006 becomes 0:
// within the margin only, not overlapping.
float reducedDepth(float depth, float margin) { return depth != 0.0f ? std::max(0.0f, depth - margin) : 0.0f; }
} // namespace

// Treats the other body as a point and widens this actor's disc by that body's clearance and the
// hull margin. The result is how deep the point lies inside the disc without the margin, or 0.
float NavMobileActorImpl::tangents(const MexPoint2d& position, float clearance, MexVec2& direction1, float& length1,
                                   MexVec2& direction2, float& length2) const
{
    const float margin = space()->hullMargin();
    const float depth = tangentsToDisc(position, clearance_ + clearance + margin, groundPoint(state_.position),
                                       direction1, length1, direction2, length2);
    return reducedDepth(depth, margin);
}

float NavMobileActorImpl::tangentsFor(const NavMobileActorImpl& actor, bool useInteractionClearance,
                                      MexVec2& direction1, float& length1, MexVec2& direction2, float& length2) const
{
    const float margin = space()->hullMargin();
    float own = clearance_;
    float other = actor.clearance_;
    if (useInteractionClearance)
    {
        // The same rule as in sweepContact: this actor's interaction extra counts only as far as
        // it exceeds the other's, whose full interaction clearance is used below.
        own = std::max(clearance_, interactionClearance_ - (actor.interactionClearance_ - actor.clearance_));
        other = actor.interactionClearance_;
    }
    const float depth = tangentsToDisc(groundPoint(actor.state_.position), own + other + margin,
                                       groundPoint(state_.position), direction1, length1, direction2, length2);
    return reducedDepth(depth, margin);
}

// Counts down from 16 to 1 and starts again, so the first call gives the last entry of the table
// and the seventeenth call repeats it.
MexVec2 NavMobileActorImpl::nextAwayDirection()
{
    const std::uint32_t number = gAwayIndex == 0 ? 16u : gAwayIndex;
    gAwayIndex = number - 1;
    return awayDirections()[number - 1];
}

// The unit vector from this actor towards the point. Where the two coincide there is no direction
// to normalise, so the next one of the shared round is taken; the same input can then give a
// different answer at each call.
void NavMobileActorImpl::awayDirection(const MexPoint2d& point, MexVec2& direction) const
{
    const float dx = point.x() - state_.position.x();
    const float dy = point.y() - state_.position.y();
    const float length = std::sqrt(dx * dx + dy * dy);
    direction = length > 0.0f ? MexVec2(dx / length, dy / length) : nextAwayDirection();
}

bool NavMobileActorImpl::crossesSegment(NavSegment& segment) const
{
    const MexPoint2d centre = groundPoint(state_.position);
    const float length = segment.ensureLength();
    const float reach = clearance_ * clearance_;
    // A segment without length has no direction to divide out, so it is tested as a point.
    // Touching counts as crossing in both cases.
    if (length == 0.0f)
        return segment.start.sqrDistance(centre) <= reach;
    return sqrDistanceToSegment(centre, segment.start, MexVec2(segment.start, segment.end, length), length) <= reach;
}

bool NavMobileActorImpl::exitDistance(const MexPoint2d& point, float radius, const MexVec2& direction,
                                      float& distance) const
{
    return exitDistanceFromDisc(point, radius, direction, groundPoint(state_.position), interactionClearance_,
                                distance);
}

void NavMobileActorImpl::appendOutline(float clearance, float margin, ctl_vector<MexPoint2d>& hull) const
{
    circleOutline(groundPoint(state_.position), clearance_, clearance + margin, clearance + 10.0f * margin, hull);
}

// Clamping the centre to the box gives the box's nearest point, which is the centre itself when it
// lies inside. For a box from 0 to 10 on both axes and an actor at (13, 14) that point is (10,
// 10), so they overlap from an interaction clearance of 5 upwards.
bool NavMobileActorImpl::overlapsBox(const MexAlignedBox2d& box) const
{
    const float x = std::clamp(state_.position.x(), box.xMin(), box.xMax());
    const float y = std::clamp(state_.position.y(), box.yMin(), box.yMax());
    const float dx = x - state_.position.x();
    const float dy = y - state_.position.y();
    return dx * dx + dy * dy <= interactionClearance_ * interactionClearance_;
}

bool NavMobileActorImpl::overlapsCircle(const MexCircle2d& circle) const
{
    const float reach = circle.radius() + interactionClearance_;
    return circle.centre().sqrDistance(groundPoint(state_.position)) <= reach * reach;
}

bool NavMobileActorImpl::asMobileActor(NavMobileActorImpl*& pActor) const
{
    pActor = const_cast<NavMobileActorImpl*>(this);
    return true;
}

// The reference is to a member rewritten at each call: one that is kept follows the actor only
// when anchor is called again.
const MexPoint2d& NavMobileActorImpl::anchor() const
{
    anchor_.set(state_.position.x(), state_.position.y());
    return anchor_;
}

void NavMobileActorImpl::print(std::ostream& out) const
{
    out << " Mobile actor at " << state_.position << " clearances " << static_cast<double>(clearance_) << " "
        << static_cast<double>(interactionClearance_) << '\n';
    motion_.print(out);
    out << '\n' << "race " << race_ << '\n';
}

// These are the walking attributes. In flight the attributes in force come from the flight data,
// so the new bits wait until setCurrentMode puts the actor back on the ground.
void NavMobileActorImpl::setAttributes(std::uint32_t bits)
{
    attributes_ = bits;
    if (state_.motionMode == NavMotionMode::GROUND)
        passAttributes_ = bits;
}

// The separate flag, not the value 0, says whether a subject is set, so bodies whose client data
// is 0 are not ignored by accident.
void NavMobileActorImpl::setIgnoredSubject(NavLogicObject subject)
{
    ignoredSubject_ = subject;
    hasIgnoredSubject_ = true;
}

void NavMobileActorImpl::clearIgnoredSubject()
{
    ignoredSubject_ = 0;
    hasIgnoredSubject_ = false;
}

NavLogicObject NavMobileActorImpl::logicObject() const { return pEntity_->clientData(); }

// An actor without a destination counts as arrived.
bool NavMobileActorImpl::hasArrived() const
{
    return !motion_.hasMotion() || motion_.motion()->state() == STEER_ARRIVED;
}

// Returns the destination that was replaced, which may be unset. An unset argument changes nothing
// and gives back an unset one; the destination already held is returned as it is, without being
// activated again or announced.
NavMobileActorImpl::Destination NavMobileActorImpl::setDestination(const Destination& destination)
{
    if (!destination.isSet())
        return Destination();
    // While a watch is set the group is kept, even when dissolved; setting, clearing or cancelling
    // the watch leaves it.
    if (!watch_.isSet())
        leaveDissolvedGroup();
    if (motion_.hasMotion() && motion_.motion().holder() == destination.holder())
        return destination;
    // Copied before setMotion replaces it, so that it can still be given its state and returned
    // below.
    Destination previous = motion_.motion();
    motion_.setMotion(destination);
    destination->activate();
    notify([this, &destination](NavMobileActorObserver& observer) {
        observer.destinationChanged(*pFacade_, destination);
    });
    destination->state(STEER_MOVE);
    if (lastStepTime_ == 0.0)
        lastStepTime_ = worldTime();
    refreshFromEntity();
    // The replaced destination is put back to moving too, so a caller who sets it again does not
    // start from an old arrival.
    if (previous.isSet())
        previous->state(STEER_MOVE);
    if (pModeChooser_)
        pModeChooser_->reset();
    return previous;
}

// Drops the watch as well as the destination and brings the actor to a halt, without telling the
// observers; stopAndClear tells them, but keeps the watch and leaves the speed alone.
void NavMobileActorImpl::cancelDestination()
{
    leaveDissolvedGroup();
    watch_.reset();
    checkSatisfied_ = true;
    motion_.releaseMotion();
    haltAtOnce();
    pLocalPlanner_->clear();
}

void NavMobileActorImpl::stopAndClear()
{
    pLocalPlanner_->clear();
    if (!watch_.isSet())
        leaveDissolvedGroup();
    // Observers are told while the destination is still held, before it is released on the next
    // line.
    notifyStopped();
    motion_.releaseMotion();
}

// Setting the watch that is already held keeps it but still marks the check as unsatisfied, so it
// is pending again.
void NavMobileActorImpl::setPeriodicCheck(const Watch& watch)
{
    leaveDissolvedGroup();
    if (watch.holder() != watch_.holder())
        watch_ = watch;
    checkSatisfied_ = false;
}

void NavMobileActorImpl::clearPeriodicCheck()
{
    leaveDissolvedGroup();
    watch_.reset();
    checkSatisfied_ = true;
}

// The destination is kept, unlike in cancelDestination. The actor counts as out of step with its
// entity until synchroniseWithEntity is called.
void NavMobileActorImpl::stop()
{
    pLocalPlanner_->clear();
    haltAtOnce();
    if (pCurrentAnimator_)
        pCurrentAnimator_->stop();
    resumeTime_ = kSuspended;
    synchronised_ = false;
}

void NavMobileActorImpl::synchroniseWithEntity()
{
    // Restarts the step clock at the present, so that the time spent stopped is not taken as part
    // of the next step.
    lastStepTime_ = worldTime();
    refreshFromEntity();
    if (pCurrentAnimator_)
        pCurrentAnimator_->restart();
    synchronised_ = true;
}

void NavMobileActorImpl::haltAtOnce()
{
    motion_.clearTurn();
    if (pGroundAnimator_)
    {
        // The animator reads the old state while it writes the new one into state_, so it needs a
        // copy that does not change under it.
        const NavBodyState copy = state_;
        NavLocomotionAnimator* pAnimator = pGroundAnimator_;
        if (state_.motionMode != NavMotionMode::GROUND && pFlyingAnimator_)
        {
            // A flier that halts levels out.
            if (auto* pFlying = dynamic_cast<NavFlyingAnimator*>(pFlyingAnimator_))
                pFlying->setTargetBank(0.0f);
            pAnimator = pFlyingAnimator_;
        }
        pAnimator->update(copy, worldTime(), state_, lastStepTime_, motion_);
    }
    // Cleared after the animator's update, which writes to state_ and could otherwise leave a
    // speed behind.
    state_.speed = 0.0f;
    turnSpeed_ = 0.0f;
}

// Takes ownership of the animator and deletes the one before. Passing the present one must do
// nothing, or it would be deleted and then kept.
void NavMobileActorImpl::setGroundMover(NavLocomotionAnimator* pAnimator)
{
    if (pAnimator == pGroundAnimator_)
        return;
    // The current pointer is let go before the deletion, so it does not point at a deleted
    // animator. An actor using its flying animator goes on using it.
    if (pCurrentAnimator_ == pGroundAnimator_)
        pCurrentAnimator_ = nullptr;
    delete pGroundAnimator_;
    pGroundAnimator_ = pAnimator;
    if (!pCurrentAnimator_)
        pCurrentAnimator_ = pAnimator;
}

// Owns its animator as setGroundMover does. The mode chooser is made with the first flying
// animator and goes when that is set to null; the other methods take a missing chooser to mean an
// actor that cannot choose its mode.
void NavMobileActorImpl::setFlyingMover(NavLocomotionAnimator* pAnimator)
{
    if (pAnimator == pFlyingAnimator_)
        return;
    if (pCurrentAnimator_ == pFlyingAnimator_)
        pCurrentAnimator_ = nullptr;
    delete pFlyingAnimator_;
    pFlyingAnimator_ = pAnimator;
    if (pAnimator)
    {
        if (!pModeChooser_)
            pModeChooser_ = std::make_unique<NavModeChooser>(this, state_.motionMode);
        // Must follow the assignment above, since refreshCover does nothing without a flying
        // animator.
        refreshCover();
    }
    else
        pModeChooser_.reset();
}

// Made on first use. Const methods such as passedObstacles cannot make it and test the pointer
// instead.
NavFlightData& NavMobileActorImpl::flightData()
{
    if (!pFlightData_)
        pFlightData_ = std::make_unique<NavFlightData>();
    return *pFlightData_;
}

float NavMobileActorImpl::currentTurnRate()
{
    return state_.motionMode == NavMotionMode::GROUND ? turnRate_ : flightData().maxTurnRate.asScalar();
}

// Changes the mode at once and drops any transition under way. Numbers outside 0 to 4 are ignored,
// and 0, 3 and 4 all mean the ground.
void NavMobileActorImpl::setMotionMode(std::int32_t mode)
{
    NavMotionMode chosen;
    switch (mode)
    {
    case 0:
    case 3:
    case 4: chosen = NavMotionMode::GROUND; break;
    case 1: chosen = NavMotionMode::HIGH_FLIGHT; break;
    case 2: chosen = NavMotionMode::LOW_FLIGHT; break;
    default: return;
    }
    // Comes first so that the animator restarted next is the one of the new mode.
    setCurrentMode(chosen);
    if (pCurrentAnimator_)
        pCurrentAnimator_->restart();
    // A held chooser keeps its own mode, so motionMode can then differ from the mode the actor is
    // really in.
    if (pModeChooser_ && !pModeChooser_->held())
        pModeChooser_->mode(chosen);
    pTransition_.reset();
}

// Policy, pass attributes, animator and graph must change together, and are left alone when the
// mode stays the same. The logic callback is made in either case.
void NavMobileActorImpl::setCurrentMode(NavMotionMode mode)
{
    if (mode != state_.motionMode)
    {
        if (mode == NavMotionMode::GROUND)
        {
            pMovementPolicy_ = std::make_unique<NavWalkingPolicy>();
            passAttributes_ = attributes_;
            pCurrentAnimator_ = pGroundAnimator_;
            pRouteFollower_->setGraph(&space()->groundGraph());
        }
        else
        {
            if (mode == NavMotionMode::HIGH_FLIGHT)
                pMovementPolicy_ = std::make_unique<NavHighFlightPolicy>();
            else
                pMovementPolicy_ = std::make_unique<NavLowFlightPolicy>();
            passAttributes_ = flightData().attributes;
            pCurrentAnimator_ = pFlyingAnimator_;
            // Only high flight follows the flying graph; low flight is routed over the ground
            // graph like walking.
            pRouteFollower_->setGraph(mode == NavMotionMode::HIGH_FLIGHT ? &space()->flyingGraph()
                                                                         : &space()->groundGraph());
        }
    }
    state_.motionMode = mode;
    if (NavLogicCallbacks* pCallbacks = space()->logicCallbacks())
        pCallbacks->motionModeChanged(logicObject(), mode);
}

// The mode chosen, which may be ahead of state_.motionMode, the mode the actor is in now.
NavMotionMode NavMobileActorImpl::motionMode() const
{
    return pModeChooser_ ? pModeChooser_->mode() : state_.motionMode;
}

void NavMobileActorImpl::holdMotionMode(NavMotionMode mode)
{
    if (!pModeChooser_)
        return;
    pModeChooser_->mode(mode);
    pModeChooser_->held(true);
}

// Gives the choice back, starting from the mode the actor is in and not from the one that was
// held.
NavMotionMode NavMobileActorImpl::releaseMotionMode()
{
    if (!pModeChooser_)
        return state_.motionMode;
    pModeChooser_->held(false);
    pModeChooser_->mode(state_.motionMode);
    return pModeChooser_->mode();
}

bool NavMobileActorImpl::isMotionModeHeld() const { return pModeChooser_ && pModeChooser_->held(); }

void NavMobileActorImpl::routeChanged()
{
    if (pModeChooser_)
        pModeChooser_->reset();
}

// Assumes constant speed and no turning: 2 seconds at speed 3.0 move the copy 6.0 along x. The
// entity itself is not moved.
void NavMobileActorImpl::predictedTransform(double seconds, MexTransform3d& out) const
{
    out = pEntity_->globalTransform();
    if (seconds != 0.0 && state_.speed != 0.0f)
        out.translate(MexVec3(static_cast<float>(seconds * state_.speed), 0.0f, 0.0f));
}

// The heading must be of unit length, as it becomes the x axis unchanged. The y axis is the
// heading turned a quarter to the left, (1, 0) giving (0, 1), and with z straight up any pitch or
// bank is lost.
void NavMobileActorImpl::placeAt(const MexPoint3d& point, const MexVec2& heading)
{
    const MexTransform3d placed(MexVec3(heading.x(), heading.y(), 0.0f), MexVec3(-heading.y(), heading.x(), 0.0f),
                                MexVec3(0.0f, 0.0f, 1.0f), point);
    pEntity_->globalTransform(placed);
    refreshFromEntity();
}

void NavMobileActorImpl::refreshFromEntity()
{
    const MexTransform3d& global = pEntity_->globalTransform();
    MexVec3 xAxis;
    global.xBasis(xAxis);
    // Only the part of the x axis on the ground counts: an axis of (0.6, 0, 0.8) has a ground
    // length of 0.6 and gives the heading (1, 0).
    const float length = std::sqrt(xAxis.x() * xAxis.x() + xAxis.y() * xAxis.y());
    // An x axis straight up or down has no direction on the ground: the heading stays.
    if (length > 0.0f)
        state_.heading.set(xAxis.x() / length, xAxis.y() / length);
    // The position is set before the two calls below, as both look up the space at
    // state_.position.
    state_.position = global.position();
    updateCellAndDomain();
    refreshCover();
}

void NavMobileActorImpl::updateCellAndDomain()
{
    NavGridCell* pCell = space()->grid().cellAt(state_.position.x(), state_.position.y());
    // Off the grid there is no cell: the actor is then taken out of its old one and listed in
    // none, so searches by cell do not meet it until it is back.
    if (pCell != pCell_)
    {
        if (pCell_)
            pCell_->removeActor(this);
        if (pCell)
            pCell->addActor(this);
        pCell_ = pCell;
    }
    // Outside every domain the entity stays where it is in the scene graph.
    W4dDomain* pDomain = space()->terrain().domainAt(state_.position);
    if (pDomain && pEntity_->containingDomain() != pDomain)
        pEntity_->attachTo(pDomain);
}

// Cover matters only to an actor that can fly, and needs no search where the whole level is
// interior; in both cases the old state stands.
void NavMobileActorImpl::refreshCover()
{
    if (!pFlyingAnimator_ || space()->wholeLevelInterior())
        return;
    coverState_ = space()->isUnderCover(state_.position) ? UNDER_COVER : IN_THE_OPEN;
}

bool NavMobileActorImpl::ignores(const NavSpaceBody& body) const
{
    const W4dEntity* pEntity = body.entity();
    return hasIgnoredSubject_ && pEntity && pEntity->clientData() == ignoredSubject_;
}

// Tells whether the actor could stand at its present spot as a walker: no obstacle it cannot pass,
// and no other actor, may touch its clearance circle widened by the hull margin.
bool NavMobileActorImpl::canLandHere() const
{
    const MexCircle2d spot(groundPoint(state_.position), clearance_ + space()->hullMargin());
    const float top = state_.position.z() + height_;

    // Uses the walking attributes, since passAttributes_ holds those of flight while the actor is
    // in the air.
    NavAttributeFilter passable(attributes_);
    passable.setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(top, true)));
    ctl_pvector<NavObstacle> obstacles;
    space()->obstaclesInCircle(spot, &passable, obstacles);
    if (!obstacles.empty())
        return false;

    ctl_pvector<NavMobileActor> actors;
    space()->actorsInCircle(spot, false, nullptr, actors);
    // The search finds the actor itself, which must not block its own landing. Others block when
    // they stand below its top, however far below; one at or above the top does not.
    for (const NavMobileActor* pActor : actors)
        if (&pActor->impl() != this && pActor->position().z() < top)
            return false;
    return true;
}

// Builds the filter of obstacles to leave out of a search. It may be unset, for high flight
// without attributes, and then nothing is left out.
CtlCountedPtr<NavObstacleFilter> NavMobileActorImpl::passedObstacles(bool withFlyOver) const
{
    const bool highFlight = state_.motionMode == NavMotionMode::HIGH_FLIGHT;
    std::uint32_t attributes = passAttributes_;
    // With pass attributes 1 and fly-over attributes 4, a high flier passes obstacles by 5.
    // Without flight data there is nothing to add.
    if (highFlight && withFlyOver && pFlightData_)
        attributes |= pFlightData_->flyOverAttributes;
    CtlCountedPtr<NavObstacleFilter> filter;
    if (attributes != 0)
        filter = CtlCountedPtr<NavObstacleFilter>(new NavAttributeFilter(attributes));
    // Walking and low flight both go beneath things and need headroom for the actor's height; high
    // flight does not ask for it.
    if (!highFlight)
    {
        CtlCountedPtr<NavObstacleFilter> headroom(new NavClearanceFilter(height_, false));
        if (filter.isSet())
            filter->setNext(headroom);
        else
            filter = headroom;
    }
    return filter;
}

// Sorts what lies around into moving actors and everything that stands still, so actors without
// speed are listed among the obstacles. Both lists are appended to, and the result counts only
// what this call added. With includeAll the ignored subject, fly-over obstacles and, for a high
// flier, actors not in high flight are kept in.
std::size_t NavMobileActorImpl::neighbourhood(float radius, bool includeAll, ctl_pvector<NavSpaceBody>& obstacles,
                                              ctl_pvector<NavMobileActorImpl>& actors) const
{
    const bool highFlight = state_.motionMode == NavMotionMode::HIGH_FLIGHT;
    // Headroom alone, the usual filter of a walker, stays on the stack; a longer chain is counted.
    const NavClearanceFilter headroom(height_, false);
    CtlCountedPtr<NavObstacleFilter> chain;
    const NavObstacleFilter* pFilter = &headroom;
    // Decides between the filter on the stack and a built one; chain must live as long as pFilter,
    // which may point into it.
    if (highFlight || passAttributes_ != 0)
    {
        chain = passedObstacles(!includeAll);
        pFilter = chain.isSet() ? &*chain : nullptr;
    }
    const std::size_t before = obstacles.size() + actors.size();
    obstacles.reserve(128);
    actors.reserve(128);
    const bool skipIgnored = !includeAll && hasIgnoredSubject_;
    const MexCircle2d around(groundPoint(state_.position), radius);
    // Kept from call to call for its storage.
    thread_local ctl_pvector<NavObstacle> found;
    found.clear();
    space()->obstaclesInCircle(around, pFilter, found);
    for (NavObstacle* pObstacle : found)
    {
        NavObstacleBody* pBody = pObstacle->body();
        if (skipIgnored && pBody->entity() && pBody->entity()->clientData() == ignoredSubject_)
            continue;
        obstacles.push_back(pBody);
    }

    thread_local ctl_pvector<NavMobileActor> near;
    near.clear();
    space()->actorsInCircle(around, true, nullptr, near);
    for (NavMobileActor* pActor : near)
    {
        NavMobileActorImpl& other = pActor->impl();
        // While pushing, actors that have a destination of their own are left out.
        if (pushing_ && other.hasMotion())
            continue;
        if (&other == this)
            continue;
        if (skipIgnored && other.logicObject() == ignoredSubject_)
            continue;
        const bool otherHigh = other.state_.motionMode == NavMotionMode::HIGH_FLIGHT;
        // A high flier is no concern of one below once its altitude reaches this actor's height; a
        // lower one is still listed.
        if (!highFlight && otherHigh && other.state_.altitude >= height_)
            continue;
        if (highFlight && !includeAll && !otherHigh)
            continue;
        if (other.state_.speed != 0.0f)
            actors.push_back(&other);
        else
            obstacles.push_back(&other);
    }
    return obstacles.size() + actors.size() - before;
}

bool NavMobileActorImpl::nearestBlockerOnStep(const MexVec2& direction, float length,
                                              const ctl_pvector<NavSpaceBody>& bodies, bool useInteractionClearance,
                                              float& distance, NavSpaceBody*& pBody) const
{
    // Squeezing narrows the plain clearance: a squeeze of 0.25 turns 2.0 into 1.5. It has no
    // effect on a sweep with interaction clearance.
    float radius = squeeze_ != 0.0f ? (1.0f - squeeze_) * clearance_ : clearance_;
    float margin = 0.0f;
    if (useInteractionClearance)
    {
        radius = interactionClearance_;
        // Tells each body how much of the sweep's radius is interaction extra, so that
        // sweepContact can leave that much off its own.
        margin = interactionClearance_ - clearance_;
    }
    NavSweptDisc sweep(groundPoint(state_.position), direction, length, radius);
    sweep.margin = margin;
    bool hit = false;
    float nearest = 0.0f;
    NavSpaceBody* pNearest = nullptr;
    for (NavSpaceBody* pCandidate : bodies)
    {
        const W4dEntity* pEntity = pCandidate->entity();
        // Set anew for each body, as the same sweep is used for all: the ignored subject is met at
        // its plain clearance even in a sweep with interaction clearance.
        sweep.plainClearance = !useInteractionClearance ||
                               (hasIgnoredSubject_ && pEntity && pEntity->clientData() == ignoredSubject_);
        float contact = 0.0f;
        // Of equal distances the first in the list wins. The outputs are written only on a hit, so
        // a caller's values survive a miss.
        if (pCandidate->sweepContact(sweep, contact) && (!hit || contact < nearest))
        {
            hit = true;
            nearest = contact;
            pNearest = pCandidate;
        }
    }
    if (hit)
    {
        distance = nearest;
        pBody = pNearest;
    }
    return hit;
}

bool NavMobileActorImpl::intersectSegment(const MexLine3d& segment, float& entry, float& exit) const
{
    return segmentThroughCylinder(segment.end1(), segment.end2(), segment.length(), groundPoint(state_.position),
                                  clearance_, state_.position.z(), state_.position.z() + height_, entry, exit);
}

// Observers are not owned, and nothing checks for duplicates: one added twice is told twice and
// has to be removed twice.
void NavMobileActorImpl::addObserver(NavMobileActorObserver* pObserver)
{
    if (!pObservers_)
    {
        pObservers_ = std::make_unique<ObserverList>();
        pObservers_->entries.reserve(4);
    }
    pObservers_->entries.push_back(pObserver);
}

void NavMobileActorImpl::removeObserver(NavMobileActorObserver* pObserver)
{
    if (!pObservers_)
        return;
    auto& entries = pObservers_->entries;
    const auto at = std::find(entries.begin(), entries.end(), pObserver);
    if (at == entries.end())
        return;
    // During a pass the entry is blanked and not erased, since erasing would shift the later ones
    // and the loop in notify would skip one.
    if (pObservers_->notifying != 0)
    {
        *at = nullptr;
        pObservers_->compactPending = true;
    }
    else
        entries.erase(at);
}

// Tells every observer in the order added. Passes may nest when an observer causes another
// notification, hence a count and not a flag. The actor must outlive the pass, as its list is used
// again after the last call.
template <typename Tell>
void NavMobileActorImpl::notify(Tell tell)
{
    if (!pObservers_)
        return;
    ObserverList& list = *pObservers_;
    ++list.notifying;
    // The length is read at every step: an observer added meanwhile is told in the same pass.
    for (std::size_t i = 0; i < list.entries.size(); ++i)
        if (NavMobileActorObserver* pObserver = list.entries[i])
            tell(*pObserver);
    // Only the outermost pass closes the gaps, since an inner one would shift entries under the
    // loops still running: a, null, b becomes a, b.
    if (--list.notifying == 0 && list.compactPending)
    {
        list.entries.erase(std::remove(list.entries.begin(), list.entries.end(), nullptr), list.entries.end());
        list.compactPending = false;
    }
}

// The destructor does not send this, so it has to be called before the actor is destroyed.
void NavMobileActorImpl::notifyActorDeleted()
{
    notify([this](NavMobileActorObserver& observer) { observer.actorDeleted(*pFacade_); });
}

void NavMobileActorImpl::notifyArrived()
{
    notify([this](NavMobileActorObserver& observer) { observer.arrived(*pFacade_); });
}

void NavMobileActorImpl::notifyFailed()
{
    notify([this](NavMobileActorObserver& observer) { observer.failed(*pFacade_); });
}

void NavMobileActorImpl::notifyCheckSucceeded()
{
    notify([this](NavMobileActorObserver& observer) { observer.checkSucceeded(*pFacade_); });
}

void NavMobileActorImpl::notifyStopped()
{
    notify([this](NavMobileActorObserver& observer) { observer.stopped(*pFacade_); });
}

// Counts entries, including those blanked during a pass and not yet removed.
std::size_t NavMobileActorImpl::observerEntries() const { return pObservers_ ? pObservers_->entries.size() : 0; }

std::ostream& operator<<(std::ostream& out, const NavMobileActorImpl& body)
{
    body.print(out);
    return out;
}
