/*
 * Runs a weapon that picks its own targets for a wielder and turns its own model. Unless held
 * back, update checks the current target or looks for a new one, then attacks if a fire test is
 * clear. engage and disengage are a pair that set and clear the weapon's target, the fire tests,
 * the observer link and the track plan's aim together. Notifications, suspension and the wielder's
 * end all go through disengage.
 */
#include "game/logic/actors/overheadweapon.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/hthweaponoverhead.hpp"
#include "game/logic/actors/projectileweapon.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/heldweapon.hpp"
#include "game/data/weapondata.hpp"
#include "maths/vec3.hpp"
#include "navigation/firingsolution.hpp"
#include "navigation/target.hpp"
#include "persistence/persistence.hpp"
#include "world/entity.hpp"
#include "world/animationtable.hpp"
#include "world/entityplan.hpp"

#include <algorithm>
#include <numbers>

namespace
{
// The plan turns about the vertical, no faster than half a turn a second, for ever in practice.
constexpr float trackSpeed = std::numbers::pi_v<float>;
constexpr double trackDuration = 10000000.0;
constexpr std::uint32_t idleRepetitions = 10000000;
constexpr std::uint32_t modelRepetitions = 9999999;
const MexPoint3d aheadOfWielder(10.0f, 0.0f, 0.0f);
} // namespace

std::string_view vlLogOverheadWeaponName(std::int32_t kind)
{
    switch (kind)
    {
    case 0:
        return "excalibur";
    case 1:
        return "scythian_bow";
    default:
        return {};
    }
}

VLLogOverheadWeaponTrackPlan::VLLogOverheadWeaponTrackPlan(W4dEntity* pLink, W4dEntity* pTarget,
                                                           const MexPoint3d& point)
    : W4dTrackTargetPlan(pLink, nullptr, pLink->localTransform(), Z_AXIS, X_AXIS, trackSpeed, trackDuration),
      pLink_(pLink), point_(point)
{
    target(pTarget);
}

MexPoint3d VLLogOverheadWeaponTrackPlan::targetPoint(const W4dEntity&) const
{
    return point_;
}

void VLLogOverheadWeaponTrackPlan::aimAt(W4dEntity* pTarget, const MexPoint3d& point)
{
    point_ = point;
    target(pTarget);
}

// The base result is in the parent's space, where up may be tilted. It is taken to world space,
// rebuilt from a vertical z axis and the tracking x axis, and taken back. A world x axis of (0.6,
// 0, 0.8) sums to 0.6 and is rebuilt; (0, 0, 1) sums to 0 and is left alone.
void VLLogOverheadWeaponTrackPlan::transform(const double& time, MexTransform3d* pResult) const
{
    W4dTrackTargetPlan::transform(time, pResult);
    const W4dEntity* pParent = pLink_->pParent();
    if (!pParent)
        return;
    const MexTransform3d& parent = pParent->globalTransform();
    MexTransform3d world;
    parent.transform(*pResult, world);
    MexVec3 xAxis;
    world.xBasis(xAxis);
    const MexVec3 up(0.0f, 0.0f, 1.0f);
    // A tracking x axis along the vertical keeps the result as it is.
    if (std::abs(xAxis.x()) + std::abs(xAxis.y()) < 1e-6f)
        return;
    MexTransform3d upright;
    upright.setFromAxes(MexTransform3d::Z_ZX, up, xAxis, world.position());
    parent.transformInverse(upright, *pResult);
}

VLLogOverheadWeapon::VLLogOverheadWeapon(VLLogActor* pWielder, VLLogWeapon* pWeapon)
    : SimActor(&pWielder->process(), pWeapon->entity()), pWielder_(pWielder), pWeapon_(pWeapon)
{
    startTracking();
}

VLLogOverheadWeapon::VLLogOverheadWeapon(PerConstructor) : SimActor(PerConstructor{})
{
}

VLLogOverheadWeapon::~VLLogOverheadWeapon()
{
    if (pWielder_)
        pWielder_->forgetOverheadWeapon();
    // Must come before the delete, as disengage reads the target from the weapon and clears it
    // there.
    if (pWeapon_ && isAttacking())
        disengage(false);
    delete pWeapon_;
    pWeapon_ = nullptr;
    fireTests_.clear();
    pTrackPlan_ = nullptr;
    trackPlan_ = TrackPlanPtr();
}

