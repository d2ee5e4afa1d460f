/*
 * Flies a weapon's projectile through navigation, settles what it may hit and whether it is drawn,
 * and turns the end of its flight into damage, fire, blood and a splash model. Navigation's
 * callbacks go to the impact effector, which is handed the projectile and calls back into its
 * impactOnEntity or radialDamage, so weapon data, race and shooter are read at the moment of
 * impact. Two pointers can go stale during a flight: the shooter is dropped through beNotified,
 * and the weapon data is looked up again in dataReloaded. The damage code therefore copes with
 * either being null.
 */
#include "game/logic/actors/projectile.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/impl/wieldermotion.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/weapondata.hpp"
#include "maths/circle2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "game/data/entityplans.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scaleplan.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
// Whether the local player's race sees an actor near the target's position.
constexpr float visibilityRadius = 5.0f;
} // namespace

VLLogProjectile::VLLogProjectile(const W4dEntity& model, NavProjectileSolution& shot, const EffectorPtr& effector,
                                 const VLPhysWeaponData* pWeaponData, const string& weaponName, VLPhysRace race,
                                 VLLogActor* pShooter, bool friendlyFireGuard)
    : NavProjectileOwner(VLLogScenario::instance().navigation(), model, shot),
      weaponName_(weaponName),
      pWeaponData_(pWeaponData),
      impactEffector_(effector),
      race_(race),
      pShooter_(pShooter)
{
    // Both registrations come before the hasBody test, so the destructor can undo them for a
    // projectile that never got a body too. The filter and the visibility are worked out once,
    // here; a shooter that comes into view later does not make a hidden projectile appear.
    if (pShooter_)
        pShooter_->attach(this);
    VLPhysDataParser::instance().addObserver(this);
    if (!hasBody())
        return;
    setCollisionFilter(shot, friendlyFireGuard);
    if (!visibleToLocalRace(shot))
        entity()->visible(false);
}

VLLogProjectile::~VLLogProjectile()
{
    // pShooter_ is already null when the shooter went first, so detach is not called on an actor
    // that has announced its end.
    VLPhysDataParser::instance().removeObserver(this);
    if (pShooter_)
        pShooter_->detach(this);
}

void VLLogProjectile::setCollisionFilter(NavProjectileSolution& shot, bool friendlyFireGuard)
{
    CtlCountedPtr<NavRaceFilter> filter;
    if (friendlyFireGuard)
    {
        // The actor aimed at is made an exception to the mask, so a shot deliberately aimed at a
        // friend can still hit it. A point target, or an actor without a navigation body, leaves
        // the mask without an exception.
        filter = CtlCountedPtr<NavRaceFilter>(new NavRaceMaskFilter(VLLogAIHelper::friendlyRaceMask(race_)));
        VLLogScenario& scenario = VLLogScenario::instance();
        const NavLogicObject aimed = shot.target() ? shot.target()->subject() : 0;
        if (aimed != 0 && scenario.hasActor(aimed))
            if (NavMobileActor* pAimed = vlLogNavigationBodyOf(scenario.actor(aimed)))
                filter->setExcept(CtlCountedPtr<NavRaceFilter>(new NavThisActorFilter(*pAimed)));
    }
    else if (pShooter_)
    {
        // An immobile shooter has no body in the flight's way.
        if (NavMobileActor* pBody = vlLogNavigationBodyOf(*pShooter_))
            filter = CtlCountedPtr<NavRaceFilter>(new NavThisActorFilter(*pBody));
    }
    // With neither a guard nor a shooter's body to pass through, navigation's own behaviour is
    // left as it is.
    if (filter.isSet())
        setFilter(filter);
}

// The first test that can decide does so. A seen shooter shows the projectile at once, an actor as
// target decides by its own visibility alone, and a shot at a bare point falls back on the actors
// around it. So a shot from an unseen shooter at an unseen actor stays hidden even when a seen
// actor stands beside the target.
bool VLLogProjectile::visibleToLocalRace(NavProjectileSolution& shot) const
{
    VLLogScenario& scenario = VLLogScenario::instance();
    const auto local = static_cast<VLPhysRace>(scenario.localRace());
    if (pShooter_ && pShooter_->isSeenByRace(local))
        return true;
    const NavTarget* pTarget = shot.target();
    if (!pTarget)
        return false;
    const NavLogicObject aimed = pTarget->subject();
    if (aimed != 0 && scenario.hasActor(aimed))
        return scenario.actor(aimed).isSeenByRace(local);
    const MexPoint3d at = pTarget->transform().position();
    ctl_pvector<NavMobileActor> near;
    scenario.navigation().actorsInCircle(MexCircle2d(MexPoint2d(at.x(), at.y()), visibilityRadius), false, near);
    for (auto it = near.rbegin(); it != near.rend(); ++it)
    {
        const NavLogicObject id = (*it)->entity().clientData();
        if (id != 0 && scenario.hasActor(id) && scenario.actor(id).isSeenByRace(local))
            return true;
    }
    return false;
}

