#pragma once
// VLGuiIRemoveTopIcon: the heads-up button that takes the tops off the battle's buildings and
// puts them back, clicked or by the release of R (scan code 19). Its mode starts as the
// scenario's immobile-actors mode; each click turns it (0 tops shown, 1 removed), sets the
// scenario's mode and shows the model's link "hut" with the welded region "spell_huton_ba" or
// "spell_hutoff_ba" of "spells_ba.tga". The tooltip ("Remove_Top_Icon_Tooltip") reads string
// 1002 while the tops show and 1003 while they are off, and changes at once when open. The item
// "Remove_Top_Icon" gives the model and its placement.

#include "game/screens/ingame/overlaybutton.hpp"

#include <cstdint>
#include <iosfwd>

class VLGuiDialogData;

class VLGuiIRemoveTopIcon : public VLGuiOverlayButton
{
public:
    VLGuiIRemoveTopIcon(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                        VLGuiIngameCommandGroup& commandGroup);
    ~VLGuiIRemoveTopIcon() override;

    string name() const override { return "remove_top_icon"; }

    std::int32_t mode() const { return mode_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIRemoveTopIcon& icon);

protected:
    void clicked() override;
    string toolTipText() const override;

private:
    void updateAppearance();

    std::int32_t mode_ = 0;
};
