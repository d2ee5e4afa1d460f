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
#include "world/spacedata.hpp"
#include "world/subject.hpp"
#include "world/timedattachments.hpp"

#include <ostream>
#include <type_traits>

W4dEntityImpl::W4dEntityImpl(W4dEntity* pOwner, const MexTransform3d& localTransform)
    : localTransform_(localTransform), parentStamp_(MexTransform3d().stamp()), localStamp_(MexTransform3d().stamp())
{
    plan_.owner(pOwner);
}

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
    if (!spaceData_.isSet())
        spaceData_ = CtlCountedPtr<W4dSpaceData>(new W4dSpaceData);
    return *spaceData_;
}

W4dEntityImpl::~W4dEntityImpl()
{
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
    pTimedAttachments_ = nullptr;
}

bool W4dEntityImpl::attachmentData(const UtlPooledString& name, W4dIAttachmentData** ppSet) const
{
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
    if (!pCopy || pCopy == &impl.plan_)
        return;
    pObject->entityPlan(&impl.plan_);
    for (W4dEntityScale* pScale : {impl.pScale_, pObject->entityScale()})
        if (pScale && pScale->plan() == pCopy)
            pScale->plan(&impl.plan_);
    if (W4dEntityPlan::claimRead(pCopy))
        delete pCopy;
}
} // namespace

void perWrite(PerOstream& out, const W4dEntityImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    out << impl.localTransform_;
    out << impl.plan_;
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
    persistence.setRawMode(out, true);
    for (int bit = 0; bit < N_FIRST_FLAGS; ++bit)
        out << impl.flag(std::uint8_t(bit));
    for (int bit = 0; bit < N_SECOND_FLAGS; ++bit)
        out << impl.secondFlag(std::uint8_t(bit));
    persistence.setRawMode(out, false);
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
thread_local ctl_vector<const W4dEntity*> entitiesToCheck;
} // namespace

void perRead(PerIstream& in, W4dEntity& entity)
{
    ++entityReadDepth;
    in >> entity.pParent_ >> entity.pFirstChild_ >> entity.pPrevSibling_ >> entity.pNextSibling_;
    delete entity.pImpl_;
    entity.pImpl_ = nullptr;
    perReadOwnedPointer(in, entity.pImpl_);
    entitiesToCheck.push_back(&entity);
    if (--entityReadDepth != 0)
        return;
    for (const W4dEntity* pRead : entitiesToCheck)
        if (!linksAgree(*pRead) && !in.failed())
            in.fail("an entity whose tree links disagree");
    entitiesToCheck.clear();
}

std::ostream& operator<<(std::ostream& out, const W4dEntityImpl& impl)
{
    baseWriteDebugStart(out, "W4dEntityImpl", &impl);
    out << "name \"" << impl.name_.text() << "\" link id " << impl.linkId_ << " external id " << impl.externalId_
        << " flags 0x" << std::hex << unsigned(impl.flags_) << " 0x" << unsigned(impl.secondFlags_) << std::dec
        << '\n';
    out << "local " << impl.localTransform_ << '\n';
    baseWriteDebugEnd(out, "W4dEntityImpl", &impl);
    return out;
}
