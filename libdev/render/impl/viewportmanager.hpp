#pragma once
// The device's viewport rectangle, view and projection matrices, cut by the registered clip
// rectangles, with snapshots of them.

#include "render/camera.hpp"
#include "render/impl/snapshotmanager.hpp"
#include "render/impl/transformmanager.hpp"

#include "platform/gfx/types.hpp"

#include <vector>

class RenClipRectangle;
class Ren2dDeviceLock;

class RenIViewportSnapshot : public RenIAbstractHolder
{
public:
    explicit RenIViewportSnapshot(RenISnapshotManager* pOwner);
    void apply(RenIDevice& device) override;
    bool equals(const RenIAbstractHolder& other) const override;
    RenIAbstractHolder* clone() const override { return new RenIViewportSnapshot(*this); }
    void print(std::ostream& out) const override;

    platform::gfx::Viewport vp_;
    RenTransformSnapshot projection_;
};

class RenIViewportManager : public RenISnapshotManager
{
public:
    RenIViewportManager(RenIDevice* pDevice, const RenRect& fullViewport);
    ~RenIViewportManager() override;

    bool isValid() const override { return true; }
    RenIAbstractHolder* liveSnapshot() override { return &live_; }
    const char* name() const override { return "View"; }
    void makeLive(RenIAbstractHolder& snapshot) override;

    void setViewport(const RenRect& rectangle);
    const RenRect& fullViewport() const { return full_; }
    const RenRect& requestedViewport() const { return requested_; }
    // The clipped rectangle last applied.
    const platform::gfx::Viewport& currentViewport() const { return live_.vp_; }
    void setCamera(const RenCamera* pCamera);
    const RenCamera* camera() const { return pCamera_; }
    // While a 2D lock is set, it gives the view and projection.
    void set2dLock(const Ren2dDeviceLock* pLock);
    void clear2dLock();
    void addClipRectangle(RenClipRectangle* pRectangle);
    void removeClipRectangle(RenClipRectangle* pRectangle);
    const platform::gfx::Matrix& viewMatrix() const { return view_; }

private:
    void recompute();

    RenIViewportSnapshot live_;
    RenRect full_;
    RenRect requested_;
    const RenCamera* pCamera_ = nullptr;
    const Ren2dDeviceLock* p2dLock_ = nullptr;
    std::vector<RenClipRectangle*> clipRectangles_;
    platform::gfx::Matrix view_ = platform::gfx::Matrix::identity();
};

// The left-handed look-at view matrix of a camera transform under the program's axis conventions.
platform::gfx::Matrix renViewMatrixOf(const MexTransform3d& cameraTransform);
