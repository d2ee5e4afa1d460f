/*
 * Forwards the calls on a navigation space to the one NavManagerImpl that the constructor creates
 * and the destructor deletes, so no other state is kept here. Queries hand the caller's output
 * container straight to the implementation, which fills it. The exception is stepAsidePoint, which
 * does its own work: it runs a free position search around the blocking actor and turns the flat
 * spot found into a point with a height.
 */
#include "navigation/manager.hpp"

#include "navigation/freepositionsearch.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/racefilter.hpp"
#include "navigation/terrain.hpp"

#include "maths/point3d.hpp"

#include <ostream>

// The implementation receives this object's address while pImpl_ is still unset, so its
// constructor may keep the pointer but must not call back through the forwarding methods.
NavManager::NavManager(NavTerrain* pTerrain, NavRaceRelations* pRaces, float leafSize, bool networkGame)
    : pImpl_(new NavManagerImpl(this, pTerrain, pRaces, leafSize, networkGame))
{
}

NavManager::~NavManager()
{
    delete pImpl_;
}

void NavManager::update() { pImpl_->update(); }
NavTerrain& NavManager::terrain() const { return pImpl_->terrain(); }
NavRaceRelations& NavManager::raceRelations() const { return pImpl_->raceRelations(); }
NavClearanceTable& NavManager::clearanceTable() const { return pImpl_->clearanceTable(); }
void NavManager::setLogicCallbacks(NavLogicCallbacks* pCallbacks) { pImpl_->setLogicCallbacks(pCallbacks); }
bool NavManager::isInteriorLevel() const { return pImpl_->wholeLevelInterior(); }
// The look-ahead is narrowed to float here, while the wait time and the two line-of-sight
// intervals below are passed on as double.
void NavManager::setLookaheadTime(double seconds) { pImpl_->lookaheadTime(static_cast<float>(seconds)); }
void NavManager::setCircleObstacleThreshold(float threshold) { pImpl_->circleObstacleThreshold(threshold); }
void NavManager::setBarrierObstacleThreshold(float threshold) { pImpl_->barrierObstacleThreshold(threshold); }
void NavManager::setGroupSeparationThreshold(float threshold) { pImpl_->groupSeparationThreshold(threshold); }
void NavManager::setMoveOutOfWayThreshold(float threshold) { pImpl_->moveOutOfWayThreshold(threshold); }
void NavManager::setMoveOutOfWayWaitTime(double seconds) { pImpl_->moveOutOfWayWaitTime(seconds); }
void NavManager::setOffScreenLosInterval(double seconds) { pImpl_->offScreenLosInterval(seconds); }
void NavManager::setOnScreenLosInterval(double seconds) { pImpl_->onScreenLosInterval(seconds); }
void NavManager::setFluidAttributes(std::uint32_t attributes) { pImpl_->fluidAttributes(attributes); }
// The same query as the overload below with a null filter, so no actor is left out because of its
// race.
std::size_t NavManager::actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                       ctl_pvector<NavMobileActor>& out) const
{
    return pImpl_->actorsInCircle(circle, useInteractionClearance, nullptr, out);
}

std::size_t NavManager::actorsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                       const NavRaceFilter* pExclude, ctl_pvector<NavMobileActor>& out) const
{
    return pImpl_->actorsInCircle(circle, useInteractionClearance, pExclude, out);
}

std::size_t NavManager::objectsInCircle(const MexCircle2d& circle, bool useInteractionClearance,
                                        const NavRaceFilter* pActorExclude, const NavObstacleFilter* pObstacleExclude,
                                        ctl_vector<NavLogicObject>& out) const
{
    return pImpl_->objectsInCircle(circle, useInteractionClearance, pActorExclude, pObstacleExclude, out);
}

bool NavManager::isUnderCover(const MexPoint3d& point) const { return pImpl_->isUnderCover(point); }

void NavManager::obstaclesInCircle(const MexCircle2d& circle, const NavObstacleFilter* pExclude,
                                   ctl_pvector<NavObstacle>& out) const
{
    pImpl_->obstaclesInCircle(circle, pExclude, out);
}

// The result is written to out only on success; after false it still holds what the caller put
// there.
bool NavManager::stepAsidePoint(const NavMobileActor& blocked, const NavMobileActor& blocker,
                                const MexVec2& direction, MexPoint3d& out) const
{
    // The roles swap names here: the blocker is the one that steps aside, and the blocked actor is
    // the one that passes.
    const NavMobileActorImpl& stepper = blocker.impl();
    const NavMobileActorImpl& passer = blocked.impl();
    const MexPoint2d from(stepper.position().x(), stepper.position().y());
    // The search starts at the stepper's own position and uses its clearance, since the spot has
    // to fit the body that moves, not the one that wants to get by.
    NavFreePositionSearch search(*pImpl_, from, stepper.clearance(), {}, {}, false);
    MexPoint2d spot;
    if (!search.findStepAside(stepper, passer, MexPoint2d(passer.position().x(), passer.position().y()), direction,
                              spot))
        return false;
    // The search works in the plane, so the height is taken from the terrain at the new spot, not
    // from where the stepper stands now. With ground at 12 there, a walker gets z 12, and a flyer
    // with altitude 5 gets 17.
    float z = pImpl_->terrain().height(spot.x(), spot.y());
    if (stepper.currentMotionMode() != NavMotionMode::GROUND)
        z += stepper.state().altitude;
    out.set(spot.x(), spot.y(), z);
    return true;
}

std::ostream& operator<<(std::ostream& out, const NavManager& space)
{
    return out << space.impl();
}

std::uint32_t NavManager::writeSyncPacket(std::uint8_t* buffer, std::uint32_t capacity, double lead)
{
    return pImpl_->writeSyncPacket(buffer, capacity, lead);
}

bool NavManager::readSyncPacket(const std::uint8_t* body, std::size_t length)
{
    return pImpl_->readSyncPacket(body, length);
}
