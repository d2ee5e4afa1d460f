/*
 * Gives a weapon one shot model per missile timing of its data and uses these models to test lines
 * of fire, to steer the wielder into range and to launch projectiles. buildAnimationData must have
 * run before anything can be tested or fired. startAttacking then lends the shots a target and an
 * approach goal, fire picks a shot and schedules the strike, strike launches along it, and
 * stopAttacking takes target and goal back. The state sits in one owned implementation object,
 * which is also what gets saved. The linear and arced weapons differ mainly in the shot they make.
 */
#include "game/logic/actors/projectileweapon.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/projectileweaponimpl.hpp"
#include "game/logic/actors/impl/wieldermotion.hpp"
#include "game/logic/actors/projectile.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/spell.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/weapondata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "navigation/approachactorgoal.hpp"
#include "navigation/approachpointgoal.hpp"
#include "navigation/arcedprojectilesolution.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/linearprojectilesolution.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/pointtarget.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <numbers>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// The animation id of the plans that pose the model while the launch offsets are measured.
constexpr std::uint32_t posingAnimationId = 45678;

// A ranged destination faces the target within 2 degrees.
double facingCosine()
{
    // About 0.9994, computed on first use and given to both kinds of approach goal.
    static const double cosine = std::cos(2.0 * std::numbers::pi / 180.0);
    return cosine;
}

double simulationNow()
{
    // Strikes are scheduled on this clock, while the animations are played on W4dManager's world
    // time. The two must not be mixed in one sum.
    return SimManager::instance().simTime().time();
}

bool isBlocked(NavAttackResult code)
{
    return code == ATTACK_BLOCKED || code == ATTACK_BLOCKED_BY_OBJECT || code == ATTACK_BLOCKED_BY_ACTOR;
}

// Holds a shot model's target for one test and puts the previous one back after it.
class TargetScope
{
public:
    // The test target is usually a local or a passing one, while the shot may be in the middle of
    // an attack with its own target. pBefore_ is read before the body sets the new target. The
    // shot and the test target must both outlive the scope.
    TargetScope(NavFiringSolution& shot, NavTarget& target) : shot_(shot), pBefore_(shot.target())
    {
        shot.target(&target);
    }
    ~TargetScope()
    {
        // A shot that had no target goes back to having none, so it is not left pointing at the
        // test target.
        if (pBefore_)
            shot_.target(pBefore_);
        else
            shot_.clearTarget();
    }
    // A copy would put the old target back a second time, possibly over one set since.
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    NavFiringSolution& shot_;
    NavTarget* pBefore_;
};

// One shot model's fire test: the code and, where the shot has them, the blocker's world id and
// the aim point (the point where the line of fire is blocked when it is, else the shot's aim
// point once the target is in range and within the vertical reach).
NavAttackResult testShot(NavProjectileSolution& shot, std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint)
{
    W4dEntity* pBlocker = nullptr;
    MexPoint3d hitPoint;
    const NavAttackResult code = shot.checkLineOfFire(pBlocker, hitPoint);
    // The id is written only when there is a blocker, so callers set it to 0 beforehand.
    if (pBlockingActorId && pBlocker)
        *pBlockingActorId = pBlocker->clientData();
    if (pAimPoint)
    {
        // For the codes below ATTACK_NOT_AIMED the aim point is left as the caller had it;
        // fireTestAtPoint relies on this by starting from its own point.
        if (isBlocked(code))
            *pAimPoint = hitPoint;
        else if (code >= ATTACK_NOT_AIMED)
            shot.aimPoint(*pAimPoint);
    }
    return code;
}
} // namespace

VLLogProjectileWeaponAnimationData::VLLogProjectileWeaponAnimationData(const VLPhysMissileTiming* pEntry,
                                                                       W4dEntityAnimation* pAnimation,
                                                                       const ShotPtr& shot)
    : pEntry_(pEntry), pAnimation_(pAnimation), shot_(shot)
{
}