// Without an effector the flight ends with no effect and answers 0.0; the two callbacks below keep
// the same rule.
double VLLogProjectile::landed(const MexTransform3d& final)
{
    return impactEffector_.isSet() ? impactEffector_->flightEnded(this, final) : 0.0;
}

double VLLogProjectile::hitGround(const MexTransform3d& final)
{
    return impactEffector_.isSet() ? impactEffector_->hitGround(this, final) : 0.0;
}

double VLLogProjectile::hitObject(const MexTransform3d& final, W4dEntity* pMet)
{
    return impactEffector_.isSet() ? impactEffector_->hitEntity(this, final, pMet) : 0.0;
}

double VLLogProjectile::impactOnEntity(const MexTransform3d& transform, W4dEntity* pEntity)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!pEntity || !pWeaponData_)
        return 0.0;
    // The entity leads to its actor through the world id in clientData. An id of 0, or one the
    // scenario does not know, is no victim and the hit is ignored.
    const std::uint32_t id = pEntity->clientData();
    if (id == 0 || !scenario.hasActor(id))
        return 0.0;
    VLLogActor& victim = scenario.actor(id);
    const VLPhysWeaponData& data = *pWeaponData_;
    // The product is cut towards zero, not rounded: damage 15 with a multiplier of 0.5 gives 7.5
    // and deals 7.
    const auto damage = static_cast<std::int32_t>(static_cast<float>(data.damage()) *
                                                  VLLogWeapon::damageMultiplier(data, victim));
    // In an open session each machine may run this for the same shot, so the damage is left to the
    // one where the firing race is local. When the shooter is gone the hit is still credited to
    // its race.
    if (!NetNetwork::instance().isSessionOpen() || VLLogNetwork::instance().isLocalRace(race_))
    {
        if (pShooter_)
            victim.takeDamage(damage, pShooter_, false);
        else
            victim.takeDamage(damage, race_, false);
    }
    const MexPoint3d at = transform.position();
    if (data.hasBurnData())
        victim.igniteFromWeapon(data.burnData(), at, race_);
    victim.physicalActor().spurtBlood(at, damage);
    return 0.0;
}

double VLLogProjectile::radialDamage(const MexTransform3d& transform)
{
    if (!pWeaponData_)
        return 0.0;
    // Despite its name this value is a distance, not an amount: each actor kept takes the full
    // damage of impactOnEntity, with no falloff towards the edge. With a radius of 5, an actor 3
    // units away along x and 4 along y lies exactly on the edge (9 + 16 = 25) and is hit. Height
    // does not enter the test.
    const float radius = pWeaponData_->radialDamage();
    const MexPoint3d at = transform.position();
    // The query counts a body by its clearance: only the actors standing within the radius are
    // kept. By world id, since a hit may end an actor before the next is reached.
    std::vector<std::uint32_t> ids;
    for (VLLogActor* pActor : VLLogAIHelper::actorsNear(at, radius, NavRaceMask(), 0, 0))
    {
        MexPoint3d position;
        pActor->position(&position);
        const float dx = position.x() - at.x();
        const float dy = position.y() - at.y();
        if (dx * dx + dy * dy <= radius * radius)
            ids.push_back(pActor->clientData());
    }
    double most = 0.0;
    VLLogScenario& scenario = VLLogScenario::instance();
    for (const std::uint32_t id : ids)
        if (scenario.hasActor(id))
            most = std::max(most, impactOnEntity(transform, scenario.actor(id).pEntity()));
    // impactOnEntity answers 0.0 on every path, so this maximum is 0.0 as well.
    return most;
}

void VLLogProjectile::dataReloaded()
{
    // The old pointer may refer to data the reload has replaced, so the weapon is found afresh by
    // the projectile's own copy of the name.
    pWeaponData_ = VLPhysDataParser::instance().weaponData(std::string_view(weaponName_.c_str()));
}