bool VLLogOverheadWeapon::isAttacking() const
{
    return pWeapon_ && pWeapon_->hasTarget();
}

// Makes a new plan that aims at the wielder until engage gives it a target. trackPlan_ holds the
// plan and pTrackPlan_ points to the same object, so the two must change together.
void VLLogOverheadWeapon::startTracking()
{
    W4dEntity* pModel = pEntity();
    if (!pModel)
        return;
    W4dEntity* pAimAt = pWielder_ && pWielder_->hasEntity() ? pWielder_->pEntity() : nullptr;
    pTrackPlan_ = new VLLogOverheadWeaponTrackPlan(pModel, pAimAt, aheadOfWielder);
    trackPlan_ = TrackPlanPtr(pTrackPlan_);
    restartTrackPlan();
    pIdleAnimation_ = nullptr;
    if (pModel->hasAnimations() && findEntityPlan(*pModel, "Idle", &pIdleAnimation_))
        pIdleAnimation_->play(pModel, 0.0, idleRepetitions, 0);
}

void VLLogOverheadWeapon::restartTrackPlan()
{
    if (!pTrackPlan_ || !hasEntity())
        return;
    W4dEntity& model = *pEntity();
    model.entityPlanForEdit().clearMotionPlans();
    model.entityPlanForEdit().motionPlan(trackPlan_, worldTimeNow(), 1);
}

void VLLogOverheadWeapon::playIdle()
{
    if (pIdleAnimation_ && hasEntity())
        pIdleAnimation_->play(pEntity(), worldTimeNow(), idleRepetitions, 0);
}

W4dEntity* VLLogOverheadWeapon::makeModel(VLLogActor& wielder, std::string_view modelName)
{
    if (!wielder.hasEntity())
        return nullptr;
    return wielder.attachEffect(modelName, "idle", 0, 0.2f, modelRepetitions, true, true);
}

// The entity must be set before startTracking, which reads it through pEntity(). The weapon stays
// the same object and gets the new model.
void VLLogOverheadWeapon::takeModel(W4dEntity* pModel)
{
    entity(pModel);
    if (pWeapon_)
    {
        pWeapon_->setEntity(pModel);
        pWeapon_->initialise();
    }
    startTracking();
}

// Returns the time left of a suspension, what attack returns, or 1.0 in the other cases. With
// suspendedUntil_ at 12.5 and a world time of 10.0 it returns 2.5.
double VLLogOverheadWeapon::update(const double&, std::uint32_t)
{
    if (!pWielder_ || !pWeapon_)
        return 1.0;
    const double left = suspendedUntil_ - worldTimeNow();
    if (left > 0.0)
        return left;
    // While the wielder has actor callbacks the weapon gives up its target and seeks no other.
    if (pWielder_->hasActorCallbacks())
    {
        if (isAttacking())
            disengage(true);
        return 1.0;
    }
    std::int32_t code = LOST;
    if (pWeapon_->hasTarget())
    {
        code = checkTarget();
        if (code == LOST)
            disengage(true);
    }
    bool searched = false;
    if (!pWeapon_->hasTarget())
    {
        code = findTarget();
        searched = code == 0;
    }
    if (code != CAN_FIRE)
        return 1.0;
    // findTarget used the weapon's general test, so the engaged fire tests are run now to confirm
    // the shot and set fireTestIndex_.
    if (searched && checkTarget() != CAN_FIRE)
        return 1.0;
    const auto index = static_cast<std::size_t>(fireTestIndex_);
    return pWeapon_->attack(index < fireTests_.size() ? fireTests_[index] : nullptr);
}

// Gives LOST for a target that is missing, inactive or no longer an enemy, and also when
// fireTests_ is empty. Otherwise the first clear test wins and its index is kept for attack. Not
// aimed, then clear, gives CAN_FIRE with index 1; blocked, then not aimed, gives MUST_TURN, and
// update keeps the target.
std::int32_t VLLogOverheadWeapon::checkTarget()
{
    VLLogActor* pTarget = pWeapon_->target();
    if (!pTarget || !pTarget->isActive() ||
        VLLogScenario::instance().disposition(static_cast<std::int32_t>(pWielder_->race()),
                                              static_cast<std::int32_t>(pTarget->race())) != Disposition::ENEMY)
        return LOST;
    std::int32_t best = LOST;
    for (std::size_t i = 0; i < fireTests_.size(); ++i)
    {
        W4dEntity* pBlocking = nullptr;
        MexPoint3d hitPoint;
        const NavAttackResult answer = fireTests_[i]->checkLineOfFire(pBlocking, hitPoint);
        const std::int32_t value = answer == ATTACK_CLEAR ? CAN_FIRE : answer == ATTACK_NOT_AIMED ? MUST_TURN : LOST;
        // Taking the minimum needs CAN_FIRE below MUST_TURN and MUST_TURN below LOST.
        best = std::min(best, value);
        if (value == CAN_FIRE)
        {
            fireTestIndex_ = static_cast<std::int32_t>(i);
            break;
        }
    }
    return best;
}