std::ostream& operator<<(std::ostream& out, const VLLogProjectileWeaponAnimationData& data)
{
    const void* pAddress = &data;
    // The entry is dereferenced, so it must still be valid here; the animation may be null, as
    // only its address is printed.
    return out << "VLLogProjectileWeaponAnimationData " << pAddress << " start\n"
               << data.entry().animationName() << ' ' << data.entry().delay() << ' '
               << static_cast<const void*>(data.animation()) << '\n'
               << "VLLogProjectileWeaponAnimationData " << pAddress << " end\n";
}

VLLogProjectileWeaponImpl::VLLogProjectileWeaponImpl(const CtlCountedPtr<VLLogImpactEffector>& effector)
    : impactEffector_(effector)
{
}

VLLogProjectileWeaponImpl::~VLLogProjectileWeaponImpl()
{
    // The approach goal is the one raw pointer owned here. The launch link belongs to the weapon's
    // entity, and the current shot to animationData_.
    delete pRangedDestination_;
}

std::ostream& operator<<(std::ostream& out, const VLLogProjectileWeaponImpl& impl)
{
    const void* pAddress = &impl;
    out << "VLLogProjectileWeaponImpl " << pAddress << " start\n"
        << static_cast<const void*>(impl.pLaunchLink_) << ' ' << static_cast<const void*>(impl.pRangedDestination_)
        << ' ' << static_cast<const void*>(impl.pCurrentShot_) << ' ' << impl.friendlyFireGuard_ << '\n';
    for (const VLLogProjectileWeaponAnimationData& data : impl.animationData_)
        out << data;
    return out << "VLLogProjectileWeaponImpl " << pAddress << " end\n";
}

// No shots are built here: makeShot belongs to the derived classes, which do not exist yet while
// this constructor runs. Their own constructors call initialise.
VLLogProjectileWeapon::VLLogProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon, W4dEntity* pEntity,
                                             const EffectorPtr& effector)
    : VLLogWeapon(pWielder, pWeapon, pEntity), pProjectileImpl_(new VLLogProjectileWeaponImpl(effector))
{
}

// For loading: the body stays null until perRead supplies it. The destructor, print and
// hasProjectileModel allow for that; the other accessors do not.
VLLogProjectileWeapon::VLLogProjectileWeapon(PerConstructor)
    : VLLogWeapon(PerConstructor{}), pProjectileImpl_(nullptr)
{
}

VLLogProjectileWeapon::~VLLogProjectileWeapon()
{
    // The shots let go of target and goal first, because deleting the body deletes the goal before
    // its list of shots is destroyed. A shot is counted and may also be held elsewhere.
    if (pProjectileImpl_)
        for (const VLLogProjectileWeaponAnimationData& data : pProjectileImpl_->animationData_)
        {
            data.shot().clearTarget();
            data.shot().clearApproachGoal();
        }
    delete pProjectileImpl_;
}

VLLogProjectileWeapon::EffectorPtr VLLogProjectileWeapon::impactEffectorFor(const VLPhysWeaponData& data,
                                                                          VLPhysRace race)
{
    // A spell's projectiles carry a casterless spell of the weapon's spell for the race.
    if (data.type() == SPELL_RANGED_LINEAR)
        return VLLogSpell::createImpactEffector(std::string_view(data.spellName().c_str(), data.spellName().length()),
                                                race);
    static const EffectorPtr shared(new VLLogImpactEffectorWeaponProjectile);
    return shared;
}

void VLLogProjectileWeapon::setFriendlyFireGuard(bool on)
{
    // Read at launch and handed to the projectile, so a change does not touch those already in
    // flight.
    pProjectileImpl_->friendlyFireGuard_ = on;
}

bool VLLogProjectileWeapon::friendlyFireGuard() const
{
    return pProjectileImpl_->friendlyFireGuard_;
}

const VLLogProjectileWeapon::EffectorPtr& VLLogProjectileWeapon::impactEffector() const
{
    return pProjectileImpl_->impactEffector_;
}

std::size_t VLLogProjectileWeapon::nAnimations() const
{
    return pProjectileImpl_->animationData_.size();
}

const VLLogProjectileWeaponAnimationData& VLLogProjectileWeapon::animationData(std::size_t index) const
{
    return pProjectileImpl_->animationData_[index];
}

