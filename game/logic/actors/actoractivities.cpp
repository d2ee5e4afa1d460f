// The actor's activities, think delay, holds, freezing and the running of its orders.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/operation.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/objectdata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "navigation/mobileactor.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

bool isOneOf(VLLogActivityCode current, std::initializer_list<VLLogActivityCode> codes)
{
    for (VLLogActivityCode code : codes)
        if (current == code)
            return true;
    return false;
}
} // namespace

// Only answers the question: setActivity stores a code without asking, so callers that need these
// rules must test here first. An actor in ATTACKING may go to FLEEING, but not to TELEPORTING or
// FLINCHING. Codes without a case, NONE included, are refused.
bool VLLogActor::canStartActivity(VLLogActivityCode code) const
{
    using enum VLLogActivityCode;
    const VLLogActivityCode current = activity();
    switch (code)
    {
    case FLEEING:
        // FLEEING is missing from its own list, so an actor already fleeing cannot start again.
        return isOneOf(current, {NONE, ATTACKING, FLINCHING});
    case ATTACKING:
        return isOneOf(current, {NONE, FLINCHING});
    case TELEPORTING:
        return current == NONE;
    case CARRIED:
    case SWALLOWED:
        return isOneOf(current, {NONE, FLEEING, ATTACKING, FLINCHING});
    case CONVERSATION:
        return true;
    case STONE:
        // Phrased as an exclusion, so unlike the cases above it also lets a swallowed or
        // teleporting actor turn to stone.
        return !isOneOf(current, {CARRIED, CONVERSATION});
    case FLINCHING:
        // Only a mobile actor that stands flinches; its motion test comes with the mobile actor.
        return current == NONE &&
               worldTimeNow() > pImpl_->lastFlinchTime_ + physicalData().immuneToFlinchAfterFlinchTime() &&
               isMobile() && isStandingStill();
    default:
        return false;
    }
}

VLLogActivityCode VLLogActor::setActivity(VLLogActivityCode code)
{
    pImpl_->activity_ = static_cast<std::int32_t>(code);
    return code;
}

// Clears only if the given code is still the current one, so a late end of FLINCHING cannot wipe
// out a FLEEING that has replaced it. The return value is the activity before the call; it equals
// the argument exactly when something was cleared.
VLLogActivityCode VLLogActor::clearActivity(VLLogActivityCode code)
{
    const VLLogActivityCode before = activity();
    if (before == code)
        pImpl_->activity_ = 0;
    return before;
}

VLLogActivityCode VLLogActor::activity() const
{
    return static_cast<VLLogActivityCode>(pImpl_->activity_);
}

bool VLLogActor::hasActivity() const
{
    return pImpl_->activity_ != 0;
}

// Overwrites the earlier deadline rather than adding to it: 5 seconds set at time 100 gives 105,
// and 1 second set at 101 then shortens that to 102.
void VLLogActor::setNextThinkDelay(double seconds)
{
    pImpl_->thinkDelayUntil_ = simulationNow() + seconds;
}

bool VLLogActor::isThinkDelayed() const
{
    // Death comes before the hold test, so a dead actor does not count as delayed even while held.
    if (isDead())
        return false;
    // The flag alone decides here. A hold whose time has run out still delays the actor until
    // releaseHoldIfDue clears it.
    if (pImpl_->held_)
        return true;
    return simulationNow() < pImpl_->thinkDelayUntil_;
}

void VLLogActor::holdFor(double seconds)
{
    VLLogActorImpl& impl = *pImpl_;
    // A frozen actor skips the stopping unless conversation control is on. The hold itself is
    // recorded below either way, and a second hold replaces the end time of the first.
    if ((isMobile() && !impl.frozen_) || impl.conversationControl_)
    {
        haltAnimation();
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(this))
            pMobile->navActor().stop();
        if (hasEntity())
        {
            pEntity()->entityPlanForEdit().clearMotionPlans();
            pEntity()->clearAnimationsRecursive();
        }
        setNextUpdateTime(simulationNow());
    }
    impl.holdUntil_ = simulationNow() + seconds;
    impl.held_ = true;
}

// Has to be called repeatedly, as nothing else here ends a hold. One of 2 seconds taken at time
// 100 ends at the first call at 102 or later.
void VLLogActor::releaseHoldIfDue()
{
    VLLogActorImpl& impl = *pImpl_;
    if (!impl.held_ || simulationNow() < impl.holdUntil_)
        return;
    if ((isMobile() && !impl.frozen_) || impl.conversationControl_)
    {
        if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(this))
        {
            // Counterpart of the stop in holdFor: the navigation body gets its ground mode back
            // and is matched to the entity again.
            pMobile->navActor().setMotionMode(static_cast<std::int32_t>(NavMotionMode::GROUND));
            pMobile->navActor().synchroniseWithEntity();
        }
        setNextUpdateTime(simulationNow());
    }
    impl.held_ = false;
}

bool VLLogActor::isHeld() const
{
    return pImpl_->held_;
}

