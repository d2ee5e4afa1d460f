/*
 * Keeps the device's viewport, view and projection in step with what the program asks for. Each
 * setter stores its input and calls recompute, which cuts the requested rectangle by the clip
 * rectangles, applies it, and then takes the matrices from the 2D lock or, without one, from the
 * camera. The results live in one live snapshot plus a copy of the view matrix. Applying a stored
 * snapshot sends its values to the device and copies them back into the live one.
 */
#include "render/impl/viewportmanager.hpp"

#include "render/2ddevicelock.hpp"
#include "render/cliprectangle.hpp"
#include "render/d3dchecker.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/statemanager.hpp"

#include "maths/coordsystem.hpp"
#include "maths/vec3.hpp"
#include "platform/gfx/device.hpp"

#include <algorithm>
#include <cstring>

namespace gfx = platform::gfx;

RenIViewportSnapshot::RenIViewportSnapshot(RenISnapshotManager* pOwner)
    : RenIAbstractHolder(pOwner), projection_(pOwner, gfx::TransformState::projection)
{
}

void RenIViewportSnapshot::apply(RenIDevice& device)
{
    RenIDevice* pDev = &device;
    // A zero-area rectangle is not sent as a viewport. The depth comparison is set to never pass
    // instead, and the lessEqual above undoes that once there is an area again.
    if (vp_.width != 0 && vp_.height != 0)
    {
        REN_TRY(pDev->pStateManager()->setState(gfx::RenderState::zFunc, gfx::cmp::lessEqual));
        REN_TRY(pDev->d3dDevice()->setViewport(&vp_));
    }
    else
        REN_TRY(pDev->pStateManager()->setState(gfx::RenderState::zFunc, gfx::cmp::never));
    REN_TRY(pDev->d3dDevice()->setTransform(projection_.appliedTo_, &projection_.matrix_));
    owner()->makeLive(*this);
}

bool RenIViewportSnapshot::equals(const RenIAbstractHolder& other) const
{
    const auto* p = dynamic_cast<const RenIViewportSnapshot*>(&other);
    return p && vp_.x == p->vp_.x && vp_.y == p->vp_.y && vp_.width == p->vp_.width && vp_.height == p->vp_.height &&
           vp_.minZ == p->vp_.minZ && vp_.maxZ == p->vp_.maxZ && projection_.equals(p->projection_);
}

void RenIViewportSnapshot::print(std::ostream& out) const
{
    if (vp_.width == 0 || vp_.height == 0)
        out << " [zero area viewport] ";
    else
        out << " [Viewport: Rect(" << vp_.x << ", " << vp_.y << ", " << vp_.width << ", " << vp_.height
            << "), zMin=" << vp_.minZ << ", zMax=" << vp_.maxZ << "] ";
    projection_.print(out);
}

RenIViewportManager::RenIViewportManager(RenIDevice* pDevice, const RenRect& fullViewport)
    : RenISnapshotManager(pDevice, true), live_(this), full_(fullViewport), requested_(fullViewport)
{
}

RenIViewportManager::~RenIViewportManager()
{
    // Rectangles still registered forget this device.
    for (RenClipRectangle* pRectangle : clipRectangles_)
        pRectangle->forgetDevice();
}

void RenIViewportManager::makeLive(RenIAbstractHolder& snapshot)
{
    // recompute applies live_ itself, which then arrives here and needs no copying.
    if (&snapshot == &live_)
        return;
    const auto& s = static_cast<const RenIViewportSnapshot&>(snapshot);
    // Only the viewport and projection are taken over; a snapshot holds no view matrix, so view_
    // stays as it was.
    live_.vp_ = s.vp_;
    live_.projection_.scale_ = s.projection_.scale_;
    live_.projection_.matrix_ = s.projection_.matrix_;
}

void RenIViewportManager::setViewport(const RenRect& rectangle)
{
    requested_ = rectangle;
    recompute();
}

void RenIViewportManager::setCamera(const RenCamera* pCamera)
{
    pCamera_ = pCamera;
    recompute();
}

void RenIViewportManager::set2dLock(const Ren2dDeviceLock* pLock)
{
    p2dLock_ = pLock;
    recompute();
}

void RenIViewportManager::clear2dLock()
{
    // With a camera set, recompute brings back its view and projection; without one, the matrices
    // of the lock stay on the device.
    p2dLock_ = nullptr;
    recompute();
}

void RenIViewportManager::addClipRectangle(RenClipRectangle* pRectangle)
{
    clipRectangles_.push_back(pRectangle);
    recompute();
}

void RenIViewportManager::removeClipRectangle(RenClipRectangle* pRectangle)
{
    // Searches from the back, so a rectangle registered twice loses its latest entry: removing A
    // from A, B, A leaves A, B. The next/base pair turns the reverse iterator into a forward one
    // to the same element, as erase needs.
    const auto it = std::find(clipRectangles_.rbegin(), clipRectangles_.rend(), pRectangle);
    if (it != clipRectangles_.rend())
        clipRectangles_.erase(std::next(it).base());
    recompute();
}

