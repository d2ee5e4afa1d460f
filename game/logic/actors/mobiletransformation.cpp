// The change of body and class of a mobile actor, its transformation to and from the form its
// class names, and the automatic switch between the two forms.

#include "game/logic/actors/mobileactor.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/alignedbox3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "motion/linearmotionplan.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/mobileactor.hpp"
#include "network/network.hpp"
#include "render/boundingvolume.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

#include <ostream>
#include <vector>

namespace
{
double worldNow()
{
    return W4dManager::instance().time();
}

double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// The pre-morph delay and fade of a transformation spell, its effect and its animation.
struct MorphTimings
{
    double premorphDelay = 0.0;
    double fadeDuration = 0.0;
    string effectName;
    string animationName;
};

MorphTimings timingsOf(const string& spellName)
{
    // A spell that is unknown or has no extra data gives zero times and empty names, and the
    // change of body then runs without delay or fade.
    MorphTimings timings;
    const VLPhysSpellData* pSpell = VLPhysSpellDataStore::instance().spellData(std::string_view(spellName.c_str()));
    if (!pSpell || !pSpell->hasExtraSpellData())
        return timings;
    const VLPhysExtraSpellData& extra = pSpell->extraSpellData();
    timings.premorphDelay = extra.doubleValue(vlPhysKey("premorphdelay"));
    timings.fadeDuration = extra.doubleValue(vlPhysKey("fadeanimduration"));
    timings.effectName = extra.stringValue(vlPhysKey("effectname"));
    timings.animationName = extra.stringValue(vlPhysKey("animationname"));
    return timings;
}

float speedOf(const VLPhysMobileObjectData& data)
{
    return data.isFlier() ? data.flierData().speed : data.speed();
}

float ratio(float other, float current)
{
    // Above 1 favours the other form: 30 against 20 gives 1.5. With a current value of zero there
    // is no quotient, so any positive other value counts as 2, and nothing against nothing as 0.
    if (current > 0.0f)
        return other / current;
    return other > 0.0f ? 2.0f : 0.0f;
}

MexVec3 extents(const W4dEntity& entity)
{
    const MexAlignedBox3d& box = entity.boundingVolume().box();
    return MexVec3(box.maxCorner().x() - box.minCorner().x(), box.maxCorner().y() - box.minCorner().y(),
                   box.maxCorner().z() - box.minCorner().z());
}

float axisRatio(float newer, float older)
{
    // A flat or empty box side gives 1, so the result is always positive for finite sides;
    // morphVisuals divides by it.
    return older > 0.0f && newer > 0.0f ? newer / older : 1.0f;
}

void queueLinearMove(W4dEntity& entity, const MexTransform3d& from, const MexTransform3d& to, double start,
                     double duration)
{
    // Without a duration the entity is put at its end place directly, since a motion plan would
    // have no time to run in.
    if (!(duration > 0.0))
    {
        entity.localTransform(to);
        return;
    }
    W4dEntityPlan::MotionPlanPtr plan(new PhysLinearMotionPlan(from, to, duration));
    entity.entityPlanForEdit().motionPlan(plan, start, 1);
}
} // namespace

const VLPhysMobileObjectData* VLLogMobileActor::otherFormData() const
{
    const VLLogMobileActorImpl& impl = *pImpl_;
    // Either branch can give null: no class recorded before the change, or a transformation class
    // that is not a mobile one and fails the cast. Callers must test for it.
    if (impl.transformed_)
        return impl.pUntransformedClassData_;
    return dynamic_cast<const VLPhysMobileObjectData*>(impl.pTransformationClassData_);
}

float VLLogMobileActor::transformationStrengthRatio() const
{
    const VLPhysMobileObjectData* pOther = otherFormData();
    // Zero for a missing form can never pass the "greater than 1" tests of autoTransform, so they
    // need no null check of their own.
    if (!pOther)
        return 0.0f;
    return ratio(static_cast<float>(pOther->generalMilitaryValue()),
                 static_cast<float>(physicalData().generalMilitaryValue()));
}

float VLLogMobileActor::transformationSpeedRatio() const
{
    const VLPhysMobileObjectData* pOther = otherFormData();
    return pOther ? ratio(speedOf(*pOther), speedOf(physicalData())) : 0.0f;
}

