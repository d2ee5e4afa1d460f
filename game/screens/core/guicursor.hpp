#pragma once
// VLGuiCursor: the model a dialog scaffold shows as its pointer, a copy of a model prototype.
// Line tests never hit it, so the pointer never picks itself.

#include "world/entity.hpp"

class VLGuiCursor : public W4dEntity
{
public:
    // Under the parent with the identity transform.
    VLGuiCursor(const W4dEntity& prototype, W4dEntity* pParent);
    ~VLGuiCursor() override;

    bool intersectsLine(const MexLine3d& line, float* pDistance, Accuracy accuracy) const override;
    void debugPrint(std::ostream& out) const override;
};
