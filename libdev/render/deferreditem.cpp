/*
 * Holds back translucent drawing until it can be done in order. The constructor captures the
 * device state, the alpha factor and a clone of the UV transform; lessThan and sortKey give the
 * order; draw then puts the captured state back and calls drawContents, which draws one renderable
 * or a mesh's visible polygons. The owner and mesh are bare pointers, so they must outlive the
 * item.
 */
#include "render/deferreditem.hpp"

#include "render/colour.hpp"
#include "render/deferrable.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/transformmanager.hpp"
#include "render/impl/viewportmanager.hpp"
#include "render/lightmanager.hpp"
#include "render/impl/ttfimpl.hpp"
#include "render/matbody.hpp"
#include "render/mesh.hpp"
#include "render/ttfpolygon.hpp"
#include "render/uvtransform.hpp"

#include <cmath>
#include <limits>
#include <tuple>

namespace
{
// Depth for sorting: a NaN depth counts as nearest of all, so that it cannot break the order.
float sortDepth(const RenDeferredItem& item)
{
    // Comparisons with NaN are false both ways, which would make such an item equal to items that
    // differ among themselves. As minus infinity it sorts after every finite depth and is drawn
    // last.
    return std::isnan(item.depth()) ? -std::numeric_limits<float>::infinity() : item.depth();
}
} // namespace

RenDeferredItem::RenDeferredItem(float depth, const RenMaterial& material, const RenUVTransform* pUVTransform,
                                 bool withGlobalTexture)
    : material_(material), depth_(depth), alphaFactor_(renAlphaFactor()), flag_(withGlobalTexture)
{
    if (pUVTransform)
        uvTransform_ = pUVTransform->clone();
    // The snapshots come from the current device, not from a parameter, so a device must exist and
    // already be in the state the item is to be drawn in.
    RenIDevice* pDevice = RenIDevice::pRenIDev();
    viewportState_ = pDevice->viewportManager().snapshot();
    lightState_ = pDevice->lightManager().snapshot();
    transformState_ = pDevice->transformManager().snapshot();
}

RenDeferredItem::~RenDeferredItem() = default;

bool RenDeferredItem::lessThan(const RenDeferredItem& other) const
{
    const RenIMatBody& body = material_.body();
    const RenIMatBody& otherBody = other.material_.body();
    // One absolute material is enough for priority to decide alone, which can make a cycle. Take P
    // (depth 10, priority 5), Q (depth 1, priority 0) and an absolute R (priority 3): P precedes Q
    // by depth, Q precedes R and R precedes P by priority.
    if (body.absoluteAlphaSort() || otherBody.absoluteAlphaSort())
        return body.sortPriority() < otherBody.sortPriority();
    return sortDepth(*this) > sortDepth(other);
}

std::tuple<int, float> RenDeferredItem::sortKey(bool byPriority) const
{
    // Negating the depth puts far items first in ascending order: depths 10 and 2 become -10 and
    // -2.
    return {byPriority ? material_.body().sortPriority() : 0, -sortDepth(*this)};
}

void RenDeferredItem::draw(RenIDevice* pDevice)
{
    renApplyUVTransform(pDevice, material_.body(), uvTransform_.isSet() ? uvTransform_.operator->() : nullptr);
    pDevice->restoreSnapshots(lightState_, viewportState_, transformState_);
    // The alpha factor is captured apart from the three snapshots and so is set apart from them.
    // The previous value is not put back after drawing.
    renSetAlphaFactor(alphaFactor_);
    drawContents(pDevice);
}

std::ostream& operator<<(std::ostream& out, const RenDeferredItem& item)
{
    item.print(out);
    return out;
}

RenDeferredTTF::RenDeferredTTF(RenIDeferrableRenderable* pOwner, float depth, const RenMaterial& material,
                               const RenUVTransform* pUVTransform, bool withGlobalTexture)
    : RenDeferredItem(depth, material, pUVTransform, withGlobalTexture), owner_(pOwner)
{
}

void RenDeferredTTF::print(std::ostream& out) const
{
    out << "Deferred ";
    renPrintDeferrable(out, owner_);
    out << "\n" << "  depth=" << depth_ << "\n";
}

void RenDeferredTTF::drawContents(RenIDevice* pDevice)
{
    // Calls render directly, not renderOrDefer, so the item is not queued a second time.
    if (owner_)
        owner_->render(pDevice, material_, flag_);
}

BatchedDeferredTTFs::BatchedDeferredTTFs(RenMesh* pMesh, float depth, const RenMaterial& material,
                                         const RenUVTransform* pUVTransform, bool withGlobalTexture)
    : RenDeferredItem(depth, material, pUVTransform, withGlobalTexture), mesh_(pMesh)
{
}

void BatchedDeferredTTFs::print(std::ostream& out) const
{
    out << "BatchedDeferredTTFs " << (mesh_ ? mesh_->name() : string()) << " at depth " << depth_ << "\n";
}

void BatchedDeferredTTFs::drawContents(RenIDevice* pDevice)
{
    if (!mesh_)
        return;
    for (std::uint16_t i = 0; i < mesh_->nTTFs(); ++i)
    {
        RenTTFImpl& polygon = mesh_->ttf(i).impl();
        if (!polygon.isVisible())
            continue;
        // Restored for each polygon, so that it starts from the captured state whatever the one
        // before it left behind. The item's own material_ serves for sorting and for the UV step
        // in draw, not for these polygons.
        pDevice->restoreSnapshots(lightState_, viewportState_, transformState_);
        renApplyUVTransform(pDevice, polygon.material().body(),
                            uvTransform_.isSet() ? uvTransform_.operator->() : nullptr);
        polygon.render(pDevice, polygon.material(), flag_);
    }
}
