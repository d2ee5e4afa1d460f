/*
 * Implements a root nested in another one by combining its offset and depth with each request and
 * passing the result to the outer root. Items hang under its entity in local coordinates, so
 * setOffset and setOffsetDepth need only replace that entity's transform to move them all. The
 * outer root is held by reference and must outlive this one.
 */
#include "game/screens/core/offsetscaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "render/scale.hpp"
#include "world/entity.hpp"

#include <ostream>

class VLGuiOffsetScaffoldRootImpl
{
public:
    VLGuiOffsetScaffoldRootImpl(const VLGuiScaffoldRootBase& parent, const MexTransform2d& offset, float depth,
                                W4dEntity* pEntity)
        : parent_(parent), offset_(offset), offsetDepth_(depth), pEntity_(pEntity)
    {
    }

    // Where the entity belongs in the outer root, worked out from the current offset and depth.
    // Whoever changes either must hand the new result to the entity.
    MexTransform3d placement() const { return parent_.itemTransform(offset_, offsetDepth_); }

    const VLGuiScaffoldRootBase& parent_;
    MexTransform2d offset_;
    float offsetDepth_;
    W4dEntity* pEntity_;
};

VLGuiOffsetScaffoldRoot::VLGuiOffsetScaffoldRoot(const VLGuiScaffoldRootBase& parent, const MexTransform2d& offset,
                                                 float offsetDepth)
    : pImpl_(std::make_unique<VLGuiOffsetScaffoldRootImpl>(
          parent, offset, offsetDepth, new W4dEntity(parent.rootEntity(), parent.itemTransform(offset, offsetDepth))))
{
}

VLGuiOffsetScaffoldRoot::VLGuiOffsetScaffoldRoot(const VLGuiScaffoldRootBase& parent, const MexTransform2d& offset,
                                                 float offsetDepth, W4dEntity* pEntity)
    : pImpl_(std::make_unique<VLGuiOffsetScaffoldRootImpl>(parent, offset, offsetDepth, pEntity))
{
    // The entity must not be null, and from here on it belongs to this root, whose destructor
    // deletes it.
    pEntity->attachTo(parent.rootEntity(), pImpl_->placement());
}

VLGuiOffsetScaffoldRoot::~VLGuiOffsetScaffoldRoot()
{
    delete pImpl_->pEntity_;
}

W4dEntity* VLGuiOffsetScaffoldRoot::rootEntity() const
{
    return pImpl_->pEntity_;
}

W4dScene* VLGuiOffsetScaffoldRoot::scene() const
{
    return pImpl_->parent_.scene();
}

MexTransform3d VLGuiOffsetScaffoldRoot::itemTransform(const MexTransform2d& position, float depth) const
{
    MexVec2 xAxis;
    position.xBasis(xAxis);
    const float c = xAxis.x(), s = xAxis.y();
    const MexPoint2d at = position.position();
    // Depth runs along -x, scaffold x along -y and scaffold y along z: position (3, 4) at depth 2
    // gives the point (-2, -3, 4). scaffoldPoint and depthOf undo exactly this mapping, so the
    // three must change together. Only the x axis of position is read, so its turn is kept but a
    // scale or mirroring of the y axis is not.
    return MexTransform3d(MexVec3(1, 0, 0), MexVec3(0, c, -s), MexVec3(0, s, c), MexPoint3d(-depth, -at.x(), at.y()));
}

RenScale VLGuiOffsetScaffoldRoot::itemScale(const MexVec3& scale) const
{
    return pImpl_->parent_.itemScale(scale);
}

MexPoint2d VLGuiOffsetScaffoldRoot::scaffoldPoint(const MexPoint3d& point) const
{
    return MexPoint2d(-point.y(), point.z());
}

float VLGuiOffsetScaffoldRoot::depthOf(const MexPoint3d& point) const
{
    return -point.x();
}

float VLGuiOffsetScaffoldRoot::normalisedDepth(float depth) const
{
    // Depths add up through nested roots: offset depth 0.5 and depth 0.25 ask the outer root for
    // 0.75.
    return pImpl_->parent_.normalisedDepth(pImpl_->offsetDepth_ + depth);
}

MexTransform2d VLGuiOffsetScaffoldRoot::reflectedTransform(const MexTransform2d& transform) const
{
    MexTransform2d inParent;
    // The offset is the left factor, so transform is taken inside the offset's frame; swapped, an
    // item's turn would swing the offset round.
    mexMultiply(pImpl_->offset_, transform, inParent);
    return pImpl_->parent_.reflectedTransform(inParent);
}

MexPoint2d VLGuiOffsetScaffoldRoot::screenToScaffold(const MexPoint2d& screen) const
{
    MexPoint2d point = pImpl_->parent_.screenToScaffold(screen);
    // Undoes the offset in place after the outer root's conversion: with a pure shift of (10, 0),
    // the outer point (12, 5) becomes (2, 5).
    pImpl_->offset_.transformInverse(point);
    return point;
}

void VLGuiOffsetScaffoldRoot::setOffset(const MexTransform2d& offset)
{
    // Stored first, because placement reads it.
    pImpl_->offset_ = offset;
    pImpl_->pEntity_->localTransform(pImpl_->placement());
}

const MexTransform2d& VLGuiOffsetScaffoldRoot::offset() const
{
    return pImpl_->offset_;
}

void VLGuiOffsetScaffoldRoot::setOffsetDepth(float depth)
{
    pImpl_->offsetDepth_ = depth;
    pImpl_->pEntity_->localTransform(pImpl_->placement());
}

float VLGuiOffsetScaffoldRoot::offsetDepth() const
{
    return pImpl_->offsetDepth_;
}

std::ostream& operator<<(std::ostream& out, const VLGuiOffsetScaffoldRoot& root)
{
    baseWriteDebugStart(out, "VLGuiOffsetScaffoldRoot", &root);
    out << "offset " << root.offset() << " depth " << root.offsetDepth() << std::endl;
    baseWriteDebugEnd(out, "VLGuiOffsetScaffoldRoot", &root);
    return out;
}