void RenIViewportManager::recompute()
{
    RenRect clipped = requested_;
    for (const RenClipRectangle* pClip : clipRectangles_)
    {
        if (clipped.width <= 0 || clipped.height <= 0)
            break;
        // Intersects by edges: a request of (0, 0, 640, 480) and a clip at (600, 400) sized 100 by
        // 100 leave (600, 400, 40, 80).
        const float left = std::max(clipped.x, float(pClip->x()));
        const float top = std::max(clipped.y, float(pClip->y()));
        const float right = std::min(clipped.x + clipped.width, float(pClip->x() + pClip->width()));
        const float bottom = std::min(clipped.y + clipped.height, float(pClip->y() + pClip->height()));
        if (right <= left || bottom <= top)
            clipped = RenRect{clipped.x, clipped.y, 0.0f, 0.0f};
        else
            clipped = RenRect{left, top, right - left, bottom - top};
    }
    const bool empty = clipped.width <= 0 || clipped.height <= 0;
    // Converting a negative float to an unsigned integer is undefined, hence the floor at 0.
    live_.vp_.x = std::uint32_t(std::max(0.0f, clipped.x));
    live_.vp_.y = std::uint32_t(std::max(0.0f, clipped.y));
    live_.vp_.width = empty ? 0 : std::uint32_t(clipped.width);
    live_.vp_.height = empty ? 0 : std::uint32_t(clipped.height);
    live_.vp_.minZ = 0.0f;
    live_.vp_.maxZ = 1.0f;
    // This still sends the previous projection; the branches below send the new one.
    live_.apply(*pDevice_);

    if (p2dLock_)
    {
        gfx::Device* pDev = pDevice_->d3dDevice();
        p2dLock_->setView(full_, pDev);
        // With nothing to show, the last projection matrix is kept rather than computed from a
        // rectangle without area.
        if (!empty)
            p2dLock_->projection(&live_.projection_.matrix_, full_, clipped);
        live_.projection_.scale_ = RenScale();
        REN_TRY(pDev->setTransform(live_.projection_.appliedTo_, &live_.projection_.matrix_));
        // The lock gives its view straight to the device, so the copy for viewMatrix() is read
        // back from there.
        REN_TRY(pDev->getTransform(gfx::TransformState::view, &view_));
    }
    else if (pCamera_)
    {
        gfx::Device* pDev = pDevice_->d3dDevice();
        const gfx::Matrix view = renViewMatrixOf(pCamera_->transform());
        REN_TRY(pDev->setTransform(gfx::TransformState::view, &view));
        if (!empty)
            pCamera_->projectionMatrix(&live_.projection_.matrix_, requested_, clipped);
        live_.projection_.scale_ = RenScale();
        REN_TRY(pDev->setTransform(live_.projection_.appliedTo_, &live_.projection_.matrix_));
        REN_TRY(pDev->getTransform(gfx::TransformState::view, &view_));
    }
    invalidate();
}

// Builds the matrix from the camera's x basis as line of sight and its z basis as up, for row
// vectors, with the translation in the last row. A camera at (5, 0, 0) looking along +x gives the
// point (8, 0, 0) a view depth of 8 - 5 = 3 in either handedness.
gfx::Matrix renViewMatrixOf(const MexTransform3d& cameraTransform)
{
    const MexPoint3d eye = cameraTransform.position();
    MexVec3 forward;
    cameraTransform.xBasis(forward);
    forward.normalise();
    MexVec3 up;
    cameraTransform.zBasis(up);
    up.normalise();
    const bool leftHanded = !MexCoordSystem::instance().isRightHanded();
    if (leftHanded)
        forward *= -1.0f;
    const MexVec3 zAxis = forward;
    MexVec3 upAxis = up;
    // Takes out the part of up that lies along the line of sight, so the axes are perpendicular.
    // Up must not be parallel to forward, or nothing is left to normalise.
    upAxis -= forward * forward.dotProduct(up);
    upAxis.normalise();
    MexVec3 xAxis;
    MexVec3::crossProduct(upAxis, zAxis, xAxis);
    const MexVec3 e(eye.x(), eye.y(), eye.z());
    gfx::Matrix m = gfx::Matrix::identity();
    const MexVec3 axes[3] = {xAxis, upAxis, zAxis};
    for (int c = 0; c < 3; ++c)
    {
        m.m[0][c] = axes[c].x();
        m.m[1][c] = axes[c].y();
        m.m[2][c] = axes[c].z();
        m.m[3][c] = -e.dotProduct(axes[c]);
    }
    // Undoes the earlier negation of forward in the depth column. The x axis was computed from the
    // negated vector and keeps its sign, so the two handednesses differ just in the x column.
    if (leftHanded)
        for (int r = 0; r < 4; ++r)
            m.m[r][2] = -m.m[r][2];
    return m;
}
