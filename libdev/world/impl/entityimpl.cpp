/*
 * Holds the data behind an entity, with its copying, its stream format and the checks made after a
 * read. Reading an entity can lead into others, so perRead counts its depth and collects the
 * entities, and the outermost call does the checking. It tests the links of each entity, then
 * whether all of them form one tree. A failure goes to discardFailedRead, which cuts the entities
 * apart before deleting them; a success puts off the news to the domains until the item ends.
 * Depth and collection are thread-local, so reads on different threads do not mix.
 */
#include "world/impl/entityimpl.hpp"

#include "base/debugprint.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/vector.hpp"
#include "utility/stringset.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"
#include "world/iattachmentdata.hpp"
#include "world/icomposite.hpp"
#include "world/domain.hpp"
#include "world/impl/nullpointers.hpp"
#include "world/impl/pvectorpointer.hpp"
#include "world/locallightlist.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"
#include "world/root.hpp"
#include "world/spacedata.hpp"
#include "world/subject.hpp"
#include "world/timedattachments.hpp"

#include <algorithm>
#include <ostream>
#include <type_traits>
#include <unordered_set>

W4dEntityImpl::W4dEntityImpl(W4dEntity* pOwner, const MexTransform3d& localTransform)
    : localTransform_(localTransform), parentStamp_(MexTransform3d().stamp()), localStamp_(MexTransform3d().stamp())
{
    // The plan carries the owner for this object too: timedAttachmentsForEdit takes it from there.
    plan_.owner(pOwner);
}

// The space data and attachment data are counted, so the copy shares them with the source. The
// composite part, scale, object, domains and timed attachments are not taken over and start at
// their defaults. In the flags, 0x3F keeps bits 0 to 5, 0x40 sets bit 6 and bit 7 is dropped: 0x85
// becomes 0x45.
W4dEntityImpl::W4dEntityImpl(W4dEntity* pOwner, const W4dEntityImpl& source, const MexTransform3d& localTransform)
    : localTransform_(localTransform),
      parentStamp_(MexTransform3d().stamp()),
      localStamp_(MexTransform3d().stamp()),
      animations_(source.animations_),
      spaceData_(source.spaceData_),
      attachmentData_(source.attachmentData_),
      lastRenderPass_(source.lastRenderPass_),
      ownerData_(source.ownerData_),
      name_(source.name_),
      externalId_(source.externalId_),
      // Domain to line-test class kept, reserved set, not queued.
      flags_(std::uint8_t((source.flags_ & 0x3F) | 0x40)),
      secondFlags_(std::uint8_t(source.secondFlags_ & 0x07))
{
    plan_.owner(pOwner);
}

W4dEntityImpl::W4dEntityImpl(PerConstructor)
    : parentStamp_(MexTransform3d().stamp()), localStamp_(MexTransform3d().stamp())
{
}

W4dSpaceData& W4dEntityImpl::spaceDataForEdit()
{
    // Created on first use. Data that is already set is returned as it is, so an edit also shows
    // in the entities that share it.
    if (!spaceData_.isSet())
        spaceData_ = CtlCountedPtr<W4dSpaceData>(new W4dSpaceData);
    return *spaceData_;
}

W4dEntityImpl::~W4dEntityImpl()
{
    // Only what this object owns is deleted; the subject and the composites it names are plain
    // references. The plan is a member and outlives this body, so an object or scale that points
    // to it is deleted while it still exists.
    delete pComposite_;
    delete pScale_;
    delete pIntersectingDomains_;
    delete pPhysicalObject_;
    delete pLocalLightList_;
    delete pTimedAttachments_;
}

W4dTimedAttachments& W4dEntityImpl::timedAttachmentsForEdit()
{
    if (!pTimedAttachments_)
        pTimedAttachments_ = new W4dTimedAttachments(plan_.owner());
    return *pTimedAttachments_;
}

void W4dEntityImpl::clearTimedAttachments()
{
    delete pTimedAttachments_;
    // Cleared so that the destructor does not delete it again and the next edit makes a new one.
    pTimedAttachments_ = nullptr;
}

