// The mobile actor's own orders and the decisions that give them: standing still, returning to
// its post, turning to face an actor, and whether it may go and eat a corpse or pick an object up.

#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/moveandturnoperation.hpp"

#include "game/data/classdata.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <cmath>
#include <cstdint>

namespace
{
// The value is pi/4 radians, 45 degrees, and it is applied to either side of the heading:
// faceTarget tolerates an arc 90 degrees wide in all.
constexpr float QUARTER_TURN = 0.7853981633974483f;
}

void VLLogMobileActor::queueStandStill()
{
    const MexTransform3d& place = globalTransform();
    const MexPoint3d at = place.position();
    MexVec3 ahead;
    place.xBasis(ahead);
    // The point faced lies one x basis vector ahead of the actor, so the order keeps the heading
    // it already has.
    const MexPoint3d facing(at.x() + ahead.x(), at.y() + ahead.y(), at.z() + ahead.z());
    VLLogIOperationsMinister::issue(
        this, new VLLogMoveAndTurnOperation(this, at, facing, VLLogMoveAndTurnOperation::STAND_STILL, 0.0), 1);
}

void VLLogMobileActor::queueReturnTo(const MexPoint3d& point, bool afterCounterattack)
{
    const std::int32_t kind = afterCounterattack ? VLLogMoveAndTurnOperation::FROM_SOS_RESPONSE
                                                 : VLLogMoveAndTurnOperation::FROM_AUTO_ATTACK;
    VLLogIOperationsMinister::issue(
        this, new VLLogMoveAndTurnOperation(this, globalTransform().position(), point, kind, 0.0), 1);
}

void VLLogMobileActor::faceTarget(VLLogActor* pTarget)
{
    if (!pTarget)
        return;
    const MexPoint3d target = pTarget->globalTransform().position();
    // Taking the magnitude makes the tolerance the same to left and right. A target 30 degrees off
    // gives no order, one 60 degrees off (about 1.05 radians) does.
    if (std::fabs(facingPointToward(*this, target).asScalar()) <= QUARTER_TURN)
        return;
    VLLogIOperationsMinister::issue(
        this,
        new VLLogMoveAndTurnOperation(this, globalTransform().position(), target, VLLogMoveAndTurnOperation::NO_RETURN,
                                      0.0),
        0);
}

// Wider than the base test: an actor whose current operation reports a return kind other than
// NO_RETURN also counts as idle. The turn ordered by faceTarget carries NO_RETURN and so does not
// qualify by this path.
bool VLLogMobileActor::isIdle() const
{
    if (VLLogActor::isIdle())
        return true;
    std::int32_t kind = 0;
    return strategyQueue().currentReturnKind(&kind) && kind != VLLogMoveAndTurnOperation::NO_RETURN;
}

bool VLLogMobileActor::canEat() const
{
    return physicalData().canEat();
}

bool VLLogMobileActor::wantsToEat(const VLLogFoodObject& food) const
{
    if (isLocalPlayerWizard())
        return true;
    // Either condition is enough. With 100 hit points at most and food worth 60, the actor eats
    // from 50 hit points down, before its damage reaches 60; food worth 20 is already wanted at
    // 80.
    return damageTaken() >= food.nutritionalValue() || hitPoints() <= maxHitPoints() / 2;
}

bool VLLogMobileActor::isCollector() const
{
    return physicalData().hasAiCharacteristic(COLLECTOR) && !isLocalPlayerWizard();
}

bool VLLogMobileActor::collectsObjectsNow() const
{
    return isCollector() && isIdle();
}

bool VLLogMobileActor::canPickUp(const VLLogHandHeldObject& object) const
{
    return isIdle() && physicalData().canHandleObjects() && object.isWantedBy(*this) && isFreeToAutoAttack() &&
           !occupiesPlaceOfPower();
}

bool VLLogMobileActor::canEatCorpse() const
{
    // Being idle is not required, unlike in canPickUp; the test of the current operation keeps an
    // actor that is already eating from being sent again.
    return hitPoints() < maxHitPoints() && isFreeToAutoAttack() &&
           !strategyQueue().currentOperationIs(VLLogOperationType::EAT_CORPSE) && !occupiesPlaceOfPower();
}
