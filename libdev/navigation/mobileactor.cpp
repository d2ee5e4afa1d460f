/*
 * Offers game logic a mobile actor's navigation body by forwarding to a NavMobileActorImpl, which
 * this object creates, registers with the space and deletes. Movement, flight and settings go to
 * the implementation itself, while sight calls go to the sensor it holds. A few methods add
 * something of their own: giving a destination or a periodic check first ends idleness, and
 * isWayClear builds and runs an obstacle test here.
 */
#include "navigation/mobileactor.hpp"

#include "navigation/destination.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/segmenttest.hpp"
#include "navigation/sensor.hpp"
#include "navigation/terrain.hpp"

#include "maths/line3d.hpp"
#include "maths/point3d.hpp"
#include "world/entity.hpp"

#include <ostream>

// The implementation is given this object's address before construction has finished, so it may
// store the pointer but must not use the forwarding methods yet.
NavMobileActor::NavMobileActor(W4dEntity* pEntity, NavManager& space, bool drivenRemotely, const std::int32_t& race)
    : pImpl_(new NavMobileActorImpl(this, pEntity, &space.impl(), nullptr, drivenRemotely, race))
{
    // Registration waits until pImpl_ is set, so the space receives a fully built body.
    space.impl().addMobileActor(pImpl_);
}

NavMobileActor::~NavMobileActor()
{
    // The order matters: observers are told while the body still exists and is still registered,
    // then it leaves the space, and only then is it freed. The space is reached through pImpl_, so
    // deleting first would leave nothing to unregister with.
    pImpl_->notifyActorDeleted();
    pImpl_->space()->removeMobileActor(pImpl_);
    delete pImpl_;
}

void NavMobileActor::setClearance(float clearance) { pImpl_->clearance(clearance); }
float NavMobileActor::clearance() const { return pImpl_->clearance(); }
void NavMobileActor::setInteractionClearance(float clearance) { pImpl_->interactionClearance(clearance); }
float NavMobileActor::interactionClearance() const { return pImpl_->interactionClearance(); }
void NavMobileActor::setHeight(float height) { pImpl_->height(height); }
void NavMobileActor::setSpeed(float speed) { pImpl_->speed(speed); }
void NavMobileActor::setUphillSpeedFactor(float factor) { pImpl_->uphillFactor(factor); }
void NavMobileActor::setDownhillSpeedFactor(float factor) { pImpl_->downhillFactor(factor); }
// The angle type ends here; the implementation takes the plain number of radians per second.
void NavMobileActor::setTurnRate(MexRadians perSecond) { pImpl_->turnRate(perSecond.asScalar()); }
void NavMobileActor::setWalkStyle(std::int32_t style) { pImpl_->walkStyle(style); }
void NavMobileActor::setAttributes(std::uint32_t attributes) { pImpl_->setAttributes(attributes); }
void NavMobileActor::setWalksAcrossFluids(bool walks) { pImpl_->walksAcrossFluids(walks); }
void NavMobileActor::setRace(const std::int32_t& race) { pImpl_->race(race); }
std::int32_t NavMobileActor::race() const { return pImpl_->race(); }
void NavMobileActor::setIgnoredSubject(NavLogicObject subject) { pImpl_->setIgnoredSubject(subject); }
void NavMobileActor::clearIgnoredSubject() { pImpl_->clearIgnoredSubject(); }
void NavMobileActor::setIdle(bool idle) { pImpl_->idle(idle); }
bool NavMobileActor::isIdle() const { return pImpl_->idle(); }

const MexPoint3d& NavMobileActor::position() const { return pImpl_->position(); }
W4dEntity& NavMobileActor::entity() const { return *pImpl_->entity(); }

void NavMobileActor::setDestination(const Destination& destination)
{
    // Idleness is ended before the destination is handed over, so a caller need not call
    // setIdle(false) first. Cancelling or stopping does not set it again from here.
    pImpl_->idle(false);
    pImpl_->setDestination(destination);
}

const NavMobileActor::Destination& NavMobileActor::destination() const { return pImpl_->destination(); }
bool NavMobileActor::isMoving() const { return pImpl_->hasMotion(); }
bool NavMobileActor::hasArrived() const { return pImpl_->hasArrived(); }
void NavMobileActor::cancelDestination() { pImpl_->cancelDestination(); }
void NavMobileActor::stopAndClear() { pImpl_->stopAndClear(); }

void NavMobileActor::setPeriodicCheck(const Watch& watch)
{
    // A periodic check wakes the body in the same way as a destination does, whereas clearing the
    // check leaves the idle flag alone here.
    pImpl_->idle(false);
    pImpl_->setPeriodicCheck(watch);
}

void NavMobileActor::clearPeriodicCheck() { pImpl_->clearPeriodicCheck(); }

void NavMobileActor::stop() { pImpl_->stop(); }
void NavMobileActor::resumeAt(double worldTime) { pImpl_->resumeAt(worldTime); }
void NavMobileActor::synchroniseWithEntity() { pImpl_->synchroniseWithEntity(); }