bool W4dEntityImpl::attachmentData(const UtlPooledString& name, W4dIAttachmentData** ppSet) const
{
    // When no set is found the output is not written, so a caller must go by the return value.
    if (!attachmentData_.isSet())
        return false;
    for (W4dIAttachmentData& set : *attachmentData_)
        if (set.name() == name)
        {
            *ppSet = &set;
            return true;
        }
    return false;
}

W4dIAttachmentData& W4dEntityImpl::attachmentDataForEdit(const UtlPooledString& name, std::uint32_t expectedCount)
{
    // The expected count matters only for a new set; an existing one is returned with the entries
    // it has. As the list is shared between copies of a model, a set added here appears in the
    // other copies as well.
    W4dIAttachmentData* pSet = nullptr;
    if (attachmentData(name, &pSet))
        return *pSet;
    if (!attachmentData_.isSet())
        attachmentData_ = AttachmentDataPtr(new AttachmentDataList());
    attachmentData_->emplace_back(name, expectedCount);
    return attachmentData_->back();
}

namespace
{
// The eleven flags, each a raw bool: the first byte's bits 0 to 7, the second's 0 to 2.
constexpr int N_FIRST_FLAGS = 8;
constexpr int N_SECOND_FLAGS = 3;

static_assert(std::is_same_v<std::uint32_t, unsigned int> && std::is_same_v<std::int32_t, signed int>,
              "the stored numbers are written as the fields they are");

// A 32-bit field stored as "unsigned long" (4 bytes on the wire), framed at the field's address.
void writeUnsignedLong(PerOstream& out, const std::uint32_t& field)
{
    // The cast picks the raw write for the type named in the frame, while the frame itself uses
    // the address of the real field. The read function mirrors this through a temporary, because
    // the field is not an unsigned long.
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &field, "unsigned long");
    perWriteRaw(out, static_cast<unsigned long>(field));
    persistence.writeObjectPost(out, &field, "unsigned long");
}

void readUnsignedLong(PerIstream& in, std::uint32_t& field)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &field, "unsigned long", perTypeKey<unsigned long>());
    unsigned long value = 0;
    perReadRaw(in, value);
    field = static_cast<std::uint32_t>(value);
    persistence.readObjectPost(in, &field, "unsigned long");
}
} // namespace

namespace
{
void takeOwnPlan(W4dEntityImpl& impl)
{
    // A visual reached through another entity before its own (a skin through a piece on an
    // earlier link) came with a copy of this entity's plan, which its scale shares: both take
    // this entity's plan, and the copy goes when the read made it and no one else took it.
    W4dPhysicalObject* pObject = impl.pPhysicalObject_;
    W4dEntityPlan* pCopy = pObject ? pObject->entityPlan() : nullptr;
    // Nothing to do without an object or a plan, or when the object already uses this entity's
    // plan.
    if (!pCopy || pCopy == &impl.plan_)
        return;
    pObject->entityPlan(&impl.plan_);
    // Both the entity's scale and the object's may point to the copy. They are redirected before
    // it is deleted, and a scale that uses some other plan is left alone.
    for (W4dEntityScale* pScale : {impl.pScale_, pObject->entityScale()})
        if (pScale && pScale->plan() == pCopy)
            pScale->plan(&impl.plan_);
    // A true result hands the copy over to this code; otherwise it stays, as it is not ours to
    // delete.
    if (W4dEntityPlan::claimRead(pCopy))
        delete pCopy;
}
} // namespace

void perWrite(PerOstream& out, const W4dEntityImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    out << impl.localTransform_;
    out << impl.plan_;
    // An empty list is written as null, so an entity in no domain reads back without a list
    // whether or not it had an empty one.
    w4dimpl::writePvectorPointer(out, impl.pIntersectingDomains_ && !impl.pIntersectingDomains_->empty()
                                          ? impl.pIntersectingDomains_
                                          : nullptr);
    out << impl.pRegisteredComposite_;
    out << impl.pScale_;
    out << impl.pSubject_;
    writeUnsignedLong(out, impl.linkId_);
    out << impl.clientData_;
    out << static_cast<const W4dPhysicalObject*>(impl.pPhysicalObject_);
    out << impl.pOwningComposite_;
    out << static_cast<const W4dIComposite*>(impl.pComposite_);
    // Raw mode covers just the eleven flags. It must be off again before the next field, and
    // perRead has to switch it at the same two places.
    persistence.setRawMode(out, true);
    for (int bit = 0; bit < N_FIRST_FLAGS; ++bit)
        out << impl.flag(std::uint8_t(bit));
    for (int bit = 0; bit < N_SECOND_FLAGS; ++bit)
        out << impl.secondFlag(std::uint8_t(bit));
    persistence.setRawMode(out, false);
    // A null takes the place of the light list in the stream, so an entity's local lights are not
    // saved and perRead has a slot to skip.
    w4dimpl::writeNullPointer(out, "W4dLocalLightList");
    UtlStringSet::writePooledString(out, impl.name_);
    out << impl.animations_;
    out << impl.spaceData_;
    out << impl.attachmentData_;
    out << impl.ownerData_;
    out << impl.externalId_;
}

