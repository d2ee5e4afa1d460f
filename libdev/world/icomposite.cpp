/*
 * Keeps the links of a composite in two structures at once: the flat list links_, used for walks
 * over all of them, and a tree of parent and sibling pointers. Building and copying fill both, and
 * removeLink takes an entity out of both. The order of links_ carries meaning: build lists a
 * parent before its children, deletion therefore starts at the back, and copying pairs source and
 * copy by index. The bounding volume, the level of detail distance and the solidity are summaries
 * that have their own update methods and are not refreshed when a link is added or removed.
 */
#include "world/icomposite.hpp"

#include "base/debugprint.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "render/boundingvolume.hpp"
#include "world/compositeplan.hpp"
#include "world/entity.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/impl/pvectorpointer.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <ostream>

W4dIComposite::W4dIComposite(W4dEntity* pOwner) : pOwner_(pOwner)
{
    links_.setPendingReserve(4);
}

W4dIComposite::W4dIComposite(PerConstructor)
{
}

void W4dIComposite::build(const Entities& parts)
{
    for (W4dEntity* pPart : parts)
    {
        // The part leaves its old sibling chain first, because addTopLevelLink overwrites the
        // pointers that chain runs through.
        pPart->unlink();
        addTopLevelLink(pPart);
        // Pre-order: the part, then each child's subtree in list order.
        auto appendSubtree = [this](W4dEntity* pEntity, auto& self) -> void {
            links_.push_back(pEntity);
            pEntity->pImpl_->pOwningComposite_ = pOwner_;
            for (W4dEntity* pChild = pEntity->pFirstChild_; pChild; pChild = pChild->pNextSibling_)
                self(pChild, self);
        };
        // The lambda takes itself as an argument since it cannot name itself for the recursion.
        // For parts A (with child a) and B, links_ becomes A, a, B while the top-level chain reads
        // B, A.
        appendSubtree(pPart, appendSubtree);
    }
    delete pBoundingVolume_;
    pBoundingVolume_ = new RenBasicBoundingVolume();
    // Runs last because it chooses among the links gathered above.
    maxLinkValue();
}

W4dIComposite::W4dIComposite(const W4dIComposite& source, W4dEntity* pNewOwner)
    : lodDistance_(source.lodDistance_), pOwner_(pNewOwner)
{
    if (source.pPlans_)
        pPlans_ = new CompositePlans(*source.pPlans_);
    links_.setPendingReserve(std::max<std::size_t>(source.links_.size(), 4));
    for (W4dEntity* pSourceLink : source.links_)
    {
        // The copy starts without a parent. Its place in the tree is set further down, once a copy
        // exists for each listed link.
        W4dEntity* pCopy = new W4dEntity(*pSourceLink, nullptr, pSourceLink->localTransform());
        pCopy->pImpl_->pOwningComposite_ = pNewOwner;
        links_.push_back(pCopy);
    }
    // The same tree: a head-first chain keeps the source's order when built from its end.
    Entities topLevel;
    // The chain is gathered into a list because adding puts a link at the head: a source chain C,
    // B, A is added as A, B, C and so reads C, B, A again.
    for (W4dEntity* pLink = source.pFirstTopLevelLink_; pLink; pLink = pLink->pNextSibling_)
        topLevel.push_back(pLink);
    for (auto it = topLevel.rbegin(); it != topLevel.rend(); ++it)
    {
        const auto at = std::find(source.links_.begin(), source.links_.end(), *it);
        if (at == source.links_.end())
            continue;
        // links_ was filled in the source's order, so the copy of source.links_[i] is links_[i]. A
        // chained entity that is missing from the source's list has no copy and is skipped above.
        W4dEntity* pCopy = links_[static_cast<std::size_t>(at - source.links_.begin())];
        addTopLevelLink(pCopy);
        copyBelow(**it, pCopy, source.links_);
    }
    if (source.pBoundingVolume_)
        pBoundingVolume_ = source.pBoundingVolume_->clone();
    // Waits until the whole tree of copies is linked, so that finishCopy does not run on a
    // half-built one.
    for (W4dEntity* pCopy : links_)
        if (W4dPhysicalObject* pObject = pCopy->physicalObject())
            pObject->finishCopy();
    // Chosen afresh, because the source's pointer names the implementation of one of its own
    // links.
    maxLinkValue();
}

