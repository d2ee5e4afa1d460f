#pragma once
// VLGuiPortmanteauDropCoordinator: the drop target that the pointer is over on the portmanteau
// screen, and the depth at which carried pieces are drawn (the depth of the item
// "Drag_Operations"). Every target sets itself when the pointer enters it and clears itself when
// the pointer leaves it; the coordinator decides nothing and hears of no carry.

#include <iosfwd>

class VLGuiDialogItemData;
class VLGuiPortmanteauDropTarget;

class VLGuiPortmanteauDropCoordinator
{
public:
    explicit VLGuiPortmanteauDropCoordinator(const VLGuiDialogItemData& dragOperations);
    ~VLGuiPortmanteauDropCoordinator();
    VLGuiPortmanteauDropCoordinator(const VLGuiPortmanteauDropCoordinator&) = delete;
    VLGuiPortmanteauDropCoordinator& operator=(const VLGuiPortmanteauDropCoordinator&) = delete;

    void setTarget(VLGuiPortmanteauDropTarget* pTarget);
    // Only when it is the current target.
    void clearTarget(const VLGuiPortmanteauDropTarget* pTarget);
    bool hasTarget() const { return pTarget_ != nullptr; }
    VLGuiPortmanteauDropTarget* target() const { return pTarget_; }

    float depth() const { return depth_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiPortmanteauDropCoordinator& coordinator);

private:
    VLGuiPortmanteauDropTarget* pTarget_ = nullptr;
    float depth_;
};
