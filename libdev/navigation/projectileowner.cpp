/*
 * Launches a projectile in the constructor: it finds the domain at the muzzle, places an entity
 * there, attaches the motion plan and hands the entity to a ballistic body. The ending callbacks
 * answer 0 unless a derived class overrides them.
 */
#include "navigation/projectileowner.hpp"

#include "navigation/ballisticbody.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/manager.hpp"
#include "navigation/terrain.hpp"

#include "maths/transform3d.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <ostream>

NavProjectileOwner::NavProjectileOwner(NavManager& space, const W4dEntity& model, NavProjectileSolution& solution)
{
    const MexTransform3d muzzle = solution.mount().currentMuzzleTransform();
    W4dDomain* pDomain = space.terrain().domainAt(muzzle.position());
    if (!pDomain)
        return;
    const MexTransform3d& frame = pDomain->globalTransform();
    MexTransform3d local;
    // The entity is created under the domain, so the muzzle's world transform must first be
    // expressed in the domain's frame.
    frame.transformInverse(muzzle, local);
    auto* pEntity = new W4dEntity(model, pDomain, local);

    std::int32_t hitKind = 0;
    double timeToImpact = 0.0;
    const NavProjectileSolution::PlanPtr plan = solution.launchPlan(frame, hitKind, timeToImpact);
    // One reading of the clock serves both the plan's start and the impact time: at 100 with 2.5
    // seconds to go, impact is at 102.5.
    const double now = W4dManager::instance().time();
    pEntity->entityPlanForEdit().motionPlan(plan, now, 1, 0);

    // The derived part of this object is not yet constructed, so a virtual call made on it now
    // would reach the base versions.
    pBody_ = new NavBallisticBody(this, space, pEntity, plan->duration());
    pBody_->hitKind(hitKind);
    pBody_->impactTime(now + timeToImpact);
}

NavProjectileOwner::~NavProjectileOwner()
{
    delete pBody_;
}

double NavProjectileOwner::landed(const MexTransform3d&)
{
    return 0.0;
}

double NavProjectileOwner::hitGround(const MexTransform3d&)
{
    return 0.0;
}

double NavProjectileOwner::hitObject(const MexTransform3d&, W4dEntity*)
{
    return 0.0;
}

void NavProjectileOwner::setFilter(const CtlCountedPtr<NavRaceFilter>& filter)
{
    // Without a body the filter is dropped, not kept for later.
    if (pBody_)
        pBody_->setFilter(filter);
}

W4dEntity* NavProjectileOwner::entity() const
{
    return pBody_ ? pBody_->entity() : nullptr;
}

std::ostream& operator<<(std::ostream& out, const NavProjectileOwner& owner)
{
    if (owner.hasBody())
        return out << "NavProjectileOwner " << *owner.body();
    return out << "NavProjectileOwner with no projectile";
}