void W4dIComposite::copyBelow(const W4dEntity& sourceLink, W4dEntity* pCopy, const Entities& sourceLinks)
{
    Entities children;
    // A child without an owning composite is no link, so it has no counterpart in links_ and is
    // left out of the copy.
    for (W4dEntity* pChild = sourceLink.pFirstChild_; pChild; pChild = pChild->pNextSibling_)
        if (pChild->pImpl_->pOwningComposite_)
            children.push_back(pChild);
    // Walked from the end for the same reason as the top-level chain: each copy is put in front of
    // the ones before it.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        const auto at = std::find(sourceLinks.begin(), sourceLinks.end(), *it);
        if (at == sourceLinks.end())
            continue;
        W4dEntity* pChildCopy = links_[static_cast<std::size_t>(at - sourceLinks.begin())];
        // Linked by hand: a link below a link is not a registered entity.
        pChildCopy->pParent_ = pCopy;
        pChildCopy->pPrevSibling_ = nullptr;
        pChildCopy->pNextSibling_ = pCopy->pFirstChild_;
        if (pCopy->pFirstChild_)
            pCopy->pFirstChild_->pPrevSibling_ = pChildCopy;
        pCopy->pFirstChild_ = pChildCopy;
        copyBelow(**it, pChildCopy, sourceLinks);
    }
}

W4dIComposite::~W4dIComposite()
{
    // The links are not deleted here; the owner has to run deleteAllLinks before this. Deleting
    // the registered list frees the list and not the entities in it.
    delete pBoundingVolume_;
    delete pRegistered_;
    delete pPlans_;
}

// Puts the link at the head of the chain and makes the owner its parent. It touches neither links_
// nor the link's owning composite, so a caller has to set these too, as build and the copying
// constructor do.
void W4dIComposite::addTopLevelLink(W4dEntity* pLink)
{
    pLink->pParent_ = pOwner_;
    pLink->pPrevSibling_ = nullptr;
    pLink->pNextSibling_ = pFirstTopLevelLink_;
    if (pFirstTopLevelLink_)
        pFirstTopLevelLink_->pPrevSibling_ = pLink;
    pFirstTopLevelLink_ = pLink;
}

void W4dIComposite::removeTopLevelLink(W4dEntity* pLink)
{
    // A link without a previous sibling moves the head only if it is the head, so an entity that
    // is not in the chain leaves the head alone.
    if (pLink->pPrevSibling_)
        pLink->pPrevSibling_->pNextSibling_ = pLink->pNextSibling_;
    else if (pFirstTopLevelLink_ == pLink)
        pFirstTopLevelLink_ = pLink->pNextSibling_;
    if (pLink->pNextSibling_)
        pLink->pNextSibling_->pPrevSibling_ = pLink->pPrevSibling_;
    pLink->pParent_ = nullptr;
    pLink->pPrevSibling_ = nullptr;
    pLink->pNextSibling_ = nullptr;
}

void W4dIComposite::removeLink(W4dEntity* pLink)
{
    // Unlinking comes first, while the entity still names its owning composite. The pointer is
    // cleared further down, after the entity has left links_.
    pLink->unlink();
    const auto it = std::find(links_.begin(), links_.end(), pLink);
    if (it != links_.end())
        links_.erase(it);
    pLink->pImpl_->pOwningComposite_ = nullptr;
    // Another link has to be chosen only if the removed one was the choice; otherwise the pointer
    // stays valid.
    if (pMostDetailedLink_ == pLink->pImpl_)
        maxLinkValue();
}

void W4dIComposite::deleteAllLinks()
{
    // Last first: a link below another goes before it. Each is taken off before it is deleted,
    // so that a link which does not name this composite cannot be met twice.
    while (!links_.empty())
    {
        W4dEntity* pLink = links_.back();
        links_.pop_back();
        delete pLink;
    }
    // It pointed into one of the links just deleted.
    pMostDetailedLink_ = nullptr;
}

void W4dIComposite::forgetEntities()
{
    pOwner_ = nullptr;
    pFirstTopLevelLink_ = nullptr;
    pMostDetailedLink_ = nullptr;
    // Drops the pointers without deleting the entities, unlike deleteAllLinks.
    links_.clear();
    if (pRegistered_)
        pRegistered_->clear();
}

void W4dIComposite::registerEntity(W4dEntity* pEntity, bool on)
{
    if (on)
    {
        if (!pRegistered_)
        {
            pRegistered_ = new Entities();
            pRegistered_->setPendingReserve(2);
        }
        // Registering an entity twice keeps one entry, so a single call with on false removes it.
        if (std::find(pRegistered_->begin(), pRegistered_->end(), pEntity) == pRegistered_->end())
            pRegistered_->push_back(pEntity);
    }
    else if (pRegistered_)
    {
        const auto it = std::find(pRegistered_->begin(), pRegistered_->end(), pEntity);
        if (it != pRegistered_->end())
            pRegistered_->erase(it);
        // An emptied list is freed, so that registeredEntities returns null again after the last
        // entity leaves.
        if (pRegistered_->empty())
        {
            delete pRegistered_;
            pRegistered_ = nullptr;
        }
    }
}