NavApproachGoal* VLLogProjectileWeapon::rangedDestination() const
{
    // Null unless an attack is running, and also during one when the wielder is immobile or has no
    // navigation body.
    return pProjectileImpl_->pRangedDestination_;
}

W4dEntity* VLLogProjectileWeapon::launchLink() const
{
    return pProjectileImpl_->pLaunchLink_;
}

NavProjectileSolution* VLLogProjectileWeapon::currentShot() const
{
    return pProjectileImpl_->pCurrentShot_;
}

bool VLLogProjectileWeapon::hasProjectileModel() const
{
    return pProjectileImpl_ && pProjectileImpl_->projectileModel_.isSet();
}

W4dEntity* VLLogProjectileWeapon::projectileModel() const
{
    return hasProjectileModel() ? &*pProjectileImpl_->projectileModel_ : nullptr;
}

MexTransform3d VLLogProjectileWeapon::launchTransform(const VLPhysMissileTiming& entry, const MexPoint3d& launchOffset)
{
    // The angle is negated because the launch angle and this Euler angle count in opposite
    // directions: a launch angle of 0.5 radians becomes -0.5. The offset is expressed in the frame
    // of the entity that the shot is made for.
    return MexTransform3d(MexEulerAngles(MexRadians(0.0f), MexRadians(-entry.launchAngle()), MexRadians(0.0f)),
                          launchOffset);
}

bool VLLogProjectileWeapon::isOmnidirectional(const VLPhysWeaponData& data)
{
    // The arc is compared in radians, so the limit is about 3.124. An arc of 3.0 (about 172
    // degrees) keeps its fire arcs, while one of 3.13 counts as all round and makeShot then passes
    // no arc tangents.
    static const float limit = static_cast<float>(179.0 * std::numbers::pi / 180.0);
    return data.horizontalFireArc() >= limit;
}

void VLLogProjectileWeapon::setUp()
{
    buildAnimationData();
}

// Throws away the shots and builds them again from the weapon data and the current entity.
// Pointers handed out earlier, such as those startAttacking put into a fire test list, do not
// count as current afterwards. Without an entity the list stays empty, so fire tests answer
// ATTACK_TOO_FAR and fire does nothing.
void VLLogProjectileWeapon::buildAnimationData()
{
    VLLogProjectileWeaponImpl& impl = *pProjectileImpl_;
    // Reset before the list is cleared, since it points at a shot in that list; strike launches
    // nothing until fire has chosen again.
    impl.pCurrentShot_ = nullptr;
    impl.animationData_.clear();
    W4dEntity* pEntity = entity();
    if (!pEntity)
        return;
    const VLPhysWeaponData& data = weaponData();

    // The launch link: the weapon link, else the first of the further links the entity has.
    W4dEntity* pLink = nullptr;
    if (!pEntity->findLink(std::string_view(data.weaponLink().c_str()), &pLink))
        for (const string& name : data.additionalWeaponLinks())
            if (pEntity->findLink(std::string_view(name.c_str()), &pLink))
                break;
    impl.pLaunchLink_ = pLink;

    W4dEntityRepository& repository = W4dEntityRepository::instance();
    // Emptied first, so that data without a projectile leaves no earlier model behind; launch then
    // answers null.
    impl.projectileModel_ = CtlCountedPtr<W4dEntity>();
    if (!data.projectile().empty())
    {
        repository.ensureLoaded(data.projectile());
        repository.prototypeEntity(&impl.projectileModel_, data.projectile());
    }
    if (impl.projectileModel_.isSet())
        VLPhysEntityIdRegistry::instance().assignProjectileId(*impl.projectileModel_);

    W4dEntity* pAim = aimEntity();
    W4dManager& world = W4dManager::instance();
    impl.animationData_.reserve(data.nMissileTimings());
    for (std::size_t i = 0; i < data.nMissileTimings(); ++i)
    {
        const VLPhysMissileTiming& entry = data.missileTiming(i);
        W4dEntityAnimation* pAnimation = nullptr;
        findEntityPlan(*pEntity, std::string_view(entry.animationName().c_str()), &pAnimation);

        // The offset stays zero when the animation or the link is missing, and the shot then
        // starts from the origin of the aim entity.
        MexPoint3d offset(0.0f, 0.0f, 0.0f);
        if (pAnimation && pLink)
        {
            // The link and the links above it are put back as they stood once the pose is read.
            std::vector<std::pair<W4dEntity*, MexTransform3d>> chain;
            for (W4dEntity* pPart = pLink; pPart && pPart != pEntity; pPart = pPart->pParent())
                chain.emplace_back(pPart, pPart->localTransform());
            // The launch point is measured by posing the model as it will stand at the moment of
            // launch. With world time 100 and a delay of 0.4 the animation is started at 100 and
            // time is frozen at 100.4. The link's world position is then read and taken into the
            // aim entity's frame. Afterwards an earlier freeze is put back at its own time, so
            // measuring inside a frozen world does not set it running.
            const bool wasFrozen = world.isFrozen();
            const double frozenAt = world.frozenTime();
            const double now = world.time();
            pAnimation->play(pEntity, now, 1, posingAnimationId);
            world.freeze(now + entry.delay());
            offset = pLink->globalTransform().position();
            pAim->globalTransform().transformInverse(offset);
            world.unfreeze();
            if (wasFrozen)
                world.freeze(frozenAt);
            // Cleared by the id reserved for posing, so that the model's other animations are not
            // the ones removed.
            pEntity->clearAnimation(posingAnimationId);
            for (const auto& [pPart, local] : chain)
                pPart->localTransform(local);
        }

        ShotPtr shot(makeShot(data, entry, offset, *pAim));
        // The index is the entry's place in the weapon data and in animationData_, which lets fire
        // find the entry for a solution that is not one of these shots. The fire delay kept in the
        // mount is read again by makeRangedDestination.
        shot->setWeaponIndex(static_cast<std::int32_t>(i));
        shot->mount().setFireDelay(entry.delay());
        impl.animationData_.push_back(VLLogProjectileWeaponAnimationData(&entry, pAnimation, shot));
    }
}

