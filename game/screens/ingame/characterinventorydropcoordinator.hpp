#pragma once
// VLGuiCharacterInventoryDropCoordinator: the drop target under the pointer on the inventory
// screen, the depth at which dragged objects travel (the item "Drag_Operations"'s) and the drop
// tag, the client data of every entity that stands for a drop target: while an object is
// dragged the screen's command group picks only entities that carry it.

#include <cstdint>
#include <iosfwd>

class VLGuiDialogItemData;
class VLGuiInventoryDropTarget;

class VLGuiCharacterInventoryDropCoordinator
{
public:
    VLGuiCharacterInventoryDropCoordinator(const VLGuiDialogItemData& dragOperations, std::uint32_t dropTag);
    VLGuiCharacterInventoryDropCoordinator(const VLGuiCharacterInventoryDropCoordinator&) = delete;
    VLGuiCharacterInventoryDropCoordinator& operator=(const VLGuiCharacterInventoryDropCoordinator&) = delete;

    void setCurrentTarget(VLGuiInventoryDropTarget* pTarget) { pCurrent_ = pTarget; }
    // Only when it is the current target.
    void clearCurrentTarget(const VLGuiInventoryDropTarget* pTarget);
    bool hasCurrentTarget() const { return pCurrent_ != nullptr; }
    VLGuiInventoryDropTarget* currentTarget() const { return pCurrent_; }
    float dragDepth() const { return dragDepth_; }
    std::uint32_t dropTag() const { return dropTag_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCharacterInventoryDropCoordinator& coordinator);

private:
    VLGuiInventoryDropTarget* pCurrent_ = nullptr;
    float dragDepth_;
    std::uint32_t dropTag_;
};
