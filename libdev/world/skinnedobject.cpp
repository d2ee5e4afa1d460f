/*
 * Poses and draws a skinned mesh from the links of a composite, and gives single bones their own
 * bounding volumes. Drawing goes from render through levelForDistance to renderAtLevel, which
 * recomputes the bone transforms, passes them to the chosen level's instance and draws. The bone
 * pieces hold no mesh and forward mesh questions to their W4dSkinnedObject. Copying takes two
 * steps: clone notes its source, copied pieces gather in that source's list, and bind later points
 * them at the new object. Operations that need the finished links therefore call bind first.
 */
#include "world/skinnedobject.hpp"

#include "containers/pvector.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "render/boundingvolume.hpp"
#include "render/materialvec.hpp"
#include "render/scale.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "world/entity.hpp"
#include "world/entityscale.hpp"
#include "world/icomposite.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/impl/planneddraw.hpp"
#include "world/meshlodtable.hpp"

#include "platform/system/frameshares.hpp"

#include <algorithm>
#include <array>
#include <memory>

namespace
{
// Links beyond these take no part in the bone transforms.
constexpr std::size_t MAX_BONE_LINKS = 256;
} // namespace

// Holds the state of one W4dSkinnedObject. It owns the bone transforms, and the bounding volume
// unless that is shared with the mesh; the composite, the pieces and the copy source are plain
// pointers it does not delete.
class W4dSkinnedObjectImpl
{
public:
    W4dSkinnedObjectImpl() = default;
    explicit W4dSkinnedObjectImpl(PerConstructor) {}
    ~W4dSkinnedObjectImpl()
    {
        if (!volumeIsShared_)
            delete pBoundingVolume_;
        for (MexTransform3d* pTransform : boneTransforms_)
            delete pTransform;
    }
    W4dSkinnedObjectImpl(const W4dSkinnedObjectImpl&) = delete;
    W4dSkinnedObjectImpl& operator=(const W4dSkinnedObjectImpl&) = delete;

    // Call this before storing another volume. It also clears the shared flag, so whatever is
    // stored next counts as owned and will be deleted unless the flag is set again.
    void releaseVolume()
    {
        if (!volumeIsShared_)
            delete pBoundingVolume_;
        pBoundingVolume_ = nullptr;
        volumeIsShared_ = false;
    }
    // Bone ids are link indices, so the same index serves for links, bone transforms and this
    // test.
    bool isBone(std::size_t index) const
    {
        return std::find(boneIds_.begin(), boneIds_.end(), static_cast<std::int32_t>(index)) != boneIds_.end();
    }
    // The level-0 skinned instance, or null.
    RenSkinnedMeshInstance* skin() const
    {
        // The instance is asked for only once the table is known to hold it; the cast then gives
        // null for an instance that is not skinned.
        if (!lodTable_.isSet() || lodTable_->nLevels() == 0 || !lodTable_->hasMeshInstance(0))
            return nullptr;
        return dynamic_cast<RenSkinnedMeshInstance*>(&lodTable_->meshInstance(0));
    }

    static const char* perClassName() { return "W4dSkinnedObjectImpl"; }

    W4dSkinnedObject* pOwner_ = nullptr;
    W4dEntity* pComposite_ = nullptr;
    std::uint32_t skinId_ = 0;
    W4dSkinnedObject::BoneIds boneIds_;
    W4dSkinnedObject::LODTablePtr lodTable_;
    // Null means not computed yet; boundingVolume() const fills it on first use.
    RenBoundingVolume* pBoundingVolume_ = nullptr;
    bool volumeIsShared_ = false;
    ctl_pvector<MexTransform3d> boneTransforms_;
    // Copies of this object's pieces that wait for the copy of this object to bind and claim them.
    ctl_vector<W4dPhysicalSkinnedObject*> pieces_;
    // Set only while this object is a pending copy. The source has to stay alive until bind has
    // run, because bind empties the source's piece list.
    W4dSkinnedObject* pCopySource_ = nullptr;
};