void W4dIComposite::updateLevelsOfDetail()
{
    // Takes the largest visible distance of the owner's own object and the links' objects: an
    // owner at 50 with links at 80 and 30 gives 80. Registered entities do not count, and without
    // any object the result is 0.
    lodDistance_ = 0.0f;
    if (W4dPhysicalObject* pObject = pOwner_->physicalObject())
        lodDistance_ = pObject->maxVisibleDistance();
    for (W4dEntity* pLink : links_)
        if (W4dPhysicalObject* pObject = pLink->physicalObject())
            lodDistance_ = std::max(lodDistance_, pObject->maxVisibleDistance());
}

void W4dIComposite::maxLinkValue()
{
    // The first renderable link is taken even if it has no levels; after that a link must have
    // strictly more. Links with 2, 4 and 4 levels therefore give the second one, and a composite
    // without a renderable link gives null.
    pMostDetailedLink_ = nullptr;
    std::uint32_t most = 0;
    for (W4dEntity* pLink : links_)
    {
        const W4dPhysicalObject* pObject = pLink->physicalObject();
        // Skinned pieces are never drawn, so they choose no level.
        if (pObject && pObject->isRenderable() && (!pMostDetailedLink_ || pObject->nLevels() > most))
        {
            pMostDetailedLink_ = pLink->pImpl_;
            most = pObject->nLevels();
        }
    }
}

bool W4dIComposite::updateBoundingVolume()
{
    // Everything is gathered in the owner's frame, so parts placed in the world are brought back
    // through the inverse of the owner's global transform.
    MexTransform3d inverse;
    pOwner_->globalTransform().invert(inverse);
    bool any = false;
    MexAlignedBox3d box;
    auto grow = [&](const MexAlignedBox3d& part, const MexTransform3d& placement) {
        // The first part replaces the box and later ones are united with it, so the default box
        // never adds an extent of its own.
        if (any)
            box.unite(part, placement);
        else
            box = MexAlignedBox3d(part, placement);
        any = true;
    };
    const MexTransform3d identity;
    if (W4dPhysicalObject* pObject = pOwner_->physicalObject())
    {
        pObject->updateBoundingVolume();
        grow(pObject->boundingVolume().box(), identity);
    }
    // Where a link is in the owner's frame.
    auto placementOf = [&](const W4dEntity* pLink) {
        // A direct child's local transform already is its placement in the owner's frame, which
        // spares the way through world space. Deeper links need that way, as their local transform
        // is relative to another link.
        if (pLink->pParent() == pOwner_)
            return pLink->localTransform();
        MexTransform3d placement;
        mexMultiply(pLink->globalTransform(), inverse, placement);
        return placement;
    };
    for (W4dEntity* pLink : links_)
        if (W4dPhysicalObject* pObject = pLink->physicalObject())
        {
            pObject->updateBoundingVolume();
            grow(pObject->boundingVolume().box(), placementOf(pLink));
        }
    auto inOwnerFrame = [&](const W4dEntity* pEntity) {
        MexTransform3d placement;
        mexMultiply(pEntity->globalTransform(), inverse, placement);
        return placement;
    };
    // Registered entities with neither a composite part nor an object are passed over. The others
    // refresh their own volume before it is read.
    if (pRegistered_)
        for (W4dEntity* pEntity : *pRegistered_)
            if (pEntity->isComposite() || pEntity->hasPhysicalObject())
            {
                pEntity->updateBoundingVolume();
                grow(pEntity->boundingVolume().box(), inOwnerFrame(pEntity));
            }
    // With nothing to enclose, the present volume is left as it was and the caller is told so.
    if (!any)
        return false;

    // The sphere starts from the finished box and then grows around the sphere of each part, which
    // is why the parts are walked a second time. Only the centres are transformed; the radii are
    // used unchanged.
    MexSphere3d sphere(box);
    auto encloseSphere = [&sphere](const MexSphere3d& part, const MexTransform3d& placement) {
        MexPoint3d centre = part.centre();
        placement.transform(centre);
        sphere.enclose(centre, part.radius());
    };
    if (W4dPhysicalObject* pObject = pOwner_->physicalObject())
        encloseSphere(pObject->boundingVolume().sphere(), identity);
    for (W4dEntity* pLink : links_)
        if (W4dPhysicalObject* pObject = pLink->physicalObject())
            encloseSphere(pObject->boundingVolume().sphere(), placementOf(pLink));
    if (pRegistered_)
        for (W4dEntity* pEntity : *pRegistered_)
            if (pEntity->isComposite() || pEntity->hasPhysicalObject())
                encloseSphere(pEntity->boundingVolume().sphere(), inOwnerFrame(pEntity));

    if (!pBoundingVolume_)
        pBoundingVolume_ = new RenBasicBoundingVolume();
    pBoundingVolume_->setBox(box);
    pBoundingVolume_->setSphere(sphere);
    // The flat box is kept up only for a volume that already has one. It drops z: corners (0, 0,
    // 1) and (2, 3, 4) give (0, 0) and (2, 3).
    if (pBoundingVolume_->hasBox2d())
        pBoundingVolume_->setBox2d(
            MexAlignedBox2d(MexPoint2d(box.minCorner().x(), box.minCorner().y()),
                            MexPoint2d(box.maxCorner().x(), box.maxCorner().y())));
    return true;
}

