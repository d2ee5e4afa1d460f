#pragma once
// VLGuiOffsetScaffoldRoot: a root inside another, at an offset placement and depth of the outer
// root that can change. An item placed in it at placement p and depth d shows where the outer root
// shows one at offset o p and depth offset depth + d; moving the offset moves all of them at once,
// which is how clipped views scroll. Its entity hangs under the outer root's entity and holds the
// outer root's item frame, so its own transforms carry no half turn.

#include "game/screens/core/scaffoldrootbase.hpp"

#include <iosfwd>
#include <memory>

class VLGuiOffsetScaffoldRootImpl;

class VLGuiOffsetScaffoldRoot : public VLGuiScaffoldRootBase
{
public:
    // A new entity of its own under the outer root's entity.
    VLGuiOffsetScaffoldRoot(const VLGuiScaffoldRootBase& parent, const MexTransform2d& offset, float offsetDepth);
    // Takes over the entity, moving it under the outer root's entity.
    VLGuiOffsetScaffoldRoot(const VLGuiScaffoldRootBase& parent, const MexTransform2d& offset, float offsetDepth,
                            W4dEntity* pEntity);
    // Deletes the entity and everything placed in it.
    ~VLGuiOffsetScaffoldRoot() override;

    W4dEntity* rootEntity() const override;
    W4dScene* scene() const override;
    MexTransform3d itemTransform(const MexTransform2d& position, float depth) const override;
    RenScale itemScale(const MexVec3& scale) const override;
    MexPoint2d scaffoldPoint(const MexPoint3d& point) const override;
    float depthOf(const MexPoint3d& point) const override;
    float normalisedDepth(float depth) const override;
    MexTransform2d reflectedTransform(const MexTransform2d& transform) const override;
    MexPoint2d screenToScaffold(const MexPoint2d& screen) const override;

    // Each places the entity again.
    void setOffset(const MexTransform2d& offset);
    const MexTransform2d& offset() const;
    void setOffsetDepth(float depth);
    float offsetDepth() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiOffsetScaffoldRoot& root);

private:
    std::unique_ptr<VLGuiOffsetScaffoldRootImpl> pImpl_;
};