W4dSkinnedObject::W4dSkinnedObject(W4dEntity* pComposite, std::uint32_t skinId, const BoneIds& boneIds,
                                   const LODTablePtr& table)
    : W4dPhysicalObject(0, true), pImpl_(new W4dSkinnedObjectImpl)
{
    pImpl_->pOwner_ = this;
    pImpl_->pComposite_ = pComposite;
    pImpl_->skinId_ = skinId;
    pImpl_->boneIds_ = boneIds;
    pImpl_->lodTable_ = table;
}

W4dSkinnedObject::W4dSkinnedObject(PerConstructor constructor)
    : W4dPhysicalObject(constructor), pImpl_(new W4dSkinnedObjectImpl)
{
    pImpl_->pOwner_ = this;
}

W4dSkinnedObject::~W4dSkinnedObject()
{
    delete pImpl_;
}

W4dPhysicalObject* W4dSkinnedObject::clone(W4dEntity* pNewOwner) const
{
    // The copy gets its own level table, built from this one, so the table must be set. No
    // bounding volume is passed on; the copy computes one when asked.
    W4dSkinnedObject* pCopy = new W4dSkinnedObject(pNewOwner, pImpl_->skinId_, pImpl_->boneIds_,
                                                   LODTablePtr(new W4dMeshLODTable(*pImpl_->lodTable_)));
    pCopy->notSolid(notSolid());
    pCopy->renderable(isRenderable());
    pCopy->pImpl_->pCopySource_ = const_cast<W4dSkinnedObject*>(this);
    return pCopy;
}

// Const because const queries have to trigger it too; it changes the object only through pImpl_.
// Without a noted source it returns at once, so repeated calls cost little.
void W4dSkinnedObject::bind() const
{
    W4dSkinnedObjectImpl& impl = *pImpl_;
    W4dSkinnedObject* pSource = impl.pCopySource_;
    if (!pSource)
        return;
    impl.pCopySource_ = nullptr;
    W4dSkinnedObject* pThis = const_cast<W4dSkinnedObject*>(this);
    // Until now the composite is the link that received the copy.
    W4dEntity* pHolder = impl.pComposite_;
    // The bones are the links of the composite that owns the receiving link; a holder without an
    // owning composite is kept as it is.
    if (pHolder && pHolder->owningComposite())
        pHolder = pHolder->owningComposite();
    ctl_vector<W4dPhysicalSkinnedObject*>& pieces = pSource->pImpl_->pieces_;
    // The list holds the pieces copied since it was last emptied. A copy should be bound before
    // its source is copied again, or the first copy to bind takes the pieces of both.
    if (!pieces.empty())
    {
        while (!pieces.empty())
        {
            pieces.back()->skinnedObject(pThis);
            pieces.pop_back();
        }
    }
    else if (pHolder && pHolder->isComposite())
    {
        // No copied piece was registered, so the pieces are looked for among the links.
        for (W4dEntity* pLink : pHolder->composite().links())
        {
            W4dPhysicalObject* pObject = pLink && pLink->hasPhysicalObject() ? pLink->physicalObject() : nullptr;
            // Both classes report SKINNED_OBJECT, so the renderable flag is what tells a piece
            // from a drawing object; the cast below depends on it.
            if (pObject && pObject->kind() == SKINNED_OBJECT && !pObject->isRenderable())
            {
                auto* pPiece = static_cast<W4dPhysicalSkinnedObject*>(pObject);
                // A composite can carry several skins, so only pieces with this skin's id are
                // redirected.
                if (pPiece->skinId() == impl.skinId_)
                    pPiece->skinnedObject(pThis);
            }
        }
    }
    impl.pComposite_ = pHolder;
}

void W4dSkinnedObject::finishCopy()
{
    bind();
}

std::uint32_t W4dSkinnedObject::nLevels() const
{
    bind();
    return pImpl_->lodTable_.isSet() ? pImpl_->lodTable_->nLevels() : 0;
}