// Points the entries at the present weapon data while keeping the shots, with the offsets, speeds
// and ranges they were built with. A change in those needs buildAnimationData. The loop stops at
// the shorter of the two lists.
void VLLogProjectileWeapon::refreshAnimationEntries()
{
    const VLPhysWeaponData& data = weaponData();
    ctl_vector<VLLogProjectileWeaponAnimationData>& all = pProjectileImpl_->animationData_;
    for (std::size_t i = 0; i < all.size() && i < data.nMissileTimings(); ++i)
        all[i].setEntry(&data.missileTiming(i));
}

void VLLogProjectileWeapon::refresh()
{
    const std::int32_t type = weaponData().type();
    // The comparison relies on the ranged types lying next to each other in the enumeration. The
    // effector is renewed with the wielder's present race; projectiles in flight hold a counted
    // pointer to their own and keep it.
    if (type >= RANGED_ARC && type <= SPELL_RANGED_LINEAR)
        pProjectileImpl_->impactEffector_ = impactEffectorFor(weaponData(), wielder().race());
}

NavAttackResult VLLogProjectileWeapon::fireTestAgainst(NavTarget& target, std::uint32_t* pBlockingActorId,
                                                       MexPoint3d* pAimPoint)
{
    // The codes are ordered from worst to best, so the greatest one is the best any shot can do:
    // if one shot is blocked and another is clear, the answer is clear. With no shots the starting
    // value stands.
    NavAttackResult best = ATTACK_TOO_FAR;
    if (pBlockingActorId)
        *pBlockingActorId = 0;
    for (const VLLogProjectileWeaponAnimationData& data : pProjectileImpl_->animationData_)
    {
        NavProjectileSolution& shot = data.shot();
        // Ends with each pass of the loop, so every shot gets its own target back before the next
        // one is tested.
        const TargetScope scope(shot, target);
        const NavAttackResult code = testShot(shot, pBlockingActorId, pAimPoint);
        if (code > best)
            best = code;
    }
    return best;
}

