#pragma once
// An item of the alpha-sorted list: something to draw at the end of the viewport, with the
// material, depth, device alpha factor and device state (viewport, lights, world transform)
// captured when it was made.

#include "render/impl/snapshotmanager.hpp"
#include "render/material.hpp"

#include "containers/countedptr.hpp"

#include <cstdint>
#include <ostream>
#include <tuple>

class RenIDeferrableRenderable;
class RenIDevice;
class RenMesh;
class RenUVTransform;

class RenDeferredItem
{
public:
    // Captures the device's current snapshots and alpha factor.
    RenDeferredItem(float depth, const RenMaterial& material, const RenUVTransform* pUVTransform,
                    bool withGlobalTexture);
    RenDeferredItem(const RenDeferredItem&) = delete;
    RenDeferredItem& operator=(const RenDeferredItem&) = delete;
    virtual ~RenDeferredItem();

    // Whether this item draws before the other (far first, or by sort priority when either
    // material sorts absolutely).
    virtual bool lessThan(const RenDeferredItem& other) const;
    // The list's order as a key computed once per item (lessThan alone is no strict weak order once
    // items that sort absolutely meet others): by sort priority first when byPriority, then far
    // before near. Without byPriority it orders exactly as lessThan does for items that do not sort
    // absolutely; with it, exactly as lessThan does for every pair holding one that does, ties by depth.
    std::tuple<int, float> sortKey(bool byPriority) const;
    virtual void print(std::ostream& out) const = 0;
    virtual void drawContents(RenIDevice* pDevice) = 0;

    // Restores the captured state and the alpha factor, then draws the contents.
    void draw(RenIDevice* pDevice);

    float depth() const { return depth_; }
    const RenMaterial& material() const { return material_; }
    bool withGlobalTexture() const { return flag_; }
    float alphaFactor() const { return alphaFactor_; }

    friend std::ostream& operator<<(std::ostream& out, const RenDeferredItem& item);

protected:
    RenMaterial material_;
    float depth_;
    // The caller's transform as it was (a clone); empty when none was given.
    CtlCountedPtr<RenUVTransform> uvTransform_;
    RenSnapshotHandle viewportState_;
    RenSnapshotHandle lightState_;
    RenSnapshotHandle transformState_;
    float alphaFactor_;
    bool flag_;
};

// A deferred renderable: drawn by the renderable's own render.
class RenDeferredTTF : public RenDeferredItem
{
public:
    RenDeferredTTF(RenIDeferrableRenderable* pOwner, float depth, const RenMaterial& material,
                   const RenUVTransform* pUVTransform, bool withGlobalTexture);

    void print(std::ostream& out) const override;
    void drawContents(RenIDevice* pDevice) override;

private:
    RenIDeferrableRenderable* owner_;
};

// All the visible screen polygons of one mesh, drawn together in the mesh's order, each with
// its own material.
class BatchedDeferredTTFs : public RenDeferredItem
{
public:
    BatchedDeferredTTFs(RenMesh* pMesh, float depth, const RenMaterial& material,
                        const RenUVTransform* pUVTransform, bool withGlobalTexture);

    void print(std::ostream& out) const override;
    void drawContents(RenIDevice* pDevice) override;

private:
    RenMesh* mesh_;
};