// The level must be below nLevels(); it is not checked here, nor in materials() or meshInstance().
void W4dSkinnedObject::overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials)
{
    bind();
    pImpl_->lodTable_->meshInstance(level).setMaterialOverride(materials);
}

CtlCountedPtr<RenMaterialVec> W4dSkinnedObject::materials(std::uint32_t level) const
{
    bind();
    const RenMeshInstance& instance = pImpl_->lodTable_->meshInstance(level);
    // An override wins. Otherwise the mesh's own materials are gathered into a new vector, and
    // release() leaves the counted pointer as its only owner.
    if (instance.materialOverride().isSet())
        return instance.materialOverride();
    std::unique_ptr<RenMaterialVec> pMaterials;
    instance.meshMaterials(pMaterials);
    return CtlCountedPtr<RenMaterialVec>(pMaterials.release());
}

float W4dSkinnedObject::maxVisibleDistance() const
{
    const std::uint32_t n = nLevels();
    // The last level's distance is the limit. The test for 0 matters because n - 1 is unsigned and
    // would wrap to 4294967295.
    return n == 0 ? 0.0f : pImpl_->lodTable_->distance(n - 1);
}

W4dPhysicalObject::MeshKind W4dSkinnedObject::meshKind(std::uint32_t level) const
{
    return level < nLevels() ? SKINNED_MESH : NO_MESH;
}

const RenMeshInstance& W4dSkinnedObject::meshInstance(std::uint32_t level) const
{
    bind();
    return pImpl_->lodTable_->meshInstance(level);
}

RenMeshInstance& W4dSkinnedObject::meshInstance(std::uint32_t level)
{
    bind();
    return pImpl_->lodTable_->meshInstance(level);
}

// Takes ownership of the volume, so it must not be the one already held, which is deleted first.
// Passing null makes the next boundingVolume() compute it afresh.
void W4dSkinnedObject::boundingVolume(RenBoundingVolume* pVolume)
{
    bind();
    pImpl_->releaseVolume();
    pImpl_->pBoundingVolume_ = pVolume;
}

const RenBoundingVolume& W4dSkinnedObject::boundingVolume() const
{
    bind();
    if (!pImpl_->pBoundingVolume_)
        const_cast<W4dSkinnedObject*>(this)->updateBoundingVolume();
    return *pImpl_->pBoundingVolume_;
}

// Returns true only when the mesh's own volume is shared, which needs a level-0 skin and no entity
// scale. In the other cases the object gets a volume of its own and the result is false. Each path
// leaves a volume in place, which boundingVolume() relies on when it dereferences the pointer.
bool W4dSkinnedObject::updateBoundingVolume()
{
    bind();
    W4dSkinnedObjectImpl& impl = *pImpl_;
    const RenSkinnedMeshInstance* pSkin = impl.skin();
    if (!pSkin)
    {
        impl.releaseVolume();
        impl.pBoundingVolume_ = new RenBasicBoundingVolume();
        return false;
    }
    const RenBoundingVolume& meshVolume = pSkin->boundingVolume();
    const W4dEntityScale* pScale = entityScale();
    if (!pScale)
    {
        impl.releaseVolume();
        impl.pBoundingVolume_ = const_cast<RenBoundingVolume*>(&meshVolume);
        // Marks the volume as the mesh's, so that neither releaseVolume nor the destructor deletes
        // it.
        impl.volumeIsShared_ = true;
        return true;
    }
    MexVec3 low(meshVolume.box().minCorner().x(), meshVolume.box().minCorner().y(), meshVolume.box().minCorner().z());
    MexVec3 high(meshVolume.box().maxCorner().x(), meshVolume.box().maxCorner().y(), meshVolume.box().maxCorner().z());
    pScale->scale().applyTo(low);
    pScale->scale().applyTo(high);
    impl.releaseVolume();
    impl.pBoundingVolume_ = new RenBasicBoundingVolume();
    // A negative scale factor swaps the corners, so they are sorted per axis: x from -1 to 3
    // scaled by -2 gives 2 and -6, which becomes -6 to 2.
    const MexPoint3d min(std::min(low.x(), high.x()), std::min(low.y(), high.y()), std::min(low.z(), high.z()));
    const MexPoint3d max(std::max(low.x(), high.x()), std::max(low.y(), high.y()), std::max(low.z(), high.z()));
    const MexAlignedBox3d box(min, max);
    impl.pBoundingVolume_->setBox(box);
    const MexPoint3d centre((min.x() + max.x()) / 2, (min.y() + max.y()) / 2, (min.z() + max.z()) / 2);
    // The radius reaches from the centre to a corner, so the sphere encloses the box: for (0,0,0)
    // to (2,4,4) the centre is (1,2,2) and the radius 3.
    impl.pBoundingVolume_->setSphere(MexSphere3d(centre, centre.euclideanDistance(max)));
    return false;
}