NavAttackResult VLLogProjectileWeapon::fireTest(VLLogActor& target, NavFiringSolution*, MexVec3* pAimPoint)
{
    MexPoint3d aim;
    // Tests all the shots and not just the solution passed in. The aim point is worked out only
    // when the caller asked for one.
    const NavAttackResult code = fireTestAgainst(target.targetShape(), nullptr, pAimPoint ? &aim : nullptr);
    if (pAimPoint)
        *pAimPoint = MexVec3(aim.x(), aim.y(), aim.z());
    return code;
}

NavAttackResult VLLogProjectileWeapon::fireTestWithBlocker(VLLogActor& target, std::uint32_t* pBlockingActorId,
                                                           MexPoint3d* pAimPoint)
{
    return fireTestAgainst(target.targetShape(), pBlockingActorId, pAimPoint);
}

// Tests against a temporary target, so a running attack is not disturbed.
NavAttackResult VLLogProjectileWeapon::fireTestAtPoint(const MexPoint3d& point, float radius,
                                                       std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint)
{
    NavPointTarget target(point, radius);
    MexPoint3d aim = point;
    // The local aim is passed even when the caller wants none, because the radius test below needs
    // the blocked point. It starts as the point itself, which stands when no shot writes another.
    NavAttackResult code = fireTestAgainst(target, pBlockingActorId, &aim);
    // Being stopped inside the radius counts as reaching the point. With a radius of 2, a block
    // 1.5 away gives 2.25 < 4 and is clear; a block exactly 2 away stays blocked.
    if (isBlocked(code) && aim.sqrEuclideanDistance(point) < radius * radius)
        code = ATTACK_CLEAR;
    if (pAimPoint)
        *pAimPoint = aim;
    return code;
}

// Asks whether the position could be hit from another entity, using a throwaway shot with the
// first timing's launch angle and no offset. The weapon's own shots and their targets are not
// touched.
NavAttackResult VLLogProjectileWeapon::fireTestFrom(const MexPoint3d& position, W4dEntity* pLaunchEntity,
                                                    std::uint32_t* pBlockingActorId, MexPoint3d* pAimPoint)
{
    const VLPhysWeaponData& data = weaponData();
    if (data.nMissileTimings() == 0 || !pLaunchEntity)
        return ATTACK_TOO_FAR;
    const std::unique_ptr<NavProjectileSolution> pShot(
        makeShot(data, data.missileTiming(0), MexPoint3d(0.0f, 0.0f, 0.0f), *pLaunchEntity));
    NavPointTarget target(position, 0.1f);
    pShot->target(&target);
    if (pBlockingActorId)
        *pBlockingActorId = 0;
    const NavAttackResult code = testShot(*pShot, pBlockingActorId, pAimPoint);
    // The target was declared after the shot and is destroyed before it, so the shot must let go
    // of it first.
    pShot->clearTarget();
    return code;
}

// Launches along a throwaway shot made from the first timing, without a fire test. The wielder's
// position does not limit where the projectile starts.
void VLLogProjectileWeapon::launchFromTo(const MexPoint3d& target, const MexPoint3d& launch)
{
    const VLPhysWeaponData& data = weaponData();
    if (data.nMissileTimings() == 0)
        return;
    // Taken into the frame of the entity the shot model's launch is relative to.
    W4dEntity* pAim = aimEntity();
    if (!pAim)
        return;
    MexPoint3d offset = launch;
    // The launch point comes in world coordinates, while makeShot expects an offset in the aim
    // entity's frame.
    pAim->globalTransform().transformInverse(offset);
    const std::unique_ptr<NavProjectileSolution> pShot(makeShot(data, data.missileTiming(0), offset, *pAim));
    NavPointTarget goal(target, 0.5f);
    pShot->target(&goal);
    this->launch(*pShot);
    pShot->clearTarget();
}

// Uses the first built shot, with its measured launch offset, where launchFromTo takes a launch
// point from the caller. The scope ends after launch has returned, so the projectile is created
// with the given point as target and an attack's target is back in place afterwards. Null without
// shots or when the launch fails.
VLLogProjectile* VLLogProjectileWeapon::launchAt(const MexPoint3d& target)
{
    if (pProjectileImpl_->animationData_.empty())
        return nullptr;
    NavProjectileSolution& shot = pProjectileImpl_->animationData_[0].shot();
    NavPointTarget goal(target, 0.5f);
    const TargetScope scope(shot, goal);
    return launch(shot);
}