void perRead(PerIstream& in, W4dEntityImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    in >> impl.localTransform_;
    in >> impl.plan_;
    // Pointers that this object deletes in its destructor are read as owned; the composites, the
    // subject and the client data are not.
    perReadOwnedPointer(in, impl.pIntersectingDomains_);
    in >> impl.pRegisteredComposite_;
    perReadOwnedPointer(in, impl.pScale_);
    in >> impl.pSubject_;
    readUnsignedLong(in, impl.linkId_);
    in >> impl.clientData_;
    perReadOwnedPointer(in, impl.pPhysicalObject_);
    in >> impl.pOwningComposite_;
    perReadOwnedPointer(in, impl.pComposite_);
    persistence.setRawMode(in, true);
    for (int bit = 0; bit < N_FIRST_FLAGS; ++bit)
    {
        // Starts as false, so a read that delivers nothing leaves the flag off.
        bool on = false;
        in >> on;
        impl.flag(std::uint8_t(bit), on);
    }
    for (int bit = 0; bit < N_SECOND_FLAGS; ++bit)
    {
        bool on = false;
        in >> on;
        impl.secondFlag(std::uint8_t(bit), on);
    }
    persistence.setRawMode(in, false);
    w4dimpl::readNullPointer(in, "W4dLocalLightList", perTypeKey<W4dLocalLightList>());
    W4dManager::instance().nameSet().readPooledString(in, impl.name_);
    in >> impl.animations_;
    in >> impl.spaceData_;
    in >> impl.attachmentData_;
    in >> impl.ownerData_;
    in >> impl.externalId_;
    // Has to come after the scale and the object have been read, since it redirects the plan
    // pointers of both.
    takeOwnPlan(impl);
}

void perWrite(PerOstream& out, const W4dEntity& entity)
{
    out << entity.pParent_ << entity.pFirstChild_ << entity.pPrevSibling_ << entity.pNextSibling_;
    out << static_cast<const W4dEntityImpl*>(entity.pImpl_);
}

