/*
 * Runs a small state machine that finds an enemy and sends the wizard after it. A think first
 * tries the pick-ups, then handles the current hunt state: acquiring stores and observes a target,
 * while the two hunting states either issue an order or switch to each other. The target pointer
 * and the state change together, so a hunting state can use the pointer without a null check. A
 * notification from the target puts both back to acquiring.
 */
#include "game/logic/orders/huntenemyaistate.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/orders/aistatesteps.hpp"
#include "game/logic/orders/wizardaistates.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/spells/wizard.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"

#include <ostream>

namespace
{
const char* nameOf(VLLogHuntEnemyAIState::HuntState state)
{
    switch (state)
    {
    case VLLogHuntEnemyAIState::ACQUIRE_TARGET:
        return "ACQUIRE_TARGET";
    case VLLogHuntEnemyAIState::HUNTING_TARGET_IN_LOS:
        return "HUNTING_TARGET_IN_LOS";
    case VLLogHuntEnemyAIState::HUNTING_TARGET_WITHOUT_LOS:
        return "HUNTING_TARGET_WITHOUT_LOS";
    }
    // Reached only by a value outside the enumeration, such as 3, which the fixed underlying type
    // allows.
    return "UNKNOWN";
}
} // namespace

VLLogHuntEnemyAIState::VLLogHuntEnemyAIState(VLLogWizard& wizard, const string& aiStateName,
                                             const VLPhysAIStateDefinition& definition)
    : VLLogProfileAIStateI(wizard, aiStateName, aiStateKeyword(VLPhysAIProfile::HUNT_ENEMY), definition),
      searchRadius_(VLLogAIStateSteps::HUNT_SEARCH_RADIUS)
{
}

VLLogHuntEnemyAIState::~VLLogHuntEnemyAIState()
{
    // Without this the target would keep a pointer to a destroyed observer.
    if (pTarget_)
        pTarget_->detach(this);
}

void VLLogHuntEnemyAIState::print(std::ostream& out) const
{
    out << "HuntEnemy." << std::endl << "State : " << nameOf(huntState_) << " Target: ";
    const MexPoint3d at = pTarget_ ? pTarget_->globalTransform().position() : MexPoint3d(0.0f, 0.0f, 0.0f);
    out << (pTarget_ ? pTarget_->physicalClassName().c_str() : "None") << " " << at << std::endl;
    printProfileBase(out);
}

void VLLogHuntEnemyAIState::doThink()
{
    VLLogWizard& self = wizard();
    if (VLLogAIStateSteps::picksUpManaSprites(self))
        VLLogAIStateSteps::pickUpManaSprites(self, nextManaSpriteFetch_);
    if (VLLogAIStateSteps::outsideSinglePlayer())
        VLLogAIStateSteps::pickUpEnchantedItems(self, teleportSpell(), nextEnchantedItemFetch_);
    VLLogAIStateSteps::pickUpFood(self, teleportSpell(), nextFoodFetch_);

    switch (huntState_)
    {
    case ACQUIRE_TARGET:
        acquireTarget();
        break;
    case HUNTING_TARGET_IN_LOS:
        // A change of sight uses up this think: only the state is switched, and the order that
        // suits it waits for the next think.
        if (!pTarget_->wasRecentlySeenByRace(self.race()))
            huntState_ = HUNTING_TARGET_WITHOUT_LOS;
        else
            chase(true);
        break;
    case HUNTING_TARGET_WITHOUT_LOS:
        if (pTarget_->wasRecentlySeenByRace(self.race()))
            huntState_ = HUNTING_TARGET_IN_LOS;
        else
            chase(false);
        break;
    }
}

void VLLogHuntEnemyAIState::acquireTarget()
{
    VLLogActor* pFound = VLLogAIStateSteps::findHuntTarget(wizard(), searchRadius_);
    if (!pFound)
        return;
    pTarget_ = pFound;
    // Observing from here on lets beNotified clear the pointer when the target goes away.
    pTarget_->attach(this);
    huntState_ = pTarget_->wasRecentlySeenByRace(wizard().race()) ? HUNTING_TARGET_IN_LOS : HUNTING_TARGET_WITHOUT_LOS;
    // The next hunt starts from the normal radius again, not from the one this search had grown
    // to.
    searchRadius_ = VLLogAIStateSteps::HUNT_SEARCH_RADIUS;
}

void VLLogHuntEnemyAIState::chase(bool inSight)
{
    VLLogWizard& self = wizard();
    // A busy wizard keeps its present order. On a place of power the summon is tried first and a
    // failure keeps the wizard there; elsewhere the short circuit skips the summon.
    if (!self.isIdle() || (self.occupiesPlaceOfPower() && !VLLogAIStateSteps::trySummon(self)))
        return;
    VLLogOperation* pOrder = nullptr;
    // In sight the order gets the actor itself. Out of sight it gets only the position of this
    // moment, so later movement of the target counts only when an idle wizard is given a new
    // order.
    if (inSight)
        pOrder = new VLLogFollowOperation(&self, pTarget_, true);
    else
        pOrder = new VLLogMoveToOperation(&self, pTarget_->globalTransform().position(), false, -1.0f);
    VLLogIOperationsMinister::tryIssue(&self, pOrder, 0);
}

void VLLogHuntEnemyAIState::dropTarget()
{
    pTarget_ = nullptr;
    huntState_ = ACQUIRE_TARGET;
}

// Returns false when the target was dropped and true when the hunt goes on, as for a change other
// than that of race.
bool VLLogHuntEnemyAIState::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    if (event == 0 || (event == 1 && data == VLLogActor::RACE_CHANGED))
    {
        dropTarget();
        return false;
    }
    return true;
}