// The one place where this weapon creates projectiles. The pointer returned is for looking at
// only, since navigation deletes the projectile when its flight ends.
VLLogProjectile* VLLogProjectileWeapon::launch(NavProjectileSolution& shot)
{
    VLLogProjectileWeaponImpl& impl = *pProjectileImpl_;
    if (!impl.projectileModel_.isSet())
        return nullptr;
    VLLogActor& shooter = wielder();
    auto* pProjectile = new VLLogProjectile(*impl.projectileModel_, shot, impl.impactEffector_, &weaponData(),
                                            data().name(), shooter.race(), &shooter, impl.friendlyFireGuard_);
    // A muzzle outside every domain launched nothing: navigation never hears of the projectile.
    if (!pProjectile->hasBody())
    {
        // With no flight to end, nothing else would delete it.
        delete pProjectile;
        return nullptr;
    }
    return pProjectile;
}

// The caller owns the goal. Without a navigation body the wielder cannot approach, so there is
// none.
NavApproachGoal* VLLogProjectileWeapon::makeRangedDestination(VLLogActor& target)
{
    NavMobileActor* pHolder = vlLogNavigationBodyOf(wielder());
    if (!pHolder)
        return nullptr;
    const VLPhysWeaponData& data = weaponData();
    NavMobileActor* pTargetBody = target.isMobile() ? vlLogNavigationBodyOf(target) : nullptr;
    // A target that does not move, or has no body, is approached as a fixed shape; the height band
    // and the prediction below apply only to a moving one.
    if (!pTargetBody)
        return new NavApproachPointGoal(*pHolder, target.targetShape(), data.minRange(), data.range(),
                                        facingCosine());
    auto* pGoal = new NavApproachActorGoal(*pHolder, *pTargetBody, data.minRange(), data.range(), facingCosine());
    // A high wielder attacking a low target is kept within its cruising heights. With a = 10 and b
    // = 20 the call is setHeightBand(-15, -20, -10), the middle first, then the two ends, negated
    // and in rising order.
    if (!isLow(wielder()) && isLow(target))
    {
        const NavFlightData& flight = pHolder->flyingMotion();
        const float a = flight.highCruiseMin;
        const float b = flight.highCruiseMax;
        pGoal->setHeightBand(-(a + b) / 2.0f, -b, -a);
    }
    if (!pProjectileImpl_->animationData_.empty())
    {
        const NavWeaponMount& mount = pProjectileImpl_->animationData_[0].shot().mount();
        // The delay before launch and the projectile's speed are taken from the first shot even
        // when the weapon has several timings.
        pGoal->setPrediction(mount.fireDelay(), mount.speed());
    }
    return pGoal;
}

// The target must not be null. The shots are appended to fireTests without clearing it, and remain
// owned by this weapon. Each shot keeps the target and the goal until stopAttacking, which has to
// run before the target goes away.
void VLLogProjectileWeapon::startAttacking(VLLogActor* pTarget, FireTests& fireTests)
{
    VLLogProjectileWeaponImpl& impl = *pProjectileImpl_;
    delete impl.pRangedDestination_;
    impl.pRangedDestination_ = nullptr;
    if (wielder().isMobile())
        impl.pRangedDestination_ = makeRangedDestination(*pTarget);
    for (const VLLogProjectileWeaponAnimationData& data : impl.animationData_)
    {
        NavProjectileSolution& shot = data.shot();
        // One goal is shared by all the shots, which is why the body owns it and not a shot.
        if (impl.pRangedDestination_)
            shot.approachGoal(impl.pRangedDestination_);
        shot.target(&pTarget->targetShape());
        fireTests.push_back(&shot);
    }
}