namespace
{
// The links must agree both ways, or deleting the tree would walk lists that do not end.
bool linksAgree(const W4dEntity& entity)
{
    // For children A and B of P, A must name P as parent and have no previous sibling, and B must
    // name A as previous sibling and P as parent. No entity may be its own child, sibling or
    // parent.
    const W4dEntity* pChild = entity.pFirstChild();
    const W4dEntity* pNext = entity.pNextSibling();
    return pChild != &entity && pNext != &entity && entity.pParent() != &entity &&
           (!pChild || (pChild->pParent() == &entity && !pChild->pPreviousSibling())) &&
           (!pNext || (pNext->pPreviousSibling() == &entity && pNext->pParent() == entity.pParent()));
}

// Entities read inside the outermost entity being read: a tree entered below its top (a leaf
// first) meets its ancestors and siblings while they are still being read, so the links are
// checked once the outermost entity is done.
thread_local int entityReadDepth = 0;
thread_local W4dEntity::Entities entitiesRead;

// Every entity read with the outermost one hangs in one tree (as a child or as a link), so that
// deleting the tree's top deletes them all, each once.
bool allInOneTree(const W4dEntity& outermost, const W4dEntity::Entities& entities)
{
    const W4dEntity* pTop = &outermost;
    // Parents that form a ring would never reach null, so the climb is bounded by the number of
    // entities: with three read, it gives up when steps is 4.
    for (std::size_t steps = 0; pTop->pParent(); ++steps)
    {
        if (steps > entities.size())
            return false;
        pTop = pTop->pParent();
    }
    // A tree of the entities read and the top meets no more than they are, each once.
    const std::size_t most = entities.size() + 1;
    std::unordered_set<const W4dEntity*> met;
    ctl_vector<const W4dEntity*> toVisit;
    toVisit.push_back(pTop);
    // Entities are counted when pushed and not when met, because a sibling list that runs in a
    // ring would keep the inner loop going before anything is taken off the stack.
    std::size_t pushed = 1;
    const auto visit = [&](const W4dEntity* pEntity) {
        toVisit.push_back(pEntity);
        return ++pushed <= most;
    };
    while (!toVisit.empty())
    {
        const W4dEntity* pEntity = toVisit.back();
        toVisit.pop_back();
        // Meeting an entity a second time means that two places hold it, and deleting the tree
        // would delete it twice.
        if (!met.insert(pEntity).second)
            return false;
        for (const W4dEntity* pChild = pEntity->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (!visit(pChild))
                return false;
        // Top-level links are not in the composite's child list, so they need a walk of their own.
        // Links below them are met as ordinary children.
        if (pEntity->hasImplementation() && pEntity->isComposite())
            for (const W4dEntity* pLink = pEntity->composite().firstTopLevelLink(); pLink; pLink = pLink->pNextSibling())
                if (!visit(pLink))
                    return false;
    }
    // An entity that was read but not met hangs outside the tree, and deleting the top would leave
    // it behind.
    for (const W4dEntity* pEntity : entities)
        if (met.count(pEntity) == 0)
            return false;
    return true;
}

// The domains learn which entities intersect them only when the item is over: a domain read
// later than an entity that lists it is set then.
void tellDomains(PerIstream& in, void* context)
{
    // Receives ownership of the list from perRead and deletes it at the end, whether or not the
    // item failed.
    auto* pEntities = static_cast<W4dEntity::Entities*>(context);
    for (W4dEntity* pEntity : *pEntities)
    {
        W4dEntityImpl& impl = pEntity->entityImpl();
        W4dEntity::Domains* pDomains = impl.pIntersectingDomains_;
        if (!pDomains)
            continue;
        // Nulls, repeats and domains without an implementation are dropped: A, null, A becomes A.
        // The entity's own list is replaced by this one, so that it matches the domains told
        // below.
        W4dEntity::Domains listed;
        if (!in.failed())
            for (W4dDomain* pDomain : *pDomains)
                if (pDomain && pDomain->hasImplementation() &&
                    std::find(listed.begin(), listed.end(), pDomain) == listed.end())
                    listed.push_back(pDomain);
        // An item that failed leaves the entity in no domain.
        *pDomains = listed;
        for (W4dDomain* pDomain : listed)
            pDomain->intersectingEntity(pEntity, true);
    }
    delete pEntities;
}
} // namespace

void W4dEntityImpl::discardFailedRead(W4dEntity& outermost, const W4dEntity::Entities& entities)
{
    // Works in three steps: find the entities involved, cut all pointers between them, then delete
    // them. An entity that is named by another but has no implementation yet is not in the list
    // passed in, so it is searched for here.
    W4dEntity::Entities all = entities;
    const auto addUnread = [&all](W4dEntity* pEntity) {
        if (pEntity && !pEntity->pImpl_ && std::find(all.begin(), all.end(), pEntity) == all.end())
            all.push_back(pEntity);
    };
    // Goes by index because the list grows during the walk, which could invalidate iterators.
    // Entities added on the way are examined in their turn.
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        W4dEntity& entity = *all[i];
        for (W4dEntity* pNamed : {entity.pParent_, entity.pFirstChild_, entity.pPrevSibling_, entity.pNextSibling_})
            addUnread(pNamed);
        if (!entity.pImpl_)
            continue;
        const W4dEntityImpl& impl = *entity.pImpl_;
        addUnread(impl.pRegisteredComposite_);
        addUnread(impl.pOwningComposite_);
        if (impl.pComposite_)
        {
            addUnread(impl.pComposite_->owner());
            addUnread(impl.pComposite_->firstTopLevelLink());
            for (W4dEntity* pLink : impl.pComposite_->links())
                addUnread(pLink);
        }
    }