bool VLLogMobileActor::canTransform() const
{
    return physicalData().hasTransformation();
}

bool VLLogMobileActor::isTransformed() const
{
    return pImpl_->transformed_;
}

bool VLLogMobileActor::hasTransformation() const
{
    return isTransformed() || canTransform();
}

const VLPhysMobileObjectData& VLLogMobileActor::untransformedClassData() const
{
    return pImpl_->transformed_ && pImpl_->pUntransformedClassData_ ? *pImpl_->pUntransformedClassData_
                                                                      : physicalData();
}

const VLPhysObjectData* VLLogMobileActor::transformationFormData() const
{
    return pImpl_->transformed_ ? &physicalData() : pImpl_->pTransformationClassData_;
}

// Swaps the entity, physical actor, navigation body and weapons for those of the named class while
// the actor keeps its id and maximum hit points. The old entity stays on as a fading child of the
// new one until the deletion queue takes it. False is returned only before anything has been
// changed.
bool VLLogMobileActor::morphTo(std::string_view className, double premorphDelay, double fadeDuration, bool keepOrders,
                               bool revertFirst)
{
    VLPhysDataParser& parser = VLPhysDataParser::instance();
    const VLPhysMobileObjectData* pNewClass = parser.mobileObjectData(className);
    if (!pNewClass || !hasEntity())
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << "No mobile class \"" << std::string(className) << "\" to change the form into: the actor "
                        << clientData() << " keeps its form" << std::endl;
        return false;
    }
    VLLogMobileActorImpl& impl = *pImpl_;
    VLLogActorImpl& body = VLLogActor::impl();
    // Its body and physical actor went to its corpse: nothing is left to change.
    if (body.corpseTookPhysicalActor_)
        return false;
    const double now = worldNow();
    // A dead actor changes without delay or fade; only the time fallAndStandUp returns can still
    // lengthen its change.
    const bool dead = hitPoints() == 0;
    const double delay = dead ? 0.0 : premorphDelay;
    const double fade = dead ? 0.0 : fadeDuration;
    // This nests one level at most: revertTransformation calls morphTo again with revertFirst
    // false.
    if (revertFirst && isTransformed())
        revertTransformation();

    notifyObservers(1, MORPH_STARTED);
    if (!keepOrders)
        cancelOrders();
    forgetAnimationState();
    // Read while the old class still applies; the steps below load the new class's data, and the
    // value is put back after them.
    const std::int32_t keptMaxHitPoints = maxHitPoints();
    const bool enchanted = isSelectable() && hasActiveEnchantments();
    // The test is kept in a flag so that beforeEntityChange and afterEntityChange are called as a
    // pair, even if the answer would differ by the end.
    if (enchanted)
        enchantments()->beforeEntityChange();

    W4dEntity* pOld = pEntity();
    // Kept by value, because the old entity is later moved under the new one and its own transform
    // changes.
    const MexTransform3d at = pOld->globalTransform();
    if (W4dEntity* pSound = VLLogActorMaker::makeEntityAtGivenHeight("morph_sound", at))
        W4dDeletionQueue::instance().add(pSound, now + fadeDuration);

    // The new body.
    W4dEntity* pNew = VLLogActorMaker::makeEntityAtGivenHeight(className, at);
    // The id is read before the old entity is let go and set again once the new one is in place,
    // so whoever holds the id still finds this actor.
    const std::uint32_t id = clientData();
    clearEntity();
    entity(pNew);
    clientData(id);
    auto* pPhysical = new VLPhysMobileActor(pNew, race());
    if (pPhysical->objectData() && pPhysical->objectData()->hasBaseModel())
        pPhysical->applyBaseModel();
    pPhysical->setRace(race());
    VLPhysActor* pOldPhysical = body.pPhysicalActor_;
    body.pPhysicalActor_ = pPhysical;
    // Both implementation objects hold this pointer, so both are switched before the old physical
    // actor is deleted; otherwise one would dangle.
    impl.pPhysicalActor_ = pPhysical;
    delete pOldPhysical;

    body.idleAnimations_.clear();
    body.findDyingAnimation();
    body.initialiseAnimations();
    body.dataReloaded();

    // The navigation body for the new class; the aim shape refers to the old one.
    deleteTargetShape();
    if (impl.pNavActor_)
    {
        // Unsubscribing comes first, so that cancelling the destination cannot call back into an
        // actor whose body is half exchanged.
        impl.pNavActor_->removeObserver(this);
        impl.pNavActor_->cancelDestination();
        delete impl.pNavActor_;
        impl.pNavActor_ = nullptr;
    }
    impl.savedMotionMode_ = 0;
    impl.savedHeldMotionMode_ = 0;
    impl.createNavActor(pNew, *pNewClass, static_cast<std::int32_t>(race()));
    impl.pNavActor_->updateSight();
    impl.pNavActor_->addObserver(this);
    // The new navigation body knows nothing of a running haste. The speed is taken from
    // physicalData(), so this has to follow the exchange of the physical actor; without haste it
    // does nothing.
    impl.applyHasteSpeed();

    deleteWeapons();
    buildWeapons();
    // A wizard's AI spells are looked up at each use: nothing to refresh.
    body.standingAnimPlaying_ = false;
    pNew->updateBoundingVolume();
    haltAnimation();

    const double t = impl.fallAndStandUp(pOld);
    // With 1.0 s to fall and stand up, 0.5 s delay and 2.0 s fade the total is 3.5 s. The old
    // body's deletion, the next update, the next thought and the visibility lock all wait for it.
    const double total = t + delay + fade;
    W4dDeletionQueue::instance().add(pOld, now + total);
    // Updates run on simulation time while the deletion above runs on world time, so the same span
    // is added to two different clocks.
    setNextUpdateTime(simulationNow() + total);

    // The flag is cleared directly: becomeVisible would play its own fade over the morph, and
    // would do nothing at all while an earlier visibility lock still held.
    if (impl.invisible_)
        impl.invisible_ = false;
    blockVisibilityChangesUntil(now + total);

    setMaxHitPoints(keptMaxHitPoints);
    updateHealthBar();
    notifyObservers(1, MORPH_FINISHED);
    notifyObservers(1, FORM_CHANGED);
    setNextThinkDelay(total);

    // morphVisuals compares the two bounding boxes, so both must be current; the new entity's was
    // updated above.
    pOld->updateBoundingVolume();
    morphVisuals(pOld, pNew, now, delay, fade);
    // Attached only after morphVisuals has moved the old body's children across. With an identity
    // transform the old body then follows the new one while it fades.
    pOld->attachTo(pNew, MexTransform3d());

    if (enchanted)
        enchantments()->afterEntityChange();
    if (VLLogNavRaceHandler* pHandler = VLLogScenario::instance().navRaceHandler())
        pHandler->addActor(*this);
    // Kept orders were not cancelled at the start; the queue is stopped only now, when the new
    // body is complete.
    if (keepOrders)
        strategyQueue().stopAll();
    return true;
}