// Can be called without an attack running, since there is then nothing to clear and no goal to
// delete. The shots drop the goal before it is deleted, so none is left pointing at it. The shots
// themselves stay for the next attack.
void VLLogProjectileWeapon::stopAttacking()
{
    VLLogProjectileWeaponImpl& impl = *pProjectileImpl_;
    for (const VLLogProjectileWeaponAnimationData& data : impl.animationData_)
    {
        data.shot().clearTarget();
        data.shot().clearApproachGoal();
    }
    delete impl.pRangedDestination_;
    impl.pRangedDestination_ = nullptr;
}

// Starts an attack but launches nothing yet; the projectile leaves in strike. The answer is the
// length of the animation, or the delay when the entry has none, or 0.0 when no shot matches.
double VLLogProjectileWeapon::fire(NavFiringSolution* pSolution)
{
    VLLogProjectileWeaponImpl& impl = *pProjectileImpl_;
    const VLLogProjectileWeaponAnimationData* pChosen = nullptr;
    for (const VLLogProjectileWeaponAnimationData& data : impl.animationData_)
        if (&data.shot() == pSolution)
            pChosen = &data;
    // A solution that is not one of these shots is matched by its index: index 1 picks the second
    // entry. A null solution, a negative index or one beyond the list picks nothing.
    if (!pChosen && pSolution && pSolution->weaponIndex() >= 0 &&
        static_cast<std::size_t>(pSolution->weaponIndex()) < impl.animationData_.size())
        pChosen = &impl.animationData_[static_cast<std::size_t>(pSolution->weaponIndex())];
    if (!pChosen)
        return 0.0;
    // Remembered for strike, which is given no solution of its own.
    impl.pCurrentShot_ = &pChosen->shot();
    const double delay = pChosen->entry().delay();
    // With a delay of 0.4 at simulation time 50 the strike falls due at 50.4, the same point of
    // the animation for which the launch offset was measured.
    scheduleStrike(simulationNow() + delay);
    if (W4dEntityAnimation* pAnimation = pChosen->animation())
        return pAnimation->play(entity(), W4dManager::instance().time(), 1, 0);
    return delay;
}

void VLLogProjectileWeapon::strike()
{
    // The shot's target is read now and not when fire was called. The shot stays current after the
    // launch, so currentShot goes on answering the last one fired.
    if (NavProjectileSolution* pShot = pProjectileImpl_->pCurrentShot_)
        launch(*pShot);
}

void VLLogProjectileWeapon::print(std::ostream& out) const
{
    const void* pAddress = this;
    out << "VLLogProjectileWeapon " << pAddress << " start\n";
    VLLogWeapon::print(out);
    if (pProjectileImpl_)
        out << *pProjectileImpl_;
    out << "VLLogProjectileWeapon " << pAddress << " end\n";
}

void perWrite(PerOstream& out, const VLLogProjectileWeapon& weapon)
{
    // The body goes out through a pointer, so a null one can be told apart on reading.
    out << static_cast<const VLLogWeapon&>(weapon)
        << static_cast<const VLLogProjectileWeaponImpl*>(weapon.pProjectileImpl_);
}

void perRead(PerIstream& in, VLLogProjectileWeapon& weapon)
{
    in >> static_cast<VLLogWeapon&>(weapon);
    perReadOwnedPointer(in, weapon.pProjectileImpl_);
    // A missing body fails the load here, because most methods use it without a check.
    if (!in.failed() && !weapon.pProjectileImpl_)
        in.fail("a saved projectile weapon has no body");
}

VLLogLinearProjectileWeapon::VLLogLinearProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon,
                                                         W4dEntity* pEntity, const EffectorPtr& effector)
    : VLLogProjectileWeapon(pWielder, pWeapon, pEntity, effector)
{
    // Called here and not in the base constructor, because a virtual call made there would not yet
    // reach this class's makeShot.
    initialise();
}

VLLogLinearProjectileWeapon::VLLogLinearProjectileWeapon(PerConstructor)
    : VLLogProjectileWeapon(PerConstructor{})
{
}