void W4dIComposite::boundingVolume(RenBoundingVolume* pVolume)
{
    // Handing back the volume already held must not delete it. A null volume is accepted and
    // leaves none until updateBoundingVolume makes a new one.
    if (pVolume == pBoundingVolume_)
        return;
    delete pBoundingVolume_;
    pBoundingVolume_ = pVolume;
}

bool W4dIComposite::findLinkByPooledName(const UtlPooledString& name, W4dEntity** ppLink) const
{
    *ppLink = nullptr;
    // If several links share a name, the first in links_ wins. On failure the output is null and
    // not the caller's old value.
    for (W4dEntity* pLink : links_)
        if (pLink->name() == name)
        {
            *ppLink = pLink;
            return true;
        }
    return false;
}

void W4dIComposite::updateSolidity()
{
    // Nested composites go first, because their summaries are read in the loop below.
    for (W4dEntity* pLink : links_)
        if (pLink->isComposite())
            pLink->composite().updateSolidity();
    // The summary starts as not solid and a single solid link turns it to 0. A composite without
    // links, or whose links have neither a composite part nor an object, stays at 1. The owner's
    // own object is not consulted.
    notSolid_ = 1;
    for (W4dEntity* pLink : links_)
    {
        const bool solid = pLink->isComposite()
                               ? pLink->composite().notSolidSummary() == 0
                               : pLink->physicalObject() && pLink->physicalObject()->notSolid() == 0;
        if (solid)
        {
            notSolid_ = 0;
            return;
        }
    }
}

void perWrite(PerOstream& out, const W4dIComposite& composite)
{
    // The order of the fields is the format, and perRead must follow it. notSolid_ is not stored,
    // so it has to be worked out again with updateSolidity after a read.
    out << composite.lodDistance_;
    out << static_cast<const RenBoundingVolume*>(composite.pBoundingVolume_);
    out << static_cast<const W4dEntity*>(composite.pOwner_);
    out << static_cast<const W4dEntity*>(composite.pFirstTopLevelLink_);
    out << composite.links_;
    w4dimpl::writePvectorPointer(out, composite.pRegistered_);
    out << static_cast<const W4dIComposite::CompositePlans*>(composite.pPlans_);
    out << static_cast<const W4dEntityImpl*>(composite.pMostDetailedLink_);
}

void perRead(PerIstream& in, W4dIComposite& composite)
{
    in >> composite.lodDistance_;
    // The volume, the registered list and the plans belong to this part and are read as owned
    // pointers; the entity pointers between them are plain references.
    perReadOwnedPointer(in, composite.pBoundingVolume_);
    in >> composite.pOwner_;
    in >> composite.pFirstTopLevelLink_;
    in >> composite.links_;
    perReadOwnedPointer(in, composite.pRegistered_);
    perReadOwnedPointer(in, composite.pPlans_);
    in >> composite.pMostDetailedLink_;
    // Every link names this composite's owner, and no link is missing.
    if (in.failed())
        return;
    // The owner may not be among its own links either, since deleteAllLinks would then delete the
    // entity that is running it.
    for (const W4dEntity* pLink : composite.links_)
        if (!pLink || !pLink->hasImplementation() || pLink->owningComposite() != composite.pOwner_ ||
            pLink == composite.pOwner_)
        {
            in.fail("a composite whose links do not name it");
            return;
        }
    // Registration must hold from both sides: the entity has to name this composite's owner as the
    // composite it is registered with.
    if (composite.pRegistered_)
        for (const W4dEntity* pEntity : *composite.pRegistered_)
            if (!pEntity || !pEntity->hasImplementation() ||
                pEntity->entityImpl().pRegisteredComposite_ != composite.pOwner_)
            {
                in.fail("a composite whose registered entities do not name it");
                return;
            }
}

std::ostream& operator<<(std::ostream& out, const W4dIComposite& composite)
{
    baseWriteDebugStart(out, "W4dIComposite", &composite);
    out << "links " << composite.links_.size() << " registered "
        << (composite.pRegistered_ ? composite.pRegistered_->size() : 0) << " lod distance "
        << composite.lodDistance_ << " not solid " << composite.notSolid_ << '\n';
    baseWriteDebugEnd(out, "W4dIComposite", &composite);
    return out;
}