// Engages the first candidate in list order that is clear or only needs turning, even if a later
// one is clear. Returns 0 for a clear shot; 1 means a target that needs turning, or none at all.
std::int32_t VLLogOverheadWeapon::findTarget()
{
    MexPoint3d here;
    pWielder_->position(&here);
    const ctl_pvector<VLLogActor> candidates = VLLogAIHelper::enemyActorsNear(
        static_cast<std::int32_t>(pWielder_->race()), here, pWeapon_->weaponData().range(), 0, 0);
    for (VLLogActor* pCandidate : candidates)
    {
        const NavAttackResult answer = pWeapon_->fireTest(*pCandidate, nullptr, nullptr);
        if (answer != ATTACK_CLEAR && answer != ATTACK_NOT_AIMED)
            continue;
        engage(pCandidate);
        return answer == ATTACK_CLEAR ? 0 : 1;
    }
    return 1;
}

// setTarget receives fireTests_ for the new target, so the old tests are dropped first and the
// index goes back to 0. Attaching lets beNotified hear when the target goes away.
void VLLogOverheadWeapon::engage(VLLogActor* pTarget)
{
    fireTests_.clear();
    pWeapon_->setTarget(pTarget, fireTests_);
    fireTestIndex_ = 0;
    restartTrackPlan();
    if (pTrackPlan_ && pTarget->hasEntity())
        pTrackPlan_->aimAt(pTarget->pEntity(), pTarget->targetShape().aimOffset());
    pTarget->attach(this);
    observingTarget_ = true;
}

void VLLogOverheadWeapon::disengage(bool playIdleAnimation)
{
    // The target is read from the weapon, so detaching must come before clearTarget. beNotified
    // has already lowered the flag when the target itself is going away, and then no detach is
    // made.
    if (observingTarget_)
    {
        if (VLLogActor* pTarget = pWeapon_->target())
            pTarget->detach(this);
        observingTarget_ = false;
    }
    pWeapon_->clearTarget();
    fireTests_.clear();
    restartTrackPlan();
    if (pTrackPlan_)
        pTrackPlan_->aimAt(pWielder_ && pWielder_->hasEntity() ? pWielder_->pEntity() : nullptr, aheadOfWielder);
    if (playIdleAnimation)
        playIdle();
}

bool VLLogOverheadWeapon::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    if (event == 0)
    {
        // The weapon forgets its target on the same notification; the plan must let go first.
        observingTarget_ = false;
        // If the weapon was told first, its target is already gone; the plan is then recognised by
        // the entity it still aims at.
        if (pWeapon_ && pWeapon_->target() == pSubject)
            disengage(true);
        else if (pTrackPlan_ && pTrackPlan_->target() == pSubject->pEntity())
            pTrackPlan_->aimAt(pWielder_ && pWielder_->hasEntity() ? pWielder_->pEntity() : nullptr, aheadOfWielder);
        return false;
    }
    // From the target, or from the wielder when it changes race: either way the fight is over. A
    // target leaving its corpse takes its aim shape with it.
    if (event == 1 && (data == VLLogActor::RACE_CHANGED || data == 12 || data == 14 ||
                       data == VLLogActor::BEFORE_UPGRADE_REVERTED || data == VLLogActor::LEAVING_CORPSE))
        if (pWeapon_ && pWeapon_->hasTarget() &&
            (pWeapon_->target() == pSubject || pSubject == static_cast<W4dSubject*>(pWielder_)))
            disengage(true);
    return true;
}

// A later time drops the target at once, without the idle animation; a time already past only ends
// the suspension.
void VLLogOverheadWeapon::suspendUntil(double time)
{
    suspendedUntil_ = time;
    if (time > worldTimeNow() && isAttacking())
        disengage(false);
}