// The caller owns the shot. Range and speed are copied from the data as it stands, so a later
// change of the data does not reach a shot already made.
NavProjectileSolution* VLLogLinearProjectileWeapon::makeShot(const VLPhysWeaponData& data,
                                                             const VLPhysMissileTiming& entry,
                                                             const MexPoint3d& launchOffset, W4dEntity& holder)
{
    NavManager& space = VLLogScenario::instance().navigation();
    const MexTransform3d launch = launchTransform(entry, launchOffset);
    // The shorter constructor is given no arc tangents, which leaves the shot without limits of
    // its own to the sides and up or down.
    if (isOmnidirectional(data))
        return new NavLinearProjectileSolution(space, &holder, launch, data.speed(), data.minRange(), data.range());
    return new NavLinearProjectileSolution(space, &holder, launch, data.speed(), data.minRange(), data.range(),
                                           data.verticalFireArcTangent(), data.horizontalFireArcTangent());
}

void VLLogLinearProjectileWeapon::print(std::ostream& out) const
{
    const void* pAddress = this;
    out << "VLLogLinearProjectileWeapon " << pAddress << " start\n";
    VLLogProjectileWeapon::print(out);
    out << "VLLogLinearProjectileWeapon " << pAddress << " end\n";
}

void perWrite(PerOstream& out, const VLLogLinearProjectileWeapon& weapon)
{
    out << static_cast<const VLLogProjectileWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogLinearProjectileWeapon& weapon)
{
    in >> static_cast<VLLogProjectileWeapon&>(weapon);
}

VLLogArcedProjectileWeapon::VLLogArcedProjectileWeapon(VLLogActor* pWielder, VLPhysWeapon* pWeapon,
                                                       W4dEntity* pEntity, const EffectorPtr& effector)
    : VLLogProjectileWeapon(pWielder, pWeapon, pEntity, effector)
{
    // As in the linear weapon, this has to wait until the object is of this class for its makeShot
    // to be used.
    initialise();
}

VLLogArcedProjectileWeapon::VLLogArcedProjectileWeapon(PerConstructor) : VLLogProjectileWeapon(PerConstructor{})
{
}

NavProjectileSolution* VLLogArcedProjectileWeapon::makeShot(const VLPhysWeaponData& data,
                                                            const VLPhysMissileTiming& entry,
                                                            const MexPoint3d& launchOffset, W4dEntity& holder)
{
    NavManager& space = VLLogScenario::instance().navigation();
    const MexTransform3d launch = launchTransform(entry, launchOffset);
    // Every entry keeps the first entry's horizontal speed.
    float speed = data.speed();
    if (data.nMissileTimings() > 0 && &entry != &data.missileTiming(0))
        speed = static_cast<float>(static_cast<double>(data.speed()) * std::cos(static_cast<double>(entry.launchAngle())) /
                                   std::cos(static_cast<double>(data.missileTiming(0).launchAngle())));
    // An all-round weapon passes no arc tangents here either; only the ranges and the speed are
    // given.
    if (isOmnidirectional(data))
        return new NavArcedProjectileSolution(space, &holder, launch, speed, data.minRange(), data.range());
    return new NavArcedProjectileSolution(space, &holder, launch, speed, data.minRange(), data.range(),
                                          data.verticalFireArcTangent(), data.horizontalFireArcTangent());
}

// Adds the friendly-fire guard for a weapon that its holder lists among its own, compared by
// address. A weapon the holder does not list keeps the setting it has, and the guard is never
// switched off here.
void VLLogArcedProjectileWeapon::refresh()
{
    VLLogProjectileWeapon::refresh();
    const VLLogActor& holder = wielder();
    for (std::size_t i = 0; i < holder.weaponCount(); ++i)
        if (&holder.weapon(i) == this)
            setFriendlyFireGuard(true);
}

void VLLogArcedProjectileWeapon::print(std::ostream& out) const
{
    const void* pAddress = this;
    out << "VLLogArcedProjectileWeapon " << pAddress << " start\n";
    VLLogProjectileWeapon::print(out);
    out << "VLLogArcedProjectileWeapon " << pAddress << " end\n";
}

void perWrite(PerOstream& out, const VLLogArcedProjectileWeapon& weapon)
{
    out << static_cast<const VLLogProjectileWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogArcedProjectileWeapon& weapon)
{
    in >> static_cast<VLLogProjectileWeapon&>(weapon);
}
