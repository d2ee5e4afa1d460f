/*
 * Steps a projectile's body from launch to impact. Each update takes the entity's present
 * position, tests the segment from the last one, and either stores the position for the next frame
 * or ends the flight. Ending it stops the entity, places it, reports the outcome to the owner and
 * settles who deletes the entity. update does not check finished_, so a finished body must not be
 * stepped again or its owner would be told twice.
 */
#include "navigation/ballisticbody.hpp"

#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/projectileowner.hpp"
#include "navigation/spacebody.hpp"
#include "navigation/terrain.hpp"

#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <ostream>

// Until impactTime and hitKind are set from the launch plan, the impact time equals the end time
// and the hit kind is 0, so only actors are tested for.
NavBallisticBody::NavBallisticBody(NavProjectileOwner* pOwner, NavManager& space, W4dEntity* pEntity, double duration)
    : endTime_(W4dManager::instance().time() + duration), impactTime_(endTime_),
      lastPosition_(pEntity->globalTransform().position()), pSpace_(&space.impl()), pOwner_(pOwner), pEntity_(pEntity)
{
    pSpace_->addBallisticBody(this);
}

NavBallisticBody::~NavBallisticBody()
{
    // The space has unlinked a finished body already; one deleted in flight leaves here.
    pSpace_->removeBallisticBody(this);
    if (ownsEntity_)
        delete pEntity_;
}

namespace
{
const NavRaceFilter* filterOf(const CtlCountedPtr<NavRaceFilter>& filter)
{
    return filter.isSet() ? filter.operator->() : nullptr;
}
} // namespace

void NavBallisticBody::setFilter(const CtlCountedPtr<NavRaceFilter>& filter)
{
    // Compares the filter objects by address, not by what they match; two unset filters count as
    // equal.
    if (filterOf(filter) != filterOf(filter_))
        filter_ = filter;
}

void NavBallisticBody::update(double now)
{
    bool done = now >= endTime_;
    MexTransform3d placed = pEntity_->globalTransform();
    const MexPoint3d position = placed.position();
    Outcome outcome = LANDED;
    W4dEntity* pMet = nullptr;

    // An entity that has not moved gives a segment of no length, so the tests are skipped and only
    // the end time can finish the flight.
    if (position.sqrEuclideanDistance(lastPosition_) != 0.0f)
    {
        const MexLine3d flown(lastPosition_, position);
        bool met = false;
        float distance = 0.0f;
        NavMobileActorImpl* pActor = nullptr;
        // Actors come first: a hit here skips the ground or obstacle test for this frame.
        if (pSpace_->nearestActorOnSegment(flown, filterOf(filter_), pActor, distance))
        {
            met = true;
            outcome = ACTOR;
            pMet = pActor->entity();
        }
        // Only the impact the launch plan predicted is tested, and only from its time on.
        else if (now >= impactTime_ && hitKind_ == GROUND)
        {
            if (pSpace_->terrain().intersectGround(flown, distance))
            {
                met = true;
                outcome = GROUND;
            }
        }
        else if (now >= impactTime_ && hitKind_ == OBSTACLE)
        {
            NavObstacleBody* pObstacle = nullptr;
            if (pSpace_->nearestObstacleOnSegment(flown, nullptr, pObstacle, distance))
            {
                met = true;
                pMet = pObstacle->entity();
                // An obstacle without an entity is reported as ground, since hitObject would have
                // nothing to pass on.
                outcome = pMet ? OBSTACLE : GROUND;
            }
        }
        if (met)
        {
            MexPoint3d contact;
            flown.pointAtDistance(distance, contact);
            placed.setPosition(contact);
            done = true;
        }
    }
    lastPosition_ = position;

    if (!done)
        return;
    // The motion plans go first, as they would otherwise keep moving the entity away from the
    // contact point.
    pEntity_->entityPlanForEdit().clearMotionPlans();
    pEntity_->globalTransform(placed);
    double stay = 0.0;
    switch (outcome)
    {
    case LANDED:
        stay = pOwner_->landed(placed);
        break;
    case GROUND:
        stay = pOwner_->hitGround(placed);
        break;
    case OBSTACLE:
    case ACTOR:
        stay = pOwner_->hitObject(placed, pMet);
        break;
    }
    // A positive stay hands the entity to the queue: at time 100 a stay of 3 means deletion at
    // 103. Ownership must be dropped with it, or the destructor would delete the entity too.
    // Otherwise the entity goes with this body.
    if (stay > 0.0)
    {
        W4dDeletionQueue::instance().add(pEntity_, now + stay);
        ownsEntity_ = false;
    }
    finished_ = true;
}

std::ostream& operator<<(std::ostream& out, const NavBallisticBody& body)
{
    return out << "NavBallisticBody at " << body.lastPosition() << " impact " << body.impactTime() << " end "
               << body.endTime() << " hit kind " << body.hitKind() << (body.finished() ? " finished" : " flying")
               << (body.ownsEntity() ? "" : ", entity queued for deletion");
}