bool W4dSkinnedObject::levelForDistance(float squaredDistance, std::uint32_t& level) const
{
    bind();
    RenMeshInstance* pInstance = nullptr;
    // Takes the squared distance and needs only the level index; the instance the table also
    // returns is dropped.
    return pImpl_->lodTable_.isSet() && pImpl_->lodTable_->levelForDistance(squaredDistance, &pInstance, &level);
}

void W4dSkinnedObject::render(const W4dCamera& camera, float squaredDistance, W4dEntity& entity)
{
    std::uint32_t level = 0;
    if (levelForDistance(squaredDistance, level))
        renderAtLevel(camera, level, entity);
}

void W4dSkinnedObject::renderAtLevel(const W4dCamera&, std::uint32_t level, W4dEntity& entity)
{
    // nLevels() also binds a pending copy, so the table and composite used below are the final
    // ones.
    if (level >= nLevels())
        return;
    {
        // The block ends this scope before the drawing starts, so only the bone work falls under
        // the animation share.
        const platform::system::FrameShareScope share(platform::system::FrameShare::animation);
        updateBoneTransforms();
        if (auto* pSkin = dynamic_cast<RenSkinnedMeshInstance*>(&pImpl_->lodTable_->meshInstance(level)))
            pSkin->setBoneTransforms(pImpl_->boneTransforms_);
    }
    // The bone transforms are relative to the composite, so its global transform places the mesh,
    // not that of the link carrying the skin. The passed entity serves only when no composite is
    // known.
    W4dEntity& composite = pImpl_->pComposite_ ? *pImpl_->pComposite_ : entity;
    w4dimpl::drawLevelWithPlans(*pImpl_->lodTable_, level, entityPlan(), entityScale(), composite.globalTransform());
}

void W4dSkinnedObject::meshInstanceFlag(bool on)
{
    // Set while a copy is made: no binding here, the copied pieces are not all there yet.
    const std::uint32_t n = pImpl_->lodTable_.isSet() ? pImpl_->lodTable_->nLevels() : 0;
    for (std::uint32_t level = 0; level < n; ++level)
        pImpl_->lodTable_->meshInstance(level).setReceivesGlobalTexture(on);
}

