#pragma once
// W4dEntityImpl: everything an entity holds besides its tree links.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/transform3d.hpp"
#include "persistence/constructor.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class W4dAnimationTable;
class W4dDomain;
class W4dEntity;
class W4dEntityScale;
class W4dIAttachmentData;
class W4dIComposite;
class W4dLocalLightList;
class W4dPhysicalObject;
class W4dSpaceData;
class W4dSubject;
class W4dTimedAttachments;

class W4dEntityImpl
{
public:
    using AttachmentDataList = ctl_vector<W4dIAttachmentData>;
    using AttachmentDataPtr = CtlCountedPtr<AttachmentDataList>;

    // Flags, first byte.
    enum Flag : std::uint8_t
    {
        DOMAIN_FLAG = 0,
        ROOT_FLAG = 1,
        SHADOW_FLAG = 2,
        CLIPPER_FLAG = 3,
        VISIBLE_FLAG = 4,
        LINE_TEST_FLAG = 5,
        RESERVED_FLAG = 6,
        QUEUED_FLAG = 7
    };
    // Flags, second byte.
    enum SecondFlag : std::uint8_t
    {
        DO_NOT_LIGHT_FLAG = 0,
        LIGHT_FLAG = 1,
        MESH_INSTANCE_FLAG = 2
    };

    W4dEntityImpl(W4dEntity* pOwner, const MexTransform3d& localTransform);
    // A copy's implementation: see the entity's copy constructor.
    W4dEntityImpl(W4dEntity* pOwner, const W4dEntityImpl& source, const MexTransform3d& localTransform);
    explicit W4dEntityImpl(PerConstructor);
    W4dEntityImpl(const W4dEntityImpl&) = delete;
    W4dEntityImpl& operator=(const W4dEntityImpl&) = delete;
    ~W4dEntityImpl();

    bool flag(std::uint8_t bit) const { return (flags_ >> bit) & 1u; }
    void flag(std::uint8_t bit, bool on)
    {
        flags_ = on ? std::uint8_t(flags_ | (1u << bit)) : std::uint8_t(flags_ & ~(1u << bit));
    }
    bool secondFlag(std::uint8_t bit) const { return (secondFlags_ >> bit) & 1u; }
    void secondFlag(std::uint8_t bit, bool on)
    {
        secondFlags_ = on ? std::uint8_t(secondFlags_ | (1u << bit)) : std::uint8_t(secondFlags_ & ~(1u << bit));
    }

    // The named set of attachment points, if the entity has one.
    bool attachmentData(const UtlPooledString& name, W4dIAttachmentData** ppSet) const;
    // The named set, made (with that reserve) when there is none yet.
    W4dIAttachmentData& attachmentDataForEdit(const UtlPooledString& name, std::uint32_t expectedCount);
    bool hasAttachmentData() const { return attachmentData_.isSet(); }
    const AttachmentDataPtr& attachmentDataList() const { return attachmentData_; }

    CtlCountedPtr<W4dSpaceData>& spaceData() { return spaceData_; }
    bool hasSpaceData() const { return spaceData_.isSet(); }
    // The entity's space data, made empty when it has none.
    W4dSpaceData& spaceDataForEdit();

    // The entity's tracker of timed attachments, made (in its root's register) on first use.
    W4dTimedAttachments& timedAttachmentsForEdit();
    bool hasTimedAttachments() const { return pTimedAttachments_ != nullptr; }
    // Deletes the tracker; it leaves its root's register.
    void clearTimedAttachments();

    // After a failed read of the outermost entity: the entities read inside it (and the
    // entities made for reading that they name) are deleted one by one, their links forgotten
    // first; the outermost is left without links, for its reader to delete.
    static void discardFailedRead(W4dEntity& outermost, const W4dEntity::Entities& entities);

    static const char* perClassName() { return "W4dEntityImpl"; }
    friend void perWrite(PerOstream&, const W4dEntityImpl&);
    friend void perRead(PerIstream&, W4dEntityImpl&);
    friend std::ostream& operator<<(std::ostream&, const W4dEntityImpl&);

    // The fields, in their order. The entity, the composite part and the plan code use them.
    MexTransform3d localTransform_;
    mutable MexTransform3d globalTransform_;
    // The frame number of the cache, -1 when invalid.
    mutable std::int64_t frameStamp_ = -1;
    mutable std::uint64_t parentStamp_;
    mutable std::uint64_t localStamp_;
    W4dEntity::Domains* pIntersectingDomains_ = nullptr;
    W4dIComposite* pComposite_ = nullptr;
    W4dEntity* pRegisteredComposite_ = nullptr;
    W4dEntity* pOwningComposite_ = nullptr;
    W4dEntityScale* pScale_ = nullptr;
    mutable W4dEntityPlan plan_;
    W4dSubject* pSubject_ = nullptr;
    W4dPhysicalObject* pPhysicalObject_ = nullptr;
    W4dLocalLightList* pLocalLightList_ = nullptr;
    CtlCountedPtr<W4dAnimationTable> animations_;
    CtlCountedPtr<W4dSpaceData> spaceData_;
    AttachmentDataPtr attachmentData_;
    W4dTimedAttachments* pTimedAttachments_ = nullptr;
    std::uint32_t lastRenderPass_ = 0;
    std::uint32_t linkId_ = 0;
    std::uint32_t clientData_ = 0;
    std::int32_t ownerData_ = 0;
    UtlPooledString name_;
    std::uint32_t soundCount_ = 0;
    std::uint32_t externalId_ = 0;
    std::uint8_t flags_ = 0x70;
    std::uint8_t secondFlags_ = 0;
};