    ctl_pvector<W4dDomain> domains;
    for (W4dEntity* pEntity : all)
    {
        // All links are cut before the first deletion, so that no destructor follows a pointer to
        // an entity already gone or deletes one that this loop will reach later.
        pEntity->pParent_ = pEntity->pFirstChild_ = pEntity->pPrevSibling_ = pEntity->pNextSibling_ = nullptr;
        if (auto* pRoot = dynamic_cast<W4dRoot*>(pEntity))
            pRoot->forgetLights();
        if (auto* pDomain = dynamic_cast<W4dDomain*>(pEntity))
            domains.push_back(pDomain);
        if (!pEntity->pImpl_)
            continue;
        W4dEntityImpl& impl = *pEntity->pImpl_;
        impl.pRegisteredComposite_ = nullptr;
        impl.pOwningComposite_ = nullptr;
        impl.pSubject_ = nullptr;
        // Frees the list without telling the domains, which learn of their entities only after a
        // read that succeeds.
        delete impl.pIntersectingDomains_;
        impl.pIntersectingDomains_ = nullptr;
        // The composite part loses its links as well, or its owner's destructor would delete them
        // a second time.
        if (impl.pComposite_)
            impl.pComposite_->forgetEntities();
    }
    // Domains are handled together, after every entity has been cut loose and before any is
    // deleted.
    W4dDomain::discardAfterFailedRead(domains);
    // The outermost entity was passed to perRead by reference and remains with the caller, now
    // without ties to the others.
    for (W4dEntity* pEntity : all)
        if (pEntity != &outermost)
            delete pEntity;
}

void perRead(PerIstream& in, W4dEntity& entity)
{
    // Reading the pointers below can enter this function again for another entity; the count tells
    // the outermost call from those inside it.
    ++entityReadDepth;
    in >> entity.pParent_ >> entity.pFirstChild_ >> entity.pPrevSibling_ >> entity.pNextSibling_;
    // An entity that already has an implementation gives it up, and the pointer is null before the
    // read so that it never names the deleted one.
    delete entity.pImpl_;
    entity.pImpl_ = nullptr;
    perReadOwnedPointer(in, entity.pImpl_);
    // Added after its own fields, so entities read inside this one come before it and the
    // outermost is last.
    entitiesRead.push_back(&entity);
    if (--entityReadDepth != 0)
        return;
    W4dEntity::Entities entities;
    // The swap empties the shared list before the checks, so the next outermost read starts afresh
    // whichever way this one ends.
    entities.swap(entitiesRead);
    // Once the stream has failed no further failure is raised, which keeps the first reason.
    for (const W4dEntity* pRead : entities)
        if (!linksAgree(*pRead) && !in.failed())
            in.fail("an entity whose tree links disagree");
    if (!in.failed() && !allInOneTree(entity, entities))
        in.fail("an entity read beside the tree it came with");
    if (in.failed())
    {
        W4dEntityImpl::discardFailedRead(entity, entities);
        return;
    }
    // Only entities with a domain list are passed on. The list goes to tellDomains, or is deleted
    // here if nothing is in it.
    auto* pListed = new W4dEntity::Entities();
    for (W4dEntity* pRead : entities)
        if (pRead->pImpl_ && pRead->pImpl_->pIntersectingDomains_)
            pListed->push_back(pRead);
    if (pListed->empty())
        delete pListed;
    else
        Persistence::instance().atItemEnd(in, &tellDomains, pListed);
}

std::ostream& operator<<(std::ostream& out, const W4dEntityImpl& impl)
{
    baseWriteDebugStart(out, "W4dEntityImpl", &impl);
    // The casts make the one-byte flags print as numbers and not as characters, and std::dec
    // resets the stream, which would otherwise stay in hexadecimal for later output.
    out << "name \"" << impl.name_.text() << "\" link id " << impl.linkId_ << " external id " << impl.externalId_
        << " flags 0x" << std::hex << unsigned(impl.flags_) << " 0x" << unsigned(impl.secondFlags_) << std::dec
        << '\n';
    out << "local " << impl.localTransform_ << '\n';
    baseWriteDebugEnd(out, "W4dEntityImpl", &impl);
    return out;
}