// Builds each bone's transform relative to the composite by following its parents upwards. Without
// a composite the earlier transforms stay as they are.
void W4dSkinnedObject::updateBoneTransforms()
{
    bind();
    W4dSkinnedObjectImpl& impl = *pImpl_;
    W4dEntity* pComposite = impl.pComposite_;
    if (!pComposite || !pComposite->isComposite())
        return;
    const auto& links = pComposite->composite().links();
    // One transform per link, even beyond MAX_BONE_LINKS, so that the list can be indexed by link.
    // It only grows; the objects are reused from call to call.
    while (impl.boneTransforms_.size() < links.size())
        impl.boneTransforms_.push_back(new MexTransform3d());
    const std::size_t n = std::min(links.size(), MAX_BONE_LINKS);
    // 0 not computed, 1 being computed, 2 computed.
    std::array<std::uint8_t, MAX_BONE_LINKS> state{};
    // The lambda receives itself as an argument because it cannot name itself to recurse. State 1
    // marks links on the current chain: if links 1 and 2 are each other's parents, starting at 1
    // visits 2, finds 1 in progress, and gives 2 just its local transform.
    auto compute = [&](auto& self, std::size_t i) -> void {
        state[i] = 1;
        W4dEntity& link = *links[i];
        MexTransform3d local = link.localTransform();
        // A scaled link can keep its position from before scaling; the bone then uses that one
        // instead of the position in its local transform.
        const W4dEntityScale* pScale = link.hasImplementation() ? link.entityImpl().pScale_ : nullptr;
        if (pScale && pScale->hasUnscaledPosition())
            local.setPosition(pScale->unscaledPosition());
        MexTransform3d& result = *impl.boneTransforms_[i];
        W4dEntity* pParent = link.pParent();
        // Link 0 and direct children of the composite start a chain, so their local transform is
        // already relative to the composite.
        if (i == 0 || pParent == pComposite)
            result = local;
        else
        {
            // Searches only the first n links; a parent not found there gives j = n.
            const auto at = std::find(links.begin(), links.begin() + static_cast<std::ptrdiff_t>(n), pParent);
            const std::size_t j = static_cast<std::size_t>(at - links.begin());
            // A parent outside the first links, or a loop in damaged data, ends the chain there.
            if (j >= n || state[j] == 1)
                result = local;
            else
            {
                if (state[j] == 0)
                    self(self, j);
                // The parent's result must be complete before this step. With pure shifts of 1, 2
                // and 3 along one axis down a chain of three links, the results are 1, 3 and 6.
                impl.boneTransforms_[j]->transform(local, result);
            }
        }
        state[i] = 2;
    };
    for (std::size_t i = 0; i < n; ++i)
    {
        // Each link starts from the identity; a link that is no bone keeps it unless a bone's
        // chain goes through it.
        *impl.boneTransforms_[i] = MexTransform3d();
        // Matters for a link already computed as the parent of a lower index: if it is a bone, it
        // is worked out again here.
        state[i] = 0;
        if (impl.isBone(i))
            compute(compute, i);
    }
}

// Neither binds nor recomputes; empty until updateBoneTransforms has run with a composite.
const ctl_pvector<MexTransform3d>& W4dSkinnedObject::boneTransforms() const
{
    return pImpl_->boneTransforms_;
}

void W4dSkinnedObject::boneBounds(std::uint32_t boneId, MexPoint3d* pMin, MexPoint3d* pMax) const
{
    bind();
    *pMin = MexPoint3d(0, 0, 0);
    *pMax = MexPoint3d(0, 0, 0);
    // Both corners were zeroed first, so without a level-0 skin the caller gets an empty box at
    // the origin.
    if (const RenSkinnedMeshInstance* pSkin = pImpl_->skin())
        pSkin->boneVolume(boneId, *pMin, *pMax);
}

void W4dSkinnedObject::skinBoneBounds(MexPoint3d* pMin, MexPoint3d* pMax) const
{
    if (pImpl_->isBone(pImpl_->skinId_))
        boneBounds(pImpl_->skinId_, pMin, pMax);
    else
    {
        *pMin = MexPoint3d(0, 0, 0);
        *pMax = MexPoint3d(0, 0, 0);
    }
}

void W4dSkinnedObject::addPiece(W4dPhysicalSkinnedObject* pPiece)
{
    pImpl_->pieces_.push_back(pPiece);
}

std::uint32_t W4dSkinnedObject::skinId() const
{
    return pImpl_->skinId_;
}

W4dEntity* W4dSkinnedObject::composite() const
{
    bind();
    return pImpl_->pComposite_;
}

