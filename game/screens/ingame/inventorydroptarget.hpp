#pragma once
// VLGuiInventoryDropTarget: what a dragged inventory object may be dropped on (a shelf, the bin, a
// character's portrait). At the drop the object asks the coordinator's current target whether it
// accepts it and, on a yes, has it take the object; otherwise the object goes home.

class VLGuiInventoryDragSource;

class VLGuiInventoryDropTarget
{
public:
    virtual ~VLGuiInventoryDropTarget() = default;

    virtual bool canAccept(const VLGuiInventoryDragSource& source) const = 0;
    virtual void drop(VLGuiInventoryDragSource* pSource) = 0;
};
