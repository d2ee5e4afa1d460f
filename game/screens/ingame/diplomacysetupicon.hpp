#pragma once
// VLGuiDiplomacySetupIcon: the heads-up button of a multiplayer battle that asks for the
// diplomacy set-up screen, clicked or by the release of D (scan code 32): it raises the battle's
// diplomacy request, which the multiplayer battle context serves. Its model comes from the item
// "Diplomacy_Setup_Icon"; its tooltip stands where "Remove_Top_Icon_Tooltip" puts one and reads
// string 10301.

#include "game/screens/ingame/overlaybutton.hpp"

#include <iosfwd>

class VLGuiDialogData;
class VLGuiIngame;

class VLGuiDiplomacySetupIcon : public VLGuiOverlayButton
{
public:
    VLGuiDiplomacySetupIcon(VLGuiIngameCommandGroup& commandGroup, GuiW4dBoundedIdMapper& idMapper,
                            const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold, VLGuiIngame& battle);
    ~VLGuiDiplomacySetupIcon() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupIcon& icon);

protected:
    void clicked() override;
    string toolTipText() const override;

private:
    VLGuiIngame* pBattle_;
};
