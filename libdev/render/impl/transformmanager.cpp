/*
 * Sets the device's world matrix and remembers it so that it can be captured and restored. A new
 * transform goes through setLive() into the first owned snapshot; a restored one comes back
 * through the snapshot's apply() and makeLive() into the second. currentTransform() reads either
 * the caller's transform or one rebuilt from the restored matrix.
 */
#include "render/impl/transformmanager.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"

#include "platform/gfx/device.hpp"

#include <cstring>

namespace gfx = platform::gfx;

gfx::Matrix renMatrixOf(const MexTransform3d& transform)
{
    float m[16];
    transform.matrix4x4(m);
    gfx::Matrix out;
    // Copies 16 floats in one block, so the two arrays must share the same row layout.
    std::memcpy(out.m, m, sizeof m);
    return out;
}

RenTransformSnapshot::RenTransformSnapshot(RenISnapshotManager* pOwner, gfx::TransformState appliedTo)
    : RenIAbstractHolder(pOwner), appliedTo_(appliedTo)
{
}

void RenTransformSnapshot::apply(RenIDevice& device)
{
    gfx::Device* pD = device.d3dDevice();
    REN_TRY(pD->setTransform(appliedTo_, &matrix_));
    // Tells the manager what the device now holds; otherwise its live matrix and scale would still
    // be those set before the restore.
    owner()->makeLive(*this);
}

bool RenTransformSnapshot::equals(const RenIAbstractHolder& other) const
{
    // The matrices are compared bit by bit, so 0.0 and -0.0 differ there, while the scales are
    // compared as numbers.
    const auto* p = dynamic_cast<const RenTransformSnapshot*>(&other);
    return p && std::memcmp(&matrix_, &p->matrix_, sizeof matrix_) == 0 && scale_.x() == p->scale_.x() &&
           scale_.y() == p->scale_.y() && scale_.z() == p->scale_.z();
}

// Caching is off, so each capture of a changed state makes a new clone without searching older
// ones.
RenTransformManager::RenTransformManager(RenIDevice* pOwner)
    : RenISnapshotManager(pOwner, false), pOwner_(pOwner),
      snapshots_{RenTransformSnapshot(this, gfx::TransformState::world), RenTransformSnapshot(this, gfx::TransformState::world)}
{
}

void RenTransformManager::setLive(const MexTransform3d& transform, const RenScale& scale)
{
    // Only the address is kept: the caller's transform must stay alive, and later changes to it
    // show in currentTransform() but not in the matrix already set.
    pTransform_ = &transform;
    pLive_ = &snapshots_[0];
    pLive_->scale_ = scale;
    pLive_->matrix_ = renMatrixOf(transform);
    scale.applyToRows(pLive_->matrix_);
    restored_ = false;
    gfx::Device* pD = pOwner_->d3dDevice();
    REN_TRY(pD->setTransform(pLive_->appliedTo_, &pLive_->matrix_));
    // The next snapshot() must clone the new matrix instead of returning the handle of the old
    // one.
    invalidate();
}

void RenTransformManager::setWorldTransform(const MexTransform3d& transform)
{
    setLive(transform, RenScale());
}

void RenTransformManager::setWorldTransform(const MexTransform3d& transform, const RenScale& scale)
{
    setLive(transform, scale);
}

void RenTransformManager::setWorldMatrix(const gfx::Matrix& m)
{
    REN_TRY(pOwner_->d3dDevice()->setTransform((gfx::TransformState)(0 + 256), &m));
}

void RenTransformManager::makeLive(RenIAbstractHolder& snapshot)
{
    // The restored state is kept in the second owned snapshot: the handle may go before it.
    snapshots_[1].scale_ = static_cast<RenTransformSnapshot&>(snapshot).scale_;
    snapshots_[1].matrix_ = static_cast<RenTransformSnapshot&>(snapshot).matrix_;
    pLive_ = &snapshots_[1];
    restored_ = true;
    // A snapshot holds no transform object, so currentTransform() has to rebuild one from the
    // matrix.
    pTransform_ = nullptr;
}

const MexTransform3d& RenTransformManager::currentTransform()
{
    if (restored_ && pLive_)
    {
        // Works on a copy, because the scale must be taken out of the rows for the transform but
        // stay in the live matrix.
        gfx::Matrix m = pLive_->matrix_;
        pLive_->scale_.applyInverseToRows(m);
        scratch_.setFromMatrix4x4(&m.m[0][0]);
        // The reference is to a member that the next such call overwrites.
        return scratch_;
    }
    return pTransform_ ? *pTransform_ : identity_;
}

void RenTransformManager::dropLiveSnapshot()
{
    pLive_ = nullptr;
    invalidate();
}

gfx::Matrix RenTransformManager::liveMatrix() const
{
    return pLive_ ? pLive_->matrix_ : gfx::Matrix::identity();
}