void perWrite(PerOstream& out, const W4dSkinnedObject& object)
{
    out << static_cast<const W4dPhysicalObject&>(object);
    // The implementation is stored as an object of its own after the base part, and perRead must
    // take the fields in this same order. Bone transforms are left out, since they are recomputed
    // from the links.
    const W4dSkinnedObjectImpl& impl = *object.pImpl_;
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &impl, W4dSkinnedObjectImpl::perClassName());
    out << static_cast<const W4dSkinnedObject*>(impl.pOwner_);
    out << static_cast<const W4dEntity*>(impl.pComposite_);
    out << impl.skinId_;
    out << impl.boneIds_;
    out << impl.lodTable_;
    out << impl.volumeIsShared_;
    // A shared volume is the mesh's own: stored as none and taken from the mesh again.
    out << static_cast<const RenBoundingVolume*>(impl.volumeIsShared_ ? nullptr : impl.pBoundingVolume_);
    persistence.writeObjectPost(out, &impl, W4dSkinnedObjectImpl::perClassName());
}

void perRead(PerIstream& in, W4dSkinnedObject& object)
{
    in >> static_cast<W4dPhysicalObject&>(object);
    W4dSkinnedObjectImpl& impl = *object.pImpl_;
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &impl, W4dSkinnedObjectImpl::perClassName(), perTypeKey<W4dSkinnedObjectImpl>());
    // The stored owner is read only to keep the stream in step; the object being read is the
    // owner.
    W4dSkinnedObject* pOwner = nullptr;
    in >> pOwner;
    impl.pOwner_ = &object;
    in >> impl.pComposite_;
    in >> impl.skinId_;
    in >> impl.boneIds_;
    in >> impl.lodTable_;
    // Also read just to stay in step. A shared volume was stored as none, so boundingVolume() will
    // fetch it from the mesh again.
    bool shared = false;
    in >> shared;
    impl.releaseVolume();
    perReadOwnedPointer(in, impl.pBoundingVolume_);
    persistence.readObjectPost(in, &impl, W4dSkinnedObjectImpl::perClassName());
    // Methods such as clone dereference the table unchecked, so an object without one fails the
    // read; an earlier failure is left as it was reported.
    if (!impl.lodTable_.isSet() && !in.failed())
        in.fail("a skinned object without its levels");
}

W4dPhysicalSkinnedObject::W4dPhysicalSkinnedObject(W4dSkinnedObject* pSkinnedObject, std::uint32_t skinId,
                                                   std::uint32_t boneId)
    : W4dPhysicalObject(0, false), pSkinnedObject_(pSkinnedObject), skinId_(skinId), boneId_(boneId)
{
}

W4dPhysicalSkinnedObject::W4dPhysicalSkinnedObject(PerConstructor constructor) : W4dPhysicalObject(constructor)
{
    // bind() recognises pieces by this flag.
    renderable(false);
}

W4dPhysicalSkinnedObject::~W4dPhysicalSkinnedObject()
{
    delete pBoundingVolume_;
}

// The copy still points at the old skinned object and registers with it; bind on the copied
// skinned object redirects it. As the list lives in the source, it does not matter whether the
// skin or its pieces are cloned first, provided binding comes after both.
W4dPhysicalObject* W4dPhysicalSkinnedObject::clone(W4dEntity*) const
{
    auto* pCopy = new W4dPhysicalSkinnedObject(pSkinnedObject_, skinId_, boneId_);
    pCopy->notSolid(notSolid());
    if (pBoundingVolume_)
        pCopy->pBoundingVolume_ = pBoundingVolume_->clone();
    if (pSkinnedObject_)
        pSkinnedObject_->addPiece(pCopy);
    return pCopy;
}

std::uint32_t W4dPhysicalSkinnedObject::nLevels() const
{
    return pSkinnedObject_ ? pSkinnedObject_->nLevels() : 0;
}

void W4dPhysicalSkinnedObject::overrideMaterials(std::uint32_t level, const CtlCountedPtr<RenMaterialVec>& materials)
{
    if (pSkinnedObject_)
        pSkinnedObject_->overrideMaterials(level, materials);
}