void VLLogOverheadWeapon::finish()
{
    endWithWielder();
    isDead(true);
}

// The order matters. disengage puts the track plan back on the model, so motion plans are cleared
// after it, and it reads pWielder_, so that becomes null last. Without a wielder, update does
// nothing and the destructor skips forgetOverheadWeapon.
void VLLogOverheadWeapon::endWithWielder()
{
    if (isAttacking())
        disengage(false);
    if (hasEntity())
        pEntity()->entityPlanForEdit().clearMotionPlans();
    markDead();
    pWielder_ = nullptr;
}

VLLogOverheadWeaponExcalibur::VLLogOverheadWeaponExcalibur(VLLogActor* pWielder)
    : VLLogOverheadWeapon(pWielder, new VLLogHTHWeaponOverhead(pWielder, new VLPhysWeapon(string("excalibur")),
                                                               makeModel(*pWielder, "excalibur")))
{
}

void VLLogOverheadWeaponExcalibur::rebuild()
{
    if (VLLogActor* pHolder = wielder())
        takeModel(makeModel(*pHolder, "excalibur"));
}

namespace
{
// The impact effector is chosen from the weapon data and the wielder's race at this moment;
// without data an empty one is passed. rebuild does not come back here.
VLLogWeapon* makeBow(VLLogActor* pWielder)
{
    auto* pWeapon = new VLPhysWeapon(string("scythian_bow"));
    const VLPhysWeaponData* pData = pWeapon->weaponData();
    const VLLogProjectileWeapon::EffectorPtr effector =
        pData ? VLLogProjectileWeapon::impactEffectorFor(*pData, pWielder->race()) : VLLogProjectileWeapon::EffectorPtr();
    return new VLLogArcedProjectileWeapon(pWielder, pWeapon, VLLogOverheadWeapon::makeModel(*pWielder, "scythian_bow"), effector);
}
} // namespace

VLLogOverheadWeaponScythianBow::VLLogOverheadWeaponScythianBow(VLLogActor* pWielder)
    : VLLogOverheadWeapon(pWielder, makeBow(pWielder))
{
}

void VLLogOverheadWeaponScythianBow::rebuild()
{
    if (VLLogActor* pHolder = wielder())
        takeModel(makeModel(*pHolder, "scythian_bow"));
}

// The order must match perRead. The fire tests, track plan and idle animation are not written
// here; takeModel makes the last two anew through startTracking.
void perWrite(PerOstream& out, const VLLogOverheadWeapon& weapon)
{
    out << static_cast<const SimActor&>(weapon) << weapon.suspendedUntil_ << weapon.pWielder_;
    out << weapon.pWeapon_;
}

void perRead(PerIstream& in, VLLogOverheadWeapon& weapon)
{
    in >> static_cast<SimActor&>(weapon) >> weapon.suspendedUntil_ >> weapon.pWielder_;
    perReadOwnedPointer(in, weapon.pWeapon_);
    if (!in.failed() && (!weapon.pWielder_ || !weapon.pWeapon_))
        in.fail("a saved overhead weapon has no wielder or no weapon");
    // A failed item's wielder that does not hold this weapon may go first: the weapon forgets it.
    Persistence::instance().atItemEnd(
        in,
        [](PerIstream& read, void* pContext) {
            auto& overhead = *static_cast<VLLogOverheadWeapon*>(pContext);
            // The destructor calls the wielder through this pointer, so it is cleared when the
            // wielder may be gone.
            if (read.failed() && overhead.pWielder_ && overhead.pWielder_->overheadWeapon() != &overhead)
                overhead.pWielder_ = nullptr;
        },
        &weapon);
}

// Neither subclass saves fields of its own; one added later must be written and read in the same
// order.
void perWrite(PerOstream& out, const VLLogOverheadWeaponExcalibur& weapon)
{
    out << static_cast<const VLLogOverheadWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogOverheadWeaponExcalibur& weapon)
{
    in >> static_cast<VLLogOverheadWeapon&>(weapon);
}

void perWrite(PerOstream& out, const VLLogOverheadWeaponScythianBow& weapon)
{
    out << static_cast<const VLLogOverheadWeapon&>(weapon);
}

void perRead(PerIstream& in, VLLogOverheadWeaponScythianBow& weapon)
{
    in >> static_cast<VLLogOverheadWeapon&>(weapon);
}