void VLLogMobileActor::morphVisuals(W4dEntity* pOld, W4dEntity* pNew, double start, double delay, double fade)
{
    const MexVec3 oldSize = extents(*pOld);
    const MexVec3 newSize = extents(*pNew);
    const MexVec3 ratios(axisRatio(newSize.x(), oldSize.x()), axisRatio(newSize.y(), oldSize.y()),
                         axisRatio(newSize.z(), oldSize.z()));
    const double end = start + delay + fade;

    // The overhead weapon is made again on the new body.
    std::int32_t overheadKind = -1;
    MexTransform3d overheadLocal;
    W4dEntity* pOldModel = nullptr;
    if (VLLogOverheadWeapon* pOverhead = overheadWeapon())
    {
        // The kind and the local place are noted before the weapon is deleted, since the
        // replacement on the new body is made from the one and starts its move from the other.
        overheadKind = pOverhead->kind();
        if (pOverhead->hasEntity())
        {
            pOldModel = pOverhead->pEntity();
            overheadLocal = pOldModel->localTransform();
            // It goes with its weapon, not with the new body.
            pOldModel->visible(false);
        }
        deleteOverheadWeapon();
    }

    // The children are collected first because attachTo relinks them, and a walk along the
    // siblings would lose its way. The shadow and the overhead weapon's model are left behind.
    std::vector<W4dEntity*> moved;
    for (W4dEntity* pChild = pOld->pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (!pChild->isShadow() && pChild != pOldModel)
            moved.push_back(pChild);
    for (W4dEntity* pChild : moved)
        pChild->attachTo(pNew, pChild->localTransform());

    // A frozen actor swaps bodies at once even when a fade was asked for; the children's moves
    // below still use the full span.
    const bool instant = isFrozen() || !(fade > 0.0);
    if (instant)
    {
        pNew->visible(true);
        pOld->visible(false);
    }
    else
    {
        applyDelayedMeshAlphaPlan(pNew, 1, start, delay, delay + fade, 0.0f, 1.0f);
        applyDelayedMeshAlphaPlan(pOld, 1, start, delay, delay + fade, 1.0f, 0.0f);
        // Both bodies keep matching sizes throughout. From height 2 to height 3 the ratio is 1.5:
        // the new body grows from 0.667 to 1 while the old one grows from 1 to 1.5.
        const MexVec3 inverse(1.0f / ratios.x(), 1.0f / ratios.y(), 1.0f / ratios.z());
        applyDelayedScalePlan(pNew, start, delay, delay + fade, inverse, MexVec3(1.0f, 1.0f, 1.0f));
        applyDelayedScalePlan(pOld, start, delay, delay + fade, MexVec3(1.0f, 1.0f, 1.0f), ratios);
    }
    for (W4dEntity* pChild : moved)
    {
        const MexTransform3d from = pChild->localTransform();
        MexPoint3d position = from.position();
        // Only the place is scaled, not the child itself: with a z ratio of 1.5, something hung at
        // height 1.8 travels to 2.7.
        position.set(position.x() * ratios.x(), position.y() * ratios.y(), position.z() * ratios.z());
        MexTransform3d to = from;
        to.setPosition(position);
        queueLinearMove(*pChild, from, to, start, end - start);
    }

    if (overheadKind >= 0)
    {
        createOverheadWeapon(overheadKind);
        if (VLLogOverheadWeapon* pOverhead = overheadWeapon())
        {
            // The new weapon stays suspended until the change ends, while its model glides from
            // the old local place to its own.
            pOverhead->suspendUntil(end);
            if (pOverhead->hasEntity())
            {
                W4dEntity& model = *pOverhead->pEntity();
                const MexTransform3d to = model.localTransform();
                queueLinearMove(model, overheadLocal, to, start, end - start);
            }
        }
    }
}

void VLLogMobileActor::transform()
{
    VLLogMobileActorImpl& impl = *pImpl_;
    const VLPhysMobileObjectData& current = physicalData();
    // Class, object data and upgrade count must be recorded before morphTo, which replaces the
    // physical actor they are read from; revertTransformation relies on them.
    impl.pUntransformedClassData_ = &current;
    impl.pUntransformedObjectData_ = impl.pPhysicalActor_->objectData();
    impl.upgradesBeforeTransformation_ = static_cast<std::int32_t>(impl.pPhysicalActor_->upgradeIndex());
    const MorphTimings timings = timingsOf(current.transformationSpell());
    attachEffect(std::string_view(timings.effectName.c_str()), std::string_view(timings.animationName.c_str()), 0, 0.0f,
                 1, true, false);
    const string target = current.transformationClass();
    if (!morphTo(std::string_view(target.c_str()), timings.premorphDelay, timings.fadeDuration, true, false))
        return;
    // The upgrades are carried over as far as the new form allows: with three before and room for
    // two, the third round does nothing.
    for (std::int32_t i = 0; i < impl.upgradesBeforeTransformation_; ++i)
        if (canUpgrade())
            applyUpgrade();
    // Set only after success, so a failed change leaves the actor counted as untransformed.
    impl.transformed_ = true;
}

void VLLogMobileActor::revertTransformation()
{
    VLLogMobileActorImpl& impl = *pImpl_;
    // Without a recorded earlier form there is nothing to go back to, and the actor stays as it
    // is.
    if (!impl.pUntransformedClassData_ || !impl.pUntransformedObjectData_)
        return;
    const MorphTimings timings = timingsOf(impl.pUntransformedClassData_->transformationSpell());
    const string target = impl.pUntransformedObjectData_->name();
    // Reverting first would come back here: the flag goes before the change.
    impl.transformed_ = false;
    if (!morphTo(std::string_view(target.c_str()), timings.premorphDelay, timings.fadeDuration, true, false))
    {
        // The change failed and the body is still the transformed one, so the flag has to say so
        // again.
        impl.transformed_ = true;
        return;
    }
    // No canUpgrade test here: the count was taken from this same form, which therefore has room
    // for it.
    for (std::int32_t i = 0; i < impl.upgradesBeforeTransformation_; ++i)
        applyUpgrade();
}

void VLLogMobileActor::toggleTransformation()
{
    const bool wasTransformed = isTransformed();
    if (wasTransformed)
        revertTransformation();
    else
        transform();
    // Both directions can fail quietly, so the flag is compared with its earlier value and a
    // change that did not happen is not sent.
    if (isTransformed() == wasTransformed)
        return;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && isNetworkDriver())
        pBroker->sendTransformation(clientData(), !wasTransformed);
}

