#pragma once
// VLGuiPauseIcon: the text that stands over the battle while it is paused, string 1005 on a
// black board of the item "Pause_Icon" (its model, font, position and depth). The overlay hides
// it at once and shows it while the game is paused. With "in game options" / "pause icon axis
// markers" not 0 (read once a run) it carries an axis marker at its origin.

#include "world/entity.hpp"

class VLGuiBlackBoard;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;

class VLGuiPauseIcon : public W4dEntity
{
public:
    VLGuiPauseIcon(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item);
    // The board and the marker go with it.
    ~VLGuiPauseIcon() override;

    const VLGuiBlackBoard& board() const { return *pBoard_; }

    void debugPrint(std::ostream& out) const override;

private:
    VLGuiBlackBoard* pBoard_;
};