CtlCountedPtr<RenMaterialVec> W4dPhysicalSkinnedObject::materials(std::uint32_t level) const
{
    return pSkinnedObject_ ? pSkinnedObject_->materials(level) : CtlCountedPtr<RenMaterialVec>();
}

float W4dPhysicalSkinnedObject::maxVisibleDistance() const
{
    return pSkinnedObject_ ? pSkinnedObject_->maxVisibleDistance() : 0.0f;
}

// Unlike the forwarding methods above, this needs a skinned object, since a reference cannot stand
// for none.
const RenMeshInstance& W4dPhysicalSkinnedObject::meshInstance(std::uint32_t level) const
{
    return pSkinnedObject_->meshInstance(level);
}

RenMeshInstance& W4dPhysicalSkinnedObject::meshInstance(std::uint32_t level)
{
    return pSkinnedObject_->meshInstance(level);
}

// Takes ownership; null makes the next boundingVolume() compute the volume from the bone's box.
void W4dPhysicalSkinnedObject::boundingVolume(RenBoundingVolume* pVolume)
{
    delete pBoundingVolume_;
    pBoundingVolume_ = pVolume;
}

const RenBoundingVolume& W4dPhysicalSkinnedObject::boundingVolume() const
{
    if (!pBoundingVolume_)
        const_cast<W4dPhysicalSkinnedObject*>(this)->updateBoundingVolume();
    return *pBoundingVolume_;
}

// Builds the volume from the bone's box, scaled and sorted as for the whole skin. Without a
// skinned object the box and sphere shrink to a point at the origin. The result is false because
// the volume is the piece's own.
bool W4dPhysicalSkinnedObject::updateBoundingVolume()
{
    MexPoint3d low(0, 0, 0);
    MexPoint3d high(0, 0, 0);
    if (pSkinnedObject_)
        pSkinnedObject_->boneBounds(boneId_, &low, &high);
    // Read before the old volume is deleted, as a sausage is set again only if there was one.
    const bool hadSausage = pBoundingVolume_ && pBoundingVolume_->hasSausage();
    delete pBoundingVolume_;
    if (const W4dEntityScale* pScale = entityScale())
    {
        MexVec3 a(low.x(), low.y(), low.z());
        MexVec3 b(high.x(), high.y(), high.z());
        pScale->scale().applyTo(a);
        pScale->scale().applyTo(b);
        low = MexPoint3d(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()));
        high = MexPoint3d(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()));
    }
    pBoundingVolume_ = new RenBasicBoundingVolume();
    const MexAlignedBox3d box(low, high);
    pBoundingVolume_->setBox(box);
    const MexPoint3d centre((low.x() + high.x()) / 2, (low.y() + high.y()) / 2, (low.z() + high.z()) / 2);
    pBoundingVolume_->setSphere(MexSphere3d(centre, centre.euclideanDistance(high)));
    if (hadSausage && pBoundingVolume_->hasSausage())
        pBoundingVolume_->setSausage(MexSausage3d(box));
    return false;
}

void perWrite(PerOstream& out, const W4dPhysicalSkinnedObject& object)
{
    out << static_cast<const W4dPhysicalObject&>(object);
    out << static_cast<const W4dSkinnedObject*>(object.pSkinnedObject_);
    out << object.skinId_ << object.boneId_;
    out << static_cast<const RenBoundingVolume*>(object.pBoundingVolume_);
}

void perRead(PerIstream& in, W4dPhysicalSkinnedObject& object)
{
    in >> static_cast<W4dPhysicalObject&>(object);
    in >> object.pSkinnedObject_;
    in >> object.skinId_ >> object.boneId_;
    delete object.pBoundingVolume_;
    // Cleared so that no deleted volume stays referenced if the read below fails before storing a
    // new one.
    object.pBoundingVolume_ = nullptr;
    perReadOwnedPointer(in, object.pBoundingVolume_);
}