void VLLogMobileActor::transformNow()
{
    const VLPhysMobileObjectData* pOther = otherFormData();
    if (!pOther)
        return;
    NavMobileActor& body = navActor();
    // Changing into a flier, or while standing, can happen at once. Otherwise the moving body must
    // come down first: its motion mode is held, and finishPendingTransformation completes the
    // change later. Where it cannot land, nothing happens and a later call tries again.
    if (pOther->isFlier() || !body.isMoving())
    {
        toggleTransformation();
        return;
    }
    if (body.canLandHere())
        body.holdMotionMode(static_cast<NavMotionMode>(0));
}

bool VLLogMobileActor::finishPendingTransformation()
{
    NavMobileActor& body = navActor();
    if (!body.isMotionModeHeld())
        return false;
    // True means still waiting for the body to stop. The hold is released before the toggle,
    // because morphTo deletes this navigation body.
    if (body.isMoving())
        return true;
    body.releaseMotionMode();
    toggleTransformation();
    return false;
}

// Returns the time to wait before the next check: the caller's delay normally, 0.25 when a change
// was just requested or is pending. In an open session only the machine driving the actor decides.
double VLLogMobileActor::autoTransform(double delay)
{
    if (!hasTransformation() || (NetNetwork::instance().isSessionOpen() && !isNetworkDriver()))
        return delay;
    if (finishPendingTransformation())
        return 0.25;
    // The base test is called on purpose: an actor walking back to its post is idle by the
    // override but not here. An idle actor only ever returns to its untransformed form.
    if (VLLogActor::isIdle())
    {
        if (isTransformed())
        {
            const VLPhysMobileObjectData& walker = untransformedClassData();
            MexPoint3d here;
            position(&here);
            const float height = walker.hasHeight() ? walker.height() : 2.0f;
            // The untransformed body must fit where the actor is, with a margin of 0.01 on its
            // clearance and a height of 2 if the class gives none. If it does not fit, the form is
            // kept until a later check.
            if (VLLogAIHelper::isSpaceFree(walker.clearance() + 0.01f, walker.attributes(), height, here))
                transformNow();
        }
        return delay;
    }
    MexPoint3d here;
    position(&here);
    if (VLLogActor* pTarget = aggressionTarget(); pTarget && pTarget->hasEntity())
    {
        MexPoint3d there;
        pTarget->position(&there);
        const float dx = there.x() - here.x();
        const float dy = there.y() - here.y();
        const float d2 = dx * dx + dy * dy;
        // The limits are squares of 6 and 10. At 5 away (25) a stronger other form is chosen, at
        // 12 away (144) a faster one; between 6 and 10 the form stays, which avoids switching back
        // and forth.
        if ((d2 < 36.0f && transformationStrengthRatio() > 1.0f) || (d2 > 100.0f && transformationSpeedRatio() > 1.0f))
        {
            transformNow();
            return 0.25;
        }
        return delay;
    }
    MexPoint2d destination;
    // Reached only without a target that has an entity. The faster form is worth the change only
    // for a destination more than 10 away.
    if (strategyQueue().destination(&destination) && transformationSpeedRatio() > 1.0f)
    {
        const float dx = destination.x() - here.x();
        const float dy = destination.y() - here.y();
        if (dx * dx + dy * dy > 100.0f)
        {
            transformNow();
            return 0.25;
        }
    }
    return delay;
}
