#pragma once
// W4dEntityTransformTarget: an entity's transforms behind the transform-target interface. The
// entity is not owned and must outlive the target; global transforms need it to have a parent.

#include "world/transformtarget.hpp"

class W4dEntity;

class W4dEntityTransformTarget : public W4dTransformTarget
{
public:
    explicit W4dEntityTransformTarget(W4dEntity* pEntity);
    ~W4dEntityTransformTarget() override;

    void updateGlobalTransform(const MexTransform3d& transform) override;
    void orientation(const MexTransform3d& transform) override;
    void globalTransform(const MexTransform3d& transform) override;
    void globalTransform(MexTransform3d* pTransform) const override;
    void localTransform(const MexTransform3d& transform) override;
    void localTransform(MexTransform3d* pTransform) const override;

    W4dEntity* entity() const { return pEntity_; }

private:
    W4dEntity* pEntity_;
};
