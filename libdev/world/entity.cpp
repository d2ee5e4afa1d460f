/*
 * Keeps entities in a tree of parents and sibling lists, and works out their transform, visibility
 * and scale on demand. Plans write their results into the entity, and stamps holding the frame
 * number stop them from being evaluated again in the same frame. Global transforms are cached by
 * frame too, so code that moves or relinks an entity must call invalidateCache. The parts of a
 * composite are kept in the composite's own lists, apart from ordinary children, so walks over a
 * subtree have to cover both. Destruction detaches the entity from the queue, composites, parent
 * and domains before its data is freed.
 */
#include "world/entity.hpp"

#include "base/debugprint.hpp"
#include "maths/line3d.hpp"
#include "maths/transform3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/meshinstance.hpp"
#include "render/scale.hpp"
#include "utility/stringset.hpp"
#include "world/animationtable.hpp"
#include "world/shadow.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/icomposite.hpp"
#include "world/impl/deletiontracker.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/light.hpp"
#include "world/locallightlist.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"
#include "world/scaleplan.hpp"
#include "world/soundmanager.hpp"
#include "world/subject.hpp"
#include "world/timedattachments.hpp"

#include "platform/system/frameshares.hpp"

#include <algorithm>
#include <ostream>

namespace
{
using Impl = W4dEntityImpl;

const RenBoundingVolume& emptyBoundingVolume()
{
    // Allocated and not destroyed at exit, so references handed out by boundingVolume stay valid
    // while other statics are torn down.
    static const RenBasicBoundingVolume* pVolume = new RenBasicBoundingVolume();
    return *pVolume;
}
} // namespace

W4dEntity::W4dEntity(W4dEntity* pParent, const MexTransform3d& localTransform)
    : pImpl_(new W4dEntityImpl(this, localTransform))
{
    // Without a parent the entity stands alone as the top of its own tree.
    if (pParent)
        linkUnder(pParent);
}

W4dEntity::W4dEntity() : W4dEntity(nullptr, MexTransform3d())
{
}

