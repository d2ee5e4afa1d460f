#pragma once
// VLGuiCreatureCountIcon: how many creatures the player's wizard controls against its limit, as
// " count/limit " on a text board of the item "Creature_Count_Icon", with a tooltip (string 1004)
// of the item "Creature_Count_Icon_Tooltip" that tells the two numbers last written. The numbers
// are read every frame; the board gets a new text only when one of them changed. Once the wizard
// has gone both read 0. Picked through an id of the heads-up id mapper stored as the board's
// client data; it takes no keys and no clicks. With "in game options"/"creature count icon axis
// markers" non-zero at the first icon of the run, every icon carries an axis marker.

#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/updateresponder.hpp"
#include "world/entity.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>

class VLGuiIngameCommandGroup;
class GuiW4dBoundedIdMapper;
class VLGuiBlackBoard;
class VLGuiDialogData;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class VLLogWizard;

class VLGuiCreatureCountIcon : public W4dEntity,
                               public GuiCursorTarget,
                               public GuiUpdateResponder,
                               public VLGuiToolTipOwner,
                               public W4dObserver
{
public:
    VLGuiCreatureCountIcon(VLLogWizard& wizard, GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog,
                           const VLGuiScaffoldRootBase& root, VLGuiIngameCommandGroup& commandGroup);
    ~VLGuiCreatureCountIcon() override;

    string name() const override { return "creature_count_icon"; }
    void update() override;
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    const VLGuiBlackBoard& board() const { return *pBoard_; }
    std::int32_t shownCount() const { return shownCount_; }
    std::int32_t shownLimit() const { return shownLimit_; }
    // The times the board was given a text.
    std::uint32_t textChanges() const { return textChanges_; }
    // The tooltip's text for the numbers shown.
    string toolTipText() const;

    void debugPrint(std::ostream& out) const override;

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }

private:
    void updateText();

    VLGuiBlackBoard* pBoard_ = nullptr;
    VLGuiToolTip* pToolTip_ = nullptr;
    VLLogWizard* pWizard_;
    GuiW4dBoundedIdMapper* pIdMapper_;
    const VLGuiScaffoldRootBase* pRoot_;
    const VLGuiDialogData* pDialog_;
    std::uint32_t pickId_ = 0;
    std::int32_t shownCount_ = -1;
    std::int32_t shownLimit_ = -1;
    std::uint32_t textChanges_ = 0;
};