bool VLLogProjectile::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Event 0 is the one on which the shooter is dropped; other events change nothing and answer
    // true.
    if (event != 0)
        return true;
    if (pSubject == pShooter_)
        pShooter_ = nullptr;
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLLogProjectile& projectile)
{
    const void* pAddress = &projectile;
    return out << "VLLogProjectile " << pAddress << " start\n"
               << projectile.weaponName() << ' ' << static_cast<int>(projectile.race()) << ' '
               << static_cast<const void*>(projectile.shooter()) << '\n'
               << "VLLogProjectile " << pAddress << " end\n";
}

double VLLogImpactEffectorWeaponProjectile::flightEnded(VLLogProjectile*, const MexTransform3d&)
{
    // A flight that ends without meeting ground or entity does no damage, even for a weapon with a
    // radius.
    return 0.0;
}

double VLLogImpactEffectorWeaponProjectile::hitGround(VLLogProjectile* pProjectile, const MexTransform3d& transform)
{
    if (!pProjectile || !pProjectile->hasWeaponData() || !pProjectile->weaponData().hasRadialDamage())
        return 0.0;
    return splash(*pProjectile, transform);
}

double VLLogImpactEffectorWeaponProjectile::hitEntity(VLLogProjectile* pProjectile, const MexTransform3d& transform,
                                                      W4dEntity* pEntity)
{
    if (!pProjectile || !pProjectile->hasWeaponData())
        return 0.0;
    // The radius replaces the direct hit and does not add to it: the actor struck is hurt through
    // radialDamage like its neighbours, so it is not hit twice.
    if (pProjectile->weaponData().hasRadialDamage())
        return splash(*pProjectile, transform);
    return pProjectile->impactOnEntity(transform, pEntity);
}

double VLLogImpactEffectorWeaponProjectile::splash(VLLogProjectile& projectile, const MexTransform3d& transform)
{
    // Visibility governs the model only: a projectile flown hidden deals its damage without a
    // splash.
    if (W4dEntity* pEntity = projectile.entity(); pEntity && pEntity->visible())
        showSplashDamageEffect(transform, projectile.weaponData().radialDamage());
    return projectile.radialDamage(transform);
}

void perWrite(PerOstream& out, const VLLogImpactEffectorWeaponProjectile& effector)
{
    out << static_cast<const VLLogImpactEffector&>(effector);
}

void perRead(PerIstream& in, VLLogImpactEffectorWeaponProjectile& effector)
{
    in >> static_cast<VLLogImpactEffector&>(effector);
}

std::ostream& operator<<(std::ostream& out, const VLLogImpactEffectorWeaponProjectile& effector)
{
    const void* pAddress = &effector;
    return out << "VLLogImpactEffectorWeaponProjectile " << pAddress << " start\n"
               << "VLLogImpactEffectorWeaponProjectile " << pAddress << " end\n";
}

W4dEntity* showSplashDamageEffect(const MexTransform3d& transform, float radius)
{
    W4dEntity* pSplash = VLLogActorMaker::makeEntityOnGround("splash_damage", transform);
    if (!pSplash)
        return nullptr;
    if (pSplash->hasParent())
    {
        MexTransform3d placed = pSplash->globalTransform();
        placed.setPosition(transform.position());
        pSplash->globalTransform(placed);
    }
    W4dEntityAnimation* pUse = nullptr;
    if (!findEntityPlan(*pSplash, "use", &pUse))
    {
        // Without the animation there is no duration to time the deletion by, so the model is
        // deleted here and not left standing in the world.
        delete pSplash;
        return nullptr;
    }
    const double now = W4dManager::instance().time();
    const double duration = pUse->play(pSplash, now, 1, 0);
    // From here the deletion queue ends the entity, so a caller must neither delete it nor keep
    // the pointer past the animation. With a radius of 10 the size is 12, and with an animation of
    // 2 s the model grows until 0.1 s, shrinks from 1.8 to 1.9 s and is deleted at 2 s.
    W4dDeletionQueue::instance().add(pSplash, now + duration);
    const float size = radius * 1.2f;
    pSplash->propagateScalePlan(W4dEntity::ScalePlanPtr(new W4dSimpleUniformScalePlan(0.01f, size, 0.1)), now, 1, 0);
    pSplash->propagateScalePlan(W4dEntity::ScalePlanPtr(new W4dSimpleUniformScalePlan(size, 0.01f, 0.1)),
                                now + duration - 0.2, 1, 0);
    return pSplash;
}