// Freezing is a flag, not a count: one call with false undoes any number with true. To keep an
// actor moving through a freeze, conversation control must be set before this call.
void VLLogActor::setFrozen(bool frozen)
{
    VLLogActorImpl& impl = *pImpl_;
    if (frozen)
    {
        impl.frozen_ = true;
        hideOrderWaypoints();
        // What cannot last through a freeze, each removal broadcast.
        if (isSelectable())
            for (const VLLogEnchantmentCode code :
                 {VLLogEnchantmentCode::FEAR, VLLogEnchantmentCode::GORGON_STARE, VLLogEnchantmentCode::INVISIBILITY,
                  VLLogEnchantmentCode::LURE, VLLogEnchantmentCode::MORPH, VLLogEnchantmentCode::PESTILENCE})
                removeEnchantment(code, false);
        if (isSelectable() && !impl.conversationControl_)
        {
            haltAnimation();
            if (hasEntity())
                pEntity()->entityPlanForEdit().clearMotionPlans();
            // The navigation body stands until thawing gives it the entity's place again.
            if (auto* pMobile = dynamic_cast<VLLogMobileActor*>(this))
                pMobile->navActor().stop();
        }
    }
    else
    {
        impl.frozen_ = false;
        updateSelectionDisplay();
        if (isSelectable())
        {
            playIdleAnimation();
            // Orders are stopped at the thaw, not at the freeze.
            impl.pStrategyQueue_->stopAll();
            releaseMotion();
            markZonesStale();
        }
        // Conversation control lasts for one freeze at most and must be set again before the next.
        impl.conversationControl_ = false;
    }
    updateHealthBar();
}

bool VLLogActor::isFrozen() const
{
    return pImpl_->frozen_;
}

void VLLogActor::setConversationControl(bool on)
{
    pImpl_->conversationControl_ = on;
}

bool VLLogActor::hasConversationControl() const
{
    return pImpl_->conversationControl_;
}

// Takes over pOperation, which is deleted at once on refusal, so the caller must not use it
// afterwards. Mode 0 replaces the orders, 1 appends, 2 interrupts. Only death and a bad mode are
// checked; acceptsOrders is left to giveOrderIfAccepted.
void VLLogActor::giveOrder(VLLogOperation* pOperation, std::int32_t mode)
{
    if (isDead() || mode < 0 || mode > 2)
    {
        delete pOperation;
        return;
    }
    VLLogIStrategyQueue& queue = *pImpl_->pStrategyQueue_;
    if (mode == 0)
    {
        queue.replaceOrders(pOperation);
        // Starts the new order without waiting for the next update, unless a think delay or hold
        // makes updateOrders return early.
        updateOrders();
    }
    else if (mode == 1)
        queue.appendOrder(pOperation);
    else
    {
        queue.interruptWith(pOperation);
        updateOrders();
    }
    updateSelectionDisplay();
    scheduleUpdateBy(simulationNow());
    setOrdersChanged();
}

bool VLLogActor::giveOrderIfAccepted(VLLogOperation* pOperation, std::int32_t mode)
{
    if (!acceptsOrders())
    {
        delete pOperation;
        return false;
    }
    giveOrder(pOperation, mode);
    return true;
}

void VLLogActor::attack(VLLogActor* pTarget)
{
    // Goes past acceptsOrders, so another activity does not stop the attack from being queued.
    giveOrder(new VLLogAttackOperation(this, pTarget), 2);
}

bool VLLogActor::acceptsOrders() const
{
    if (isDead() || pImpl_->pStrategyQueue_->isBusyUninterruptible())
        return false;
    // Flinching is the one activity that does not block orders.
    return !hasActivity() || activity() == VLLogActivityCode::FLINCHING;
}

void VLLogActor::cancelOrderByCommandId(const VLLogCommandId& id)
{
    pImpl_->pStrategyQueue_->cancelByCommandId(id);
}

bool VLLogActor::hasNoOrders() const
{
    // A held actor counts as occupied even with an empty queue.
    return pImpl_->pStrategyQueue_->isEmpty() && !pImpl_->held_;
}

void VLLogActor::setOrdersChanged()
{
    markZonesStale();
}

// Only ever shows waypoints; hiding them is left to hideOrderWaypoints.
void VLLogActor::updateSelectionDisplay()
{
    if (pImpl_->selectionState_ == VLLogSelection::NOT_SELECTED)
        return;
    bool shows = belongsToLocalRace();
    // For other races only wizards qualify, and only when allied or in the party.
    if (!shows && isWizard())
    {
        const VLLogScenario& scenario = VLLogScenario::instance();
        const Disposition disposition = scenario.disposition(scenario.localRace(), race());
        shows = disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER;
    }
    if (shows)
        showOrderWaypoints();
}

double VLLogActor::updateOrders()
{
    if (isThinkDelayed())
        return 0.0;
    haltAnimation();
    return pImpl_->pStrategyQueue_->update();
}

bool VLLogActor::userOrderGivenWithin(double seconds) const
{
    return pImpl_->pStrategyQueue_->hadUserOrderWithin(seconds);
}

bool VLLogActor::isFreeToAutoAttack() const
{
    constexpr double USER_ORDER_RESPITE = 7.0;
    if (!acceptsOrders() || isThinkDelayed())
        return false;
    // Actors of other races are done here; the respite and the wizard and robot limits bind the
    // local race alone. A local actor given a user order 3 seconds ago therefore does not pick its
    // own fight yet.
    if (!belongsToLocalRace())
        return true;
    // A robot (property 8 of the class's set, its AI characteristics) keeps to its order.
    return !userOrderGivenWithin(USER_ORDER_RESPITE) && !pImpl_->pStrategyQueue_->isBusyUninterruptible() &&
           !isWizard() && !(!isIdle() && physicalData().hasAiCharacteristic(ROBOT));
}

void VLLogActor::showOrderWaypoints()
{
    pImpl_->pStrategyQueue_->showAllWaypoints();
}

void VLLogActor::hideOrderWaypoints()
{
    pImpl_->pStrategyQueue_->hideAllWaypoints();
}

void VLLogActor::scheduleForcedUpdate(double seconds)
{
    VLLogActorEvent::schedule(seconds, this, FORCE_ACTOR_UPDATE);
}