W4dEntity::W4dEntity(const W4dEntity& source, W4dEntity* pParent, const MexTransform3d& localTransform,
                     bool noAutoPlay)
    : pImpl_(new W4dEntityImpl(this, *source.pImpl_, localTransform))
{
    // The composite is copied for this entity before it is linked under the parent; the visual
    // follows as a clone made for this entity.
    if (source.isComposite())
        pImpl_->pComposite_ = new W4dIComposite(*source.pImpl_->pComposite_, this);
    if (pParent)
        linkUnder(pParent);
    if (source.pImpl_->pPhysicalObject_)
        physicalObject(source.pImpl_->pPhysicalObject_->clone(this));
    if (!noAutoPlay)
        refreshAfterLoad();
    // Of the source's ordinary children only shadows are cloned here; the others are left out of
    // the copy.
    for (W4dEntity* pChild = source.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (pChild->isShadow())
            static_cast<const W4dShadow*>(pChild)->clone(this);
}

void W4dEntity::refreshAfterLoad()
{
    // Also the last step of copying, unless the caller asked for no automatic play.
    if (pImpl_->animations_.isSet())
        pImpl_->animations_->playAutoAnimations(this);
}

W4dEntity::W4dEntity(PerConstructor)
{
}

W4dEntity::~W4dEntity()
{
    if (!pImpl_)
    {
        // Made for reading and never read.
        unlink();
        return;
    }
    // The steps below still need pImpl_, so it is deleted near the end. Children go before the
    // composite's links, and unlink must run while the owning composite can still be read from
    // pImpl_.
    W4dEntityImpl& impl = *pImpl_;
    if (impl.soundCount_ != 0 && W4dSoundManager::exists())
        W4dSoundManager::instance().dropEntity(this);
    // begin and end bracket the whole teardown, including the nested destructors of children. The
    // tracker's parent is where survivors go; when it is null, no visual is kept on and children
    // with subjects are deleted like the others.
    W4dDeletionTracker& tracker = W4dDeletionTracker::instance();
    tracker.begin(this);

    if (tracker.parent() && impl.pPhysicalObject_)
    {
        const double life = impl.pPhysicalObject_->remainingLifeAfterDeath();
        if (life > 0.0)
            tracker.keepVisual(this, life);
    }
    // Otherwise the queue would go on holding a pointer to a deleted entity.
    if (impl.flag(Impl::QUEUED_FLAG))
        W4dDeletionQueue::instance().remove(this);
    delete impl.pTimedAttachments_;
    impl.pTimedAttachments_ = nullptr;
    if (impl.pLocalLightList_)
        impl.pLocalLightList_->clear(*this);

    // Children with subjects survive under the outermost deleted entity's parent.
    while (pFirstChild_)
    {
        // The first child is read afresh in each round, because both attaching it elsewhere and
        // deleting it take it out of this list. That is what ends the loop.
        W4dEntity* pChild = pFirstChild_;
        if (tracker.parent() && pChild->hasSubject())
            pChild->attachTo(tracker.parent());
        else
            delete pChild;
    }

    if (impl.pRegisteredComposite_)
    {
        // The composite may have lost its implementation by now, so it is tested before being
        // told.
        if (impl.pRegisteredComposite_->isComposite())
            impl.pRegisteredComposite_->composite().registerEntity(this, false);
        impl.pRegisteredComposite_ = nullptr;
    }
    if (impl.pOwningComposite_ && impl.pOwningComposite_->isComposite())
        impl.pOwningComposite_->composite().removeLink(this);
    // Links are not in the child list, so the loop above has not reached them.
    if (impl.pComposite_)
        impl.pComposite_->deleteAllLinks();
    // Clearing the domains tells them to drop this entity, so no domain lists it after it is gone.
    unlink();
    clearIntersectingDomains();

    delete pImpl_;
    pImpl_ = nullptr;
    tracker.end(this);
}

void W4dEntity::linkUnder(W4dEntity* pParent)
{
    // The new child goes to the front, so the list runs from the newest child to the oldest and
    // linking takes constant time. The entity must already be unlinked from any former parent.
    pParent_ = pParent;
    pPrevSibling_ = nullptr;
    pNextSibling_ = pParent->pFirstChild_;
    if (pNextSibling_)
        pNextSibling_->pPrevSibling_ = this;
    pParent->pFirstChild_ = this;
    // A child hung under a part of a composite is registered with that composite, which lets
    // invalidateCache on the composite reach it. The composite is remembered so that the
    // registration can be taken back.
    W4dEntity* pComposite = pParent->pImpl_ ? pParent->pImpl_->pOwningComposite_ : nullptr;
    if (pComposite && pImpl_ && pComposite->isComposite())
    {
        pComposite->composite().registerEntity(this, true);
        pImpl_->pRegisteredComposite_ = pComposite;
    }
}

void W4dEntity::unlink()
{
    if (!pParent_)
        return;
    // A top-level link has the composite as its parent but sits in the composite's list, not among
    // the children, so the composite has to remove it.
    if (pImpl_ && pImpl_->pOwningComposite_ == pParent_ && pParent_->pImpl_ && pParent_->pImpl_->pComposite_)
    {
        pParent_->pImpl_->pComposite_->removeTopLevelLink(this);
        return;
    }
    // The parent's first child is moved on only if it really is this entity.
    if (pPrevSibling_)
        pPrevSibling_->pNextSibling_ = pNextSibling_;
    else if (pParent_->pFirstChild_ == this)
        pParent_->pFirstChild_ = pNextSibling_;
    if (pNextSibling_)
        pNextSibling_->pPrevSibling_ = pPrevSibling_;
    // With the parent cleared, a second call returns at once.
    pParent_ = nullptr;
    pPrevSibling_ = nullptr;
    pNextSibling_ = nullptr;
}

void W4dEntity::attachTo(W4dEntity* pNewParent)
{
    // Attaching to the present parent changes nothing, and the motion plans survive as well.
    if (pNewParent == pParent_)
        return;
    // Solves for the local transform that keeps the entity where it is in the world: at 12 under
    // an unrotated, unscaled parent at 10 it becomes 2.
    MexTransform3d local;
    pNewParent->globalTransform().transformInverse(globalTransform(), local);
    attachTo(pNewParent, local);
}

void W4dEntity::attachTo(W4dEntity* pNewParent, const MexTransform3d& newLocalTransform)
{
    W4dEntityImpl& impl = *pImpl_;
    // Called for its effect: it brings the motion plans up to the present frame before they are
    // cleared.
    localTransform();
    // A motion plan left in place would overwrite the new local transform when it is next
    // evaluated.
    if (impl.plan_.hasImplementation())
        impl.plan_.clearMotionPlans();
    localTransform(newLocalTransform);

    // The old registration ends here; linkUnder makes a new one if the new parent is part of a
    // composite.
    if (impl.pRegisteredComposite_)
    {
        if (impl.pRegisteredComposite_->isComposite())
            impl.pRegisteredComposite_->composite().registerEntity(this, false);
        impl.pRegisteredComposite_ = nullptr;
    }

    // Lights move their registration with the subtree from one root's tree to another's.
    auto topOf = [](W4dEntity* pEntity) {
        while (pEntity->pParent_)
            pEntity = pEntity->pParent_;
        return pEntity;
    };
    // An entity without a parent is its own top.
    W4dEntity* pOldTop = pParent_ ? topOf(pParent_) : this;
    W4dEntity* pNewTop = topOf(pNewParent);
    ctl_pvector<W4dLight> lights;
    // Both tops are found and the lights taken out before the tree changes, while the old root can
    // still be reached.
    if (pOldTop != pNewTop && pOldTop->isRoot())
    {
        collectLights(*this, lights);
        for (W4dLight* pLight : lights)
            static_cast<W4dRoot*>(pOldTop)->removeLight(pLight);
    }

    unlink();
    // A part returning to the composite that owns it goes back among the top-level links instead
    // of becoming an ordinary child.
    W4dEntity* pOwner = impl.pOwningComposite_;
    if (pOwner && pNewParent == pOwner && pOwner->isComposite())
        pOwner->composite().addTopLevelLink(this);
    else
        linkUnder(pNewParent);
    // The parent has changed, so cached global transforms in the subtree no longer hold, even
    // within this frame.
    invalidateCache();

    if (pOldTop != pNewTop && pNewTop->isRoot())
    {
        for (auto it = lights.rbegin(); it != lights.rend(); ++it)
            static_cast<W4dRoot*>(pNewTop)->addLight(*it);
    }
}

void W4dEntity::collectLights(W4dEntity& entity, ctl_pvector<W4dLight>& lights)
{
    if (entity.isLight())
        lights.push_back(static_cast<W4dLight*>(&entity));
    // Top-level links are chained by the same sibling pointers as children but start from the
    // composite, so they need a walk of their own.
    if (entity.isComposite())
        for (W4dEntity* pLink = entity.composite().firstTopLevelLink(); pLink; pLink = pLink->pNextSibling_)
            collectLights(*pLink, lights);
    for (W4dEntity* pChild = entity.pFirstChild_; pChild; pChild = pChild->pNextSibling_)
        collectLights(*pChild, lights);
}

bool W4dEntity::hasShadowChild() const
{
    return shadowChild() != nullptr;
}

bool W4dEntity::hasLocalLightList() const
{
    return pImpl_->pLocalLightList_ != nullptr;
}

W4dLocalLightList& W4dEntity::localLightList()
{
    // Made on first use; hasLocalLightList asks without creating one.
    if (!pImpl_->pLocalLightList_)
        pImpl_->pLocalLightList_ = new W4dLocalLightList();
    return *pImpl_->pLocalLightList_;
}

W4dEntity* W4dEntity::shadowChild() const
{
    // With several shadows this finds the one nearest the front of the list, which linkUnder makes
    // the one linked last.
    for (W4dEntity* pChild = pFirstChild_; pChild; pChild = pChild->pNextSibling_)
        if (pChild->isShadow())
            return pChild;
    return nullptr;
}

const MexTransform3d& W4dEntity::localTransform() const
{
    // A const reader that still updates the entity: it evaluates the motion plan if this frame has
    // not done so, then applies the scale to the position. Callers may therefore use it just to
    // bring the transform up to date.
    W4dEntityImpl& impl = *pImpl_;
    W4dEntityPlan& plan = impl.plan_;
    bool moved = false;
    if (plan.hasMotionPlan())
    {
        W4dManager& manager = W4dManager::instance();
        std::uint32_t* stamps = plan.updateStamps();
        if (stamps[W4dEntityPlan::MOTION_STAMP] != manager.frameNumber())
        {
            const platform::system::FrameShareScope share(platform::system::FrameShare::animation);
            std::uint32_t nObsolete = 0;
            // A fresh transform, so that the result carries a stamp of its own.
            MexTransform3d result;
            // Any other result leaves the last transform standing, so an entity stays where its
            // plan left it.
            if (plan.transform(manager.time(), &result, &nObsolete) == W4dEntityPlan::EVALUATED)
            {
                impl.localTransform_ = result;
                moved = true;
            }
            // Finished plans are kept while the manager is frozen.
            if (nObsolete > 0 && !manager.isFrozen())
                plan.dropFinishedMotionPlans(nObsolete);
            stamps[W4dEntityPlan::MOTION_STAMP] = manager.frameNumber();
        }
    }
    if (impl.pScale_ && impl.pScale_->hasUnscaledPosition())
    {
        // The plan delivers an unscaled position, which becomes the new base. Without this the old
        // base would put the entity back where it was.
        if (moved)
            impl.pScale_->unscaledPosition(impl.localTransform_.position());
        const MexPoint3d& unscaled = impl.pScale_->unscaledPosition();
        // The position is always derived from the stored base, so scaling does not build up: a
        // base of x = 2 under a uniform scale of 3 gives 6, however often this runs.
        MexVec3 scaled(unscaled.x(), unscaled.y(), unscaled.z());
        scale().applyTo(scaled);
        const MexPoint3d position(scaled.x(), scaled.y(), scaled.z());
        // Written only on a real change, since globalTransform compares stamps to decide whether
        // to multiply again.
        if (!(impl.localTransform_.position() == position))
            impl.localTransform_.setPosition(position);
    }
    return impl.localTransform_;
}

void W4dEntity::localTransform(const MexTransform3d& transform)
{
    W4dEntityImpl& impl = *pImpl_;
    impl.localTransform_ = transform;
    invalidateCache();
    // The position passed in counts as unscaled. It becomes the base, and the reader is called to
    // put the scaled position in place.
    if (impl.pScale_ && impl.pScale_->hasUnscaledPosition())
    {
        impl.pScale_->unscaledPosition(transform.position());
        localTransform();
    }
}

const MexTransform3d& W4dEntity::globalTransform() const
{
    // At the top of a tree, local and global are the same, and nothing is cached.
    if (!pParent_)
        return localTransform();
    W4dEntityImpl& impl = *pImpl_;
    const std::uint32_t frame = W4dManager::instance().frameNumber();
    // Valid for the whole frame unless invalidateCache resets the stamp.
    if (impl.frameStamp_ == frame)
        return impl.globalTransform_;
    impl.frameStamp_ = frame;
    // Asking the parent recurses up to the top, but ancestors already stamped in this frame answer
    // from their cache.
    const MexTransform3d& parentGlobal = pParent_->globalTransform();
    const MexTransform3d& local = localTransform();
    // In a new frame the product is made again only if one of the two transforms has a new stamp,
    // so resting entities cost two comparisons.
    if (parentGlobal.stamp() != impl.parentStamp_ || local.stamp() != impl.localStamp_)
    {
        impl.parentStamp_ = parentGlobal.stamp();
        impl.localStamp_ = local.stamp();
        MexTransform3d global;
        mexMultiply(local, parentGlobal, global);
        impl.globalTransform_ = global;
    }
    return impl.globalTransform_;
}

void W4dEntity::globalTransform(const MexTransform3d& transform)
{
    // Needs a parent, whose global transform is divided out to get the local one.
    MexTransform3d local;
    pParent_->globalTransform().transformInverse(transform, local);
    pImpl_->localTransform_ = local;
    invalidateCache();
}

void W4dEntity::invalidateCache()
{
    // A value that stands for no frame, so the next globalTransform checks its inputs again.
    pImpl_->frameStamp_ = -1;
    for (W4dEntity* pChild = pFirstChild_; pChild; pChild = pChild->pNextSibling_)
        pChild->invalidateCache();
    if (W4dIComposite* pComposite = pImpl_->pComposite_)
    {
        // Links are only stamped, without a descent into their children. Entities hung beneath
        // links are reached through the composite's registered entities, which are invalidated
        // with their subtrees.
        for (W4dEntity* pLink : pComposite->links())
            pLink->pImpl_->frameStamp_ = -1;
        if (const Entities* pRegistered = pComposite->registeredEntities())
            for (W4dEntity* pEntity : *pRegistered)
                pEntity->invalidateCache();
    }
}

bool W4dEntity::visible() const
{
    W4dEntityImpl& impl = *pImpl_;
    W4dEntityPlan& plan = impl.plan_;
    // Works like localTransform: evaluated once for a frame number, with the flag keeping the last
    // result when the plan yields none.
    if (plan.hasVisibilityPlan())
    {
        W4dManager& manager = W4dManager::instance();
        std::uint32_t* stamps = plan.updateStamps();
        if (stamps[W4dEntityPlan::VISIBILITY_STAMP] != manager.frameNumber())
        {
            std::uint32_t nObsolete = 0;
            bool on = false;
            if (plan.visible(manager.time(), &on, &nObsolete) == W4dEntityPlan::EVALUATED)
                impl.flag(Impl::VISIBLE_FLAG, on);
            if (nObsolete > 0 && !manager.isFrozen())
                plan.dropFinishedVisibilityPlans(nObsolete);
            stamps[W4dEntityPlan::VISIBILITY_STAMP] = manager.frameNumber();
        }
    }
    return impl.flag(Impl::VISIBLE_FLAG);
}

void W4dEntity::visible(bool on)
{
    // A visibility plan still running may replace this value at its next evaluation.
    pImpl_->flag(Impl::VISIBLE_FLAG, on);
}

void W4dEntity::name(std::string_view text)
{
    // Names go into the manager's shared set, the same one findLink uses for its lookups.
    pImpl_->name_ = W4dManager::instance().nameSet().insert(text);
}

const UtlPooledString& W4dEntity::name() const
{
    return pImpl_->name_;
}

void W4dEntity::nameOut(string* pText) const
{
    *pText = pImpl_->name_.text();
}

std::uint32_t W4dEntity::clientData() const
{
    return pImpl_->clientData_;
}

void W4dEntity::clientData(std::uint32_t value)
{
    pImpl_->clientData_ = value;
}

std::int32_t W4dEntity::ownerData() const
{
    return pImpl_->ownerData_;
}

void W4dEntity::ownerData(std::int32_t value)
{
    pImpl_->ownerData_ = value;
}

std::uint32_t W4dEntity::linkId() const
{
    return pImpl_->linkId_;
}

void W4dEntity::linkId(std::uint32_t id)
{
    pImpl_->linkId_ = id;
}

std::uint32_t W4dEntity::externalId() const
{
    return pImpl_->externalId_;
}

void W4dEntity::externalId(std::uint32_t id)
{
    pImpl_->externalId_ = id;
}

std::uint32_t W4dEntity::nextUniqueId()
{
    // The first number handed out is 1, so 0 can serve as a mark for not visited until the counter
    // wraps.
    static std::uint32_t counter = 0;
    return ++counter;
}

bool W4dEntity::doNotLight() const
{
    return pImpl_->secondFlag(Impl::DO_NOT_LIGHT_FLAG);
}

void W4dEntity::doNotLight(bool on)
{
    pImpl_->secondFlag(Impl::DO_NOT_LIGHT_FLAG, on);
}

bool W4dEntity::hasSubject() const
{
    return pImpl_->pSubject_ != nullptr;
}

W4dSubject* W4dEntity::pSubject() const
{
    return pImpl_->pSubject_;
}

bool W4dEntity::wasRecentlyRendered() const
{
    // The previous pass counts as well, because the current one may not have come to this entity
    // yet: in pass 10, both 10 and 9 are accepted.
    const std::uint32_t pass = W4dManager::instance().renderPassNumber();
    return pImpl_->lastRenderPass_ == pass || pImpl_->lastRenderPass_ == pass - 1;
}

std::uint32_t W4dEntity::lastRenderPass() const
{
    return pImpl_->lastRenderPass_;
}

void W4dEntity::lastRenderPass(std::uint32_t pass)
{
    pImpl_->lastRenderPass_ = pass;
}

bool W4dEntity::isDomain() const
{
    return pImpl_->flag(Impl::DOMAIN_FLAG);
}

bool W4dEntity::isRoot() const
{
    return pImpl_->flag(Impl::ROOT_FLAG);
}

bool W4dEntity::isShadow() const
{
    return pImpl_->flag(Impl::SHADOW_FLAG);
}

bool W4dEntity::isClipper() const
{
    return pImpl_->flag(Impl::CLIPPER_FLAG);
}

bool W4dEntity::isLight() const
{
    return pImpl_->secondFlag(Impl::LIGHT_FLAG);
}

bool W4dEntity::lineTestClass() const
{
    return pImpl_->flag(Impl::LINE_TEST_FLAG);
}

void W4dEntity::lineTestClass(bool on)
{
    pImpl_->flag(Impl::LINE_TEST_FLAG, on);
}

bool W4dEntity::isQueuedForDeletion() const
{
    return pImpl_->flag(Impl::QUEUED_FLAG);
}

void W4dEntity::queuedForDeletion(bool on)
{
    pImpl_->flag(Impl::QUEUED_FLAG, on);
}

void W4dEntity::setFlag(std::uint8_t bit, bool on)
{
    pImpl_->flag(bit, on);
}

void W4dEntity::setSecondFlag(std::uint8_t bit, bool on)
{
    pImpl_->secondFlag(bit, on);
}

W4dEntityPlan& W4dEntity::entityPlan() const
{
    // Evaluates the plans for this frame before handing them out, so a caller adds to an entity
    // that is up to date. A frozen manager skips this, and entityPlanForEdit does so regardless.
    if (!W4dManager::instance().isFrozen())
    {
        localTransform();
        visible();
        if (pImpl_->pScale_)
            scale();
    }
    return pImpl_->plan_;
}

W4dEntityPlan& W4dEntity::entityPlanForEdit() const
{
    return pImpl_->plan_;
}

W4dEntity::AnimationTablePtr* W4dEntity::animations()
{
    return &pImpl_->animations_;
}

void W4dEntity::animations(const AnimationTablePtr& table)
{
    pImpl_->animations_ = table;
}

bool W4dEntity::hasAnimations() const
{
    return pImpl_->animations_.isSet();
}

void W4dEntity::clearAnimation(std::uint32_t animationId)
{
    pImpl_->plan_.clearAnimation(animationId);
    // Links are covered, ordinary children are not.
    if (pImpl_->pComposite_)
        for (W4dEntity* pLink : pImpl_->pComposite_->links())
            pLink->clearAnimation(animationId);
}

void W4dEntity::clearAnimationsRecursive()
{
    // An entity that has no plan implementation has nothing to clear, but its links may have.
    if (pImpl_->plan_.hasImplementation())
        pImpl_->plan_.clearAtTime(0.0);
    if (pImpl_->pComposite_)
        for (W4dEntity* pLink : pImpl_->pComposite_->links())
            pLink->clearAnimationsRecursive();
}

double W4dEntity::endTime(std::uint32_t animationId)
{
    // The latest end among the entity and its links wins: ends of 4, 7 and 5 give 7.
    double result = pImpl_->plan_.finishAnimation(animationId);
    if (pImpl_->pComposite_)
        for (W4dEntity* pLink : pImpl_->pComposite_->links())
            result = std::max(result, pLink->endTime(animationId));
    return result;
}

// Scale

namespace
{
// Calls the visitor on every child and every top-level link of the entity.
template <class Visit>
void forChildrenAndTopLevelLinks(W4dEntity& entity, Visit visit)
{
    for (W4dEntity* pChild = entity.pFirstChild(); pChild;)
    {
        // The successor is taken first, so the visitor may relink or delete the entity it is
        // given.
        W4dEntity* pNext = pChild->pNextSibling();
        visit(*pChild);
        pChild = pNext;
    }
    if (entity.isComposite())
        for (W4dEntity* pLink = entity.composite().firstTopLevelLink(); pLink;)
        {
            W4dEntity* pNext = pLink->pNextSibling();
            visit(*pLink);
            pLink = pNext;
        }
}
} // namespace

W4dEntityScale& W4dEntity::scaleObject()
{
    W4dEntityImpl& impl = *pImpl_;
    // Made only when needed. A visual already present is given the pointer here; one set later
    // receives it in physicalObject.
    if (!impl.pScale_)
    {
        impl.pScale_ = new W4dEntityScale(&impl.plan_);
        if (impl.pPhysicalObject_)
            impl.pPhysicalObject_->entityScale(impl.pScale_);
    }
    return *impl.pScale_;
}

void W4dEntity::scale(const RenScale& newScale, bool recursive)
{
    // A unit scale is stored as no scale object at all, which also puts the unscaled position
    // back.
    if (newScale.isUnity())
    {
        clearScale(recursive);
        return;
    }
    scaleObject().scale(newScale);
    if (recursive)
        forChildrenAndTopLevelLinks(*this, [&newScale](W4dEntity& child) {
            // The position must be recorded as the base before the child is scaled, because
            // localTransform scales the position only when a base exists. A base already there is
            // kept, so that a scaled position is not taken for an unscaled one.
            W4dEntityScale& childScale = child.scaleObject();
            if (!childScale.hasUnscaledPosition())
                childScale.unscaledPosition(child.pImpl_->localTransform_.position());
            if (newScale.isUniform())
                child.scale(newScale, true);
            else
            {
                // A non-uniform scale depends on the axes it is given in, so it is combined with
                // the child's local transform before being passed down.
                RenScale inChildAxes;
                inChildAxes.composeWith(newScale, child.pImpl_->localTransform_);
                child.scale(inChildAxes, true);
            }
        });
    invalidateCache();
}

void W4dEntity::clearScale(bool recursive)
{
    W4dEntityImpl& impl = *pImpl_;
    if (impl.pScale_)
    {
        // Must come before the deletion: the unscaled position is held by the scale object and
        // would be lost with it.
        if (impl.pScale_->hasUnscaledPosition())
            impl.localTransform_.setPosition(impl.pScale_->unscaledPosition());
        invalidateCache();
        delete impl.pScale_;
        impl.pScale_ = nullptr;
        // The visual was given a pointer to the object just deleted.
        if (impl.pPhysicalObject_)
            impl.pPhysicalObject_->entityScale(nullptr);
    }
    // Runs even if this entity had no scale, since those below may have one.
    if (recursive)
        forChildrenAndTopLevelLinks(*this, [](W4dEntity& child) { child.clearScale(true); });
}

bool W4dEntity::hasScale() const
{
    return pImpl_->pScale_ && (pImpl_->pScale_->hasScale() || pImpl_->plan_.hasScalePlan());
}

const RenScale& W4dEntity::scale() const
{
    W4dEntityImpl& impl = *pImpl_;
    // Without a scale object the shared unit scale is returned, so callers need no test of their
    // own.
    if (!impl.pScale_)
        return W4dEntityScale::unitScale();
    W4dEntityPlan& plan = impl.plan_;
    if (plan.hasScalePlan())
    {
        W4dManager& manager = W4dManager::instance();
        std::uint32_t* stamps = plan.updateStamps();
        if (stamps[W4dEntityPlan::SCALE_STAMP] != manager.frameNumber())
        {
            std::uint32_t nObsolete = 0;
            // The plan writes straight into the scale object, which keeps the value after the plan
            // has been dropped.
            plan.scale(manager.time(), impl.pScale_, &nObsolete);
            if (nObsolete > 0 && !manager.isFrozen())
                plan.dropFinishedScalePlans(nObsolete);
            stamps[W4dEntityPlan::SCALE_STAMP] = manager.frameNumber();
        }
    }
    return impl.pScale_->hasScale() ? impl.pScale_->scale() : W4dEntityScale::unitScale();
}

void W4dEntity::propagateScalePlan(const ScalePlanPtr& plan, const double& startTime, std::uint32_t repetitions,
                                   std::uint32_t animationId)
{
    // Called for its effect, so that earlier plans are evaluated for this frame before the new one
    // is added.
    entityPlan();
    pImpl_->plan_.scalePlan(plan, startTime, repetitions, animationId);
    propagateScalePlanBelow(plan, MexTransform3d(), startTime, repetitions, animationId);
}

void W4dEntity::propagateScalePlanBelow(const ScalePlanPtr& plan, const MexTransform3d& frame,
                                        const double& startTime, std::uint32_t repetitions,
                                        std::uint32_t animationId)
{
    const bool nonUniform = plan->isNonUniform();
    forChildrenAndTopLevelLinks(*this, [&](W4dEntity& child) {
        // A uniform scale is the same in any axes, so the children share the one plan and recurse
        // through the public form.
        if (!nonUniform)
        {
            child.propagateScalePlan(plan, startTime, repetitions, animationId);
            return;
        }
        // The child's frame relative to the entity the plan was given to.
        MexTransform3d childFrame;
        mexMultiply(child.pImpl_->localTransform_, frame, childFrame);
        W4dEntityScale& childScale = child.scaleObject();
        // Drops the child's old scale and puts its unscaled position back, which is then recorded
        // as the base for the new plan.
        if (childScale.hasUnscaledPosition())
            child.pImpl_->localTransform_.setPosition(childScale.unscaledPosition());
        childScale.clearScale();
        childScale.unscaledPosition(child.pImpl_->localTransform_.position());
        child.invalidateCache();
        // The child gets a copy expressed in its own frame, while the recursion passes on the
        // original plan with the accumulated frame. Passing the copy on would apply the child's
        // transform twice.
        ScalePlanPtr copy(plan->transformedCopy(childFrame));
        child.entityPlan();
        child.pImpl_->plan_.scalePlan(copy, startTime, repetitions, animationId);
        child.propagateScalePlanBelow(plan, childFrame, startTime, repetitions, animationId);
    });
}

void W4dEntity::keepUnscaledPosition(bool keep)
{
    W4dEntityScale& scale = scaleObject();
    scale.keepUnscaledPosition(keep);
}

void W4dEntity::unscaledPosition(const MexPoint3d& position)
{
    scaleObject().unscaledPosition(position);
}

// Visual and composite

bool W4dEntity::hasPhysicalObject() const
{
    return pImpl_->pPhysicalObject_ != nullptr;
}

W4dPhysicalObject* W4dEntity::physicalObject() const
{
    return pImpl_->pPhysicalObject_;
}

void W4dEntity::physicalObject(W4dPhysicalObject* pObject)
{
    W4dEntityImpl& impl = *pImpl_;
    // Takes the visual over and connects it to this entity's plan, scale and flag. A visual
    // already held is not deleted here, so it has to be released or cleared first.
    impl.pPhysicalObject_ = pObject;
    pObject->entityPlan(&impl.plan_);
    if (impl.pScale_)
        pObject->entityScale(impl.pScale_);
    if (pObject->supportsMeshInstanceFlag())
        pObject->meshInstanceFlag(impl.secondFlag(Impl::MESH_INSTANCE_FLAG));
}

W4dPhysicalObject* W4dEntity::releasePhysicalObject()
{
    W4dEntityImpl& impl = *pImpl_;
    W4dPhysicalObject* pObject = impl.pPhysicalObject_;
    // The material plans are dropped together, finished or not, before the visual leaves. The
    // caller owns the result, which may be null.
    if (pObject && impl.plan_.hasMaterialPlan())
        impl.plan_.dropFinishedMaterialPlans(impl.plan_.nMaterialPlans());
    impl.pPhysicalObject_ = nullptr;
    return pObject;
}

void W4dEntity::clearPhysicalObject()
{
    delete releasePhysicalObject();
}

bool W4dEntity::isSolid() const
{
    // For a composite the summary of its parts decides alone, whatever its own visual says. An
    // entity with neither is not solid.
    if (pImpl_->pComposite_)
        return pImpl_->pComposite_->notSolidSummary() == 0;
    return pImpl_->pPhysicalObject_ && pImpl_->pPhysicalObject_->notSolid() == 0;
}

bool W4dEntity::isComposite() const
{
    // Also answers for an entity without pImpl_, which lets linkUnder and the destructor ask about
    // entities in any state.
    return pImpl_ && pImpl_->pComposite_ != nullptr;
}

W4dIComposite& W4dEntity::composite() const
{
    return *pImpl_->pComposite_;
}

void W4dEntity::makeComposite(const Entities& parts)
{
    delete pImpl_->pComposite_;
    pImpl_->pComposite_ = new W4dIComposite(this);
    pImpl_->pComposite_->build(parts);
}

bool W4dEntity::findLink(std::string_view name, W4dEntity** ppLink) const
{
    // Tested before the insertion, so a search on an entity that is not a composite adds no name
    // to the shared set.
    if (!pImpl_->pComposite_)
        return false;
    return findLinkByPooledName(W4dManager::instance().nameSet().insert(name), ppLink);
}

bool W4dEntity::findLinkByPooledName(const UtlPooledString& name, W4dEntity** ppLink) const
{
    if (!pImpl_->pComposite_)
        return false;
    return pImpl_->pComposite_->findLinkByPooledName(name, ppLink);
}

bool W4dEntity::isHeld() const
{
    return pImpl_->pOwningComposite_ != nullptr;
}

W4dEntity* W4dEntity::owningComposite() const
{
    return pImpl_->pOwningComposite_;
}

void W4dEntity::compositeBoundingVolume(RenBoundingVolume* pVolume)
{
    pImpl_->pComposite_->boundingVolume(pVolume);
}

void W4dEntity::updateCompositeSolidity()
{
    if (pImpl_->pComposite_)
        pImpl_->pComposite_->updateSolidity();
}

const RenBoundingVolume& W4dEntity::boundingVolume() const
{
    // The composite's volume comes first, then the visual's; an entity with neither gets the
    // shared empty volume, so the result can always be used.
    if (pImpl_->pComposite_ && pImpl_->pComposite_->pBoundingVolume())
        return *pImpl_->pComposite_->pBoundingVolume();
    if (pImpl_->pPhysicalObject_)
        return pImpl_->pPhysicalObject_->boundingVolume();
    return emptyBoundingVolume();
}

bool W4dEntity::updateBoundingVolume()
{
    if (pImpl_->pComposite_)
        return pImpl_->pComposite_->updateBoundingVolume();
    return pImpl_->pPhysicalObject_ && pImpl_->pPhysicalObject_->updateBoundingVolume();
}

void W4dEntity::meshInstanceAlpha(float alpha)
{
    // An entity's own visual takes the value alone; the links are reached only if there is none.
    // Levels without a mesh are skipped.
    if (W4dPhysicalObject* pObject = pImpl_->pPhysicalObject_)
    {
        for (std::uint32_t level = 0; level < pObject->nLevels(); ++level)
            if (pObject->meshKind(level) != W4dPhysicalObject::NO_MESH)
                pObject->meshInstance(level).setAlpha(alpha);
    }
    else if (pImpl_->pComposite_)
        for (W4dEntity* pLink : pImpl_->pComposite_->links())
            pLink->meshInstanceAlpha(alpha);
}

namespace
{
// Children are followed all the way down, while links are visited without a descent into their own
// children.
template <class Visit>
void forSubtree(W4dEntity& entity, Visit& visit)
{
    visit(entity);
    if (entity.isComposite())
        for (W4dEntity* pLink : entity.composite().links())
            visit(*pLink);
    for (W4dEntity* pChild = entity.pFirstChild(); pChild; pChild = pChild->pNextSibling())
        forSubtree(*pChild, visit);
}
} // namespace

void W4dEntity::meshInstanceFlag(bool on, int scope)
{
    W4dEntityImpl& impl = *pImpl_;
    // An unchanged flag ends the call, so nothing is passed down either.
    if (impl.secondFlag(Impl::MESH_INSTANCE_FLAG) == on)
        return;
    impl.secondFlag(Impl::MESH_INSTANCE_FLAG, on);
    if (impl.pPhysicalObject_ && impl.pPhysicalObject_->supportsMeshInstanceFlag())
        impl.pPhysicalObject_->meshInstanceFlag(on);
    auto pass = [on](W4dEntity& entity) { entity.meshInstanceFlag(on, 0); };
    // Scope 1 reaches the links and the subtrees of the children; any other scope stops at the
    // links. Entities reached are given scope 0, because forSubtree already does the descending.
    if (scope == 1)
    {
        if (impl.pComposite_)
            for (W4dEntity* pLink : impl.pComposite_->links())
                pass(*pLink);
        for (W4dEntity* pChild = pFirstChild_; pChild; pChild = pChild->pNextSibling_)
            forSubtree(*pChild, pass);
    }
    else if (impl.pComposite_)
        for (W4dEntity* pLink : impl.pComposite_->links())
            pass(*pLink);
}

bool W4dEntity::meshInstanceFlag() const
{
    return pImpl_->secondFlag(Impl::MESH_INSTANCE_FLAG);
}

void W4dEntity::inheritMeshInstanceFlag(int scope)
{
    if (pParent_)
        meshInstanceFlag(pParent_->meshInstanceFlag(), scope);
}

// Domains

void W4dEntity::intersects(W4dDomain* pDomain, bool on)
{
    W4dEntityImpl& impl = *pImpl_;
    if (on)
    {
        if (!impl.pIntersectingDomains_)
            impl.pIntersectingDomains_ = new Domains();
        Domains& domains = *impl.pIntersectingDomains_;
        // The list holds a domain once, however often it is reported.
        if (std::find(domains.begin(), domains.end(), pDomain) == domains.end())
            domains.push_back(pDomain);
    }
    else if (impl.pIntersectingDomains_)
    {
        Domains& domains = *impl.pIntersectingDomains_;
        const auto it = std::find(domains.begin(), domains.end(), pDomain);
        if (it != domains.end())
            domains.erase(it);
    }
    // Both sides keep a list, and this call keeps the domain's in step. It runs even if the
    // entity's own list did not change.
    pDomain->intersectingEntity(this, on);
}

W4dDomain* W4dEntity::containingDomain() const
{
    // The search starts at the parent, so a domain is not its own container.
    for (W4dEntity* pAncestor = pParent_; pAncestor; pAncestor = pAncestor->pParent_)
        if (pAncestor->isDomain())
            return static_cast<W4dDomain*>(pAncestor);
    return nullptr;
}

bool W4dEntity::findContainingDomain(W4dDomain** ppDomain) const
{
    W4dDomain* pDomain = containingDomain();
    // The caller may pass null to ask only whether there is one.
    if (ppDomain)
        *ppDomain = pDomain;
    return pDomain != nullptr;
}

bool W4dEntity::isIntersecting(const W4dDomain* pDomain) const
{
    const Domains* pDomains = pImpl_->pIntersectingDomains_;
    return pDomains && std::find(pDomains->begin(), pDomains->end(), pDomain) != pDomains->end();
}

bool W4dEntity::hasIntersectingDomains() const
{
    // The list stays allocated after its last domain is removed, so its existence alone is no
    // answer.
    return pImpl_->pIntersectingDomains_ && !pImpl_->pIntersectingDomains_->empty();
}

const W4dEntity::Domains& W4dEntity::intersectingDomains() const
{
    static const Domains* pNone = new Domains();
    return pImpl_->pIntersectingDomains_ ? *pImpl_->pIntersectingDomains_ : *pNone;
}

void W4dEntity::intersectingDomains(const Domains& domains)
{
    // The argument must not be the list that intersectingDomains returns for this entity, since
    // that one is emptied first.
    clearIntersectingDomains();
    for (W4dDomain* pDomain : domains)
        intersects(pDomain, true);
}

void W4dEntity::clearIntersectingDomains()
{
    if (!pImpl_->pIntersectingDomains_)
        return;
    // Walks a copy, because intersects erases from the entity's list during the loop.
    const Domains domains = *pImpl_->pIntersectingDomains_;
    for (W4dDomain* pDomain : domains)
        intersects(pDomain, false);
}

// Line test

bool W4dEntity::ownVolumeIntersects(const MexLine3d& line, const RenBoundingVolume& volume, float* pDistance) const
{
    // The line is brought into the entity's frame rather than the box into the world, so the box
    // can be tested along its own axes. An entry distance below zero is reported as 0, and a miss
    // leaves the caller's distance untouched.
    const MexTransform3d& global = globalTransform();
    MexPoint3d end1 = line.end1();
    MexPoint3d end2 = line.end2();
    global.transformInverse(end1);
    global.transformInverse(end2);
    float entry = 0.0f;
    float exit = 0.0f;
    if (!volume.box().intersects(MexLine3d(end1, end2), entry, exit, false))
        return false;
    *pDistance = std::max(entry, 0.0f);
    return true;
}

bool W4dEntity::intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const
{
    const W4dEntityImpl& impl = *pImpl_;
    if (!impl.pComposite_)
        return impl.pPhysicalObject_ && ownVolumeIntersects(line, impl.pPhysicalObject_->boundingVolume(), pDistance);
    float distance = 0.0f;
    const bool hitsVolume = ownVolumeIntersects(line, boundingVolume(), &distance);
    // With HIGH the volume of the whole composite decides; any other accuracy uses it only to rule
    // out a miss before the parts are tested.
    if (!hitsVolume || accuracy == HIGH)
    {
        if (hitsVolume)
            *pDistance = distance;
        return hitsVolume;
    }
    bool hit = false;
    float nearest = 0.0f;
    // Keeps the smallest distance: hits at 5, 3 and 4 leave 3. The flag makes the first hit count
    // although nearest starts at 0.
    auto take = [&](float d) {
        if (!hit || d < nearest)
            nearest = d;
        hit = true;
    };
    if (impl.pPhysicalObject_ && ownVolumeIntersects(line, impl.pPhysicalObject_->boundingVolume(), &distance))
        take(distance);
    for (W4dEntity* pLink : impl.pComposite_->links())
        if (pLink->intersectsLine(line, &distance, accuracy))
            take(distance);
    // The line may cross the composite's volume and miss its parts; that is no hit, and the
    // caller's distance stays as it was.
    if (hit)
        *pDistance = nearest;
    return hit;
}

void W4dEntity::debugPrint(std::ostream&) const
{
}

std::ostream& operator<<(std::ostream& out, const W4dEntity& entity)
{
    baseWriteDebugStart(out, "W4dEntity", &entity);
    out << "parent ";
    baseWriteAddress(out, entity.pParent_);
    out << " first child ";
    baseWriteAddress(out, entity.pFirstChild_);
    out << '\n';
    // An entity made for reading may have no data yet and still has to be printable. The virtual
    // debugPrint then lets a derived class add its own part inside the same frame.
    if (entity.pImpl_)
        out << *entity.pImpl_;
    entity.debugPrint(out);
    baseWriteDebugEnd(out, "W4dEntity", &entity);
    return out;
}