// Returns a reference to the implementation's flight data, so changes made through it need no
// further call, and it must not be kept beyond the actor's life.
NavFlightData& NavMobileActor::flyingMotion() { return pImpl_->flightData(); }
void NavMobileActor::setGroundMover(NavLocomotionAnimator* pMover) { pImpl_->setGroundMover(pMover); }
void NavMobileActor::setFlyingMover(NavLocomotionAnimator* pMover) { pImpl_->setFlyingMover(pMover); }
bool NavMobileActor::canFly() const { return pImpl_->canFly(); }
// Takes a raw number where holdMotionMode takes the enumeration, which is what lets values such as
// 3 and 4 arrive and be mapped to GROUND.
void NavMobileActor::setMotionMode(std::int32_t mode) { pImpl_->setMotionMode(mode); }
NavMotionMode NavMobileActor::motionMode() const { return pImpl_->motionMode(); }
void NavMobileActor::holdMotionMode(NavMotionMode mode) { pImpl_->holdMotionMode(mode); }
NavMotionMode NavMobileActor::releaseMotionMode() { return pImpl_->releaseMotionMode(); }
bool NavMobileActor::isMotionModeHeld() const { return pImpl_->isMotionModeHeld(); }
bool NavMobileActor::canLandHere() const { return pImpl_->canLandHere(); }

// The sight methods act on the sensor inside the body, so the radius, the sightings and the
// sharing mask last as long as the actor does.
void NavMobileActor::setSightRadius(float radius) { pImpl_->sensor().setSightRadius(radius); }
float NavMobileActor::sightRadius() const { return pImpl_->sensor().sightRadius(); }

bool NavMobileActor::wasSeenBy(const std::int32_t& race, const double& seconds) const
{
    return pImpl_->sensor().seenWithin(race, seconds);
}

bool NavMobileActor::lastSeenPosition(const std::int32_t& race, MexPoint3d& position) const
{
    return pImpl_->sensor().lastSeenPosition(race, position);
}

void NavMobileActor::updateSight() { pImpl_->sensor().update(); }
void NavMobileActor::setSightSharedWith(const NavRaceMask& races) { pImpl_->sensor().setSharedWith(races); }
const NavRaceMask& NavMobileActor::sightSharedWith() const { return pImpl_->sensor().sharedWith(); }

bool NavMobileActor::intersectSegment(const MexLine3d& segment, float& entry, float& exit) const
{
    return pImpl_->intersectSegment(segment, entry, exit);
}

void NavMobileActor::addObserver(NavMobileActorObserver* pObserver) { pImpl_->addObserver(pObserver); }
void NavMobileActor::removeObserver(NavMobileActorObserver* pObserver) { pImpl_->removeObserver(pObserver); }

// The implementation prints its own state between the address line and a closing line break, so
// the output spans several lines.
std::ostream& operator<<(std::ostream& out, const NavMobileActor& actor)
{
    out << "NavMobileActor " << static_cast<const void*>(&actor) << '\n';
    actor.impl().print(out);
    return out << '\n';
}

// The distance is written on each call, so pDistance must not be null. The client data is written
// only with WAY_BLOCKED_BY_OBJECT; after the other answers it keeps the caller's value.
NavMobileActor::WayTest NavMobileActor::isWayClear(const MexPoint3d& point, float* pDistance,
                                                   std::uint32_t* pClientData) const
{
    constexpr float RAISE = 0.5f;
    NavManagerImpl& space = *pImpl_->space();
    const MexPoint3d& at = position();
    // Both ends are set from the terrain, not from the z values of the body or the point. With
    // ground at 3 under the actor and 7 under the point the segment runs from 3.5 to 7.5, even if
    // the actor is flying.
    const MexPoint3d from(at.x(), at.y(), space.terrain().height(at.x(), at.y()) + RAISE);
    const MexPoint3d to(point.x(), point.y(), space.terrain().height(point.x(), point.y()) + RAISE);
    const MexLine3d segment(from, to);
    NavSegmentTest test(space.facade());
    // Other actors are left out because they may move away; the answer concerns obstacles only.
    test.setTestActors(false);
    // The segment is straight while the ground is not, so a rise between the two ends could cut
    // it. Leaving the ground out keeps a hill from being reported as a blocked way.
    test.setTestGround(false);
    // Starts as the full length, which is the answer when nothing is hit; the test replaces it
    // with the distance of the first obstacle.
    float distance = segment.length();
    W4dEntity* pEntity = nullptr;
    const NavSegmentTest::Hit hit = test.firstHit(segment, distance, pEntity);
    *pDistance = distance;
    if (hit == NavSegmentTest::NOTHING)
        return WAY_CLEAR;
    // A hit of another kind, or an object hit that names no entity, is reported as plainly
    // blocked. This also guards the dereference of pEntity below.
    if (hit != NavSegmentTest::OBJECT || !pEntity)
        return WAY_BLOCKED;
    *pClientData = pEntity->clientData();
    return WAY_BLOCKED_BY_OBJECT;
}
