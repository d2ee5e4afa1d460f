/*
 * Pairs a snapshot type, holding a matrix and its scale, with the manager that keeps the live one.
 * The manager owns two snapshots and points pLive_ at the one in force, while the handles given
 * out by the base hold separate clones. Thus a restored state stays valid after its handle is
 * gone.
 */
#pragma once
// The world matrix of the device, with snapshots of it.

#include "render/impl/snapshotmanager.hpp"
#include "render/scale.hpp"

#include "maths/transform3d.hpp"
#include "platform/gfx/types.hpp"

class RenTransformSnapshot : public RenIAbstractHolder
{
public:
    RenTransformSnapshot(RenISnapshotManager* pOwner, platform::gfx::TransformState appliedTo);
    void apply(RenIDevice& device) override;
    bool equals(const RenIAbstractHolder& other) const override;
    RenIAbstractHolder* clone() const override { return new RenTransformSnapshot(*this); }
    void print(std::ostream& out) const override { out << "World transform matrix"; }

    platform::gfx::TransformState appliedTo_;
    RenScale scale_;
    // Already includes scale_, which is stored beside it so that the scaling can be undone.
    platform::gfx::Matrix matrix_ = platform::gfx::Matrix::identity();
};

class RenTransformManager : public RenISnapshotManager
{
public:
    explicit RenTransformManager(RenIDevice* pOwner);

    bool isValid() const override { return pLive_ != nullptr; }
    RenIAbstractHolder* liveSnapshot() override { return pLive_; }
    const char* name() const override { return "World transform"; }
    void makeLive(RenIAbstractHolder& snapshot) override;

    void setWorldTransform(const MexTransform3d& transform);
    void setWorldTransform(const MexTransform3d& transform, const RenScale& scale);
    void setWorldMatrix(const platform::gfx::Matrix& m);
    RenScale currentScale() const { return pLive_ ? pLive_->scale_ : RenScale(); }
    const MexTransform3d& currentTransform();
    void dropLiveSnapshot();
    // The live world matrix (identity when there is none).
    platform::gfx::Matrix liveMatrix() const;

private:
    void setLive(const MexTransform3d& transform, const RenScale& scale);

    RenIDevice* pOwner_;
    // Borrowed from the last caller that set a transform; null after a restore.
    const MexTransform3d* pTransform_ = nullptr;
    // Null or the address of an element of snapshots_, never owned separately.
    RenTransformSnapshot* pLive_ = nullptr;
    // The first holds a state that was set, the second one that was restored.
    RenTransformSnapshot snapshots_[2];
    // What currentTransform() returns when there is neither a restored state nor a caller's
    // transform.
    MexTransform3d identity_;
    bool restored_ = false;
    MexTransform3d scratch_;
};

// A row-vector matrix of a transform: rows x, y, z axes and position.
platform::gfx::Matrix renMatrixOf(const MexTransform3d& transform);
