/*
 * Passes the press of a heads-up button on to the battle as a request, leaving placement, key
 * handling and the tooltip's display to the overlay button base.
 */
#include "game/screens/ingame/diplomacysetupicon.hpp"

#include "game/screens/ingame/ingame.hpp"

#include "game/screens/core/dialogdata.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"

#include <ostream>

namespace
{
constexpr std::int32_t D_KEY = 32;
} // namespace

// The base takes both dialog items and the key; the battle pointer is only borrowed, so the battle
// must outlive the icon.
VLGuiDiplomacySetupIcon::VLGuiDiplomacySetupIcon(VLGuiIngameCommandGroup& commandGroup, GuiW4dBoundedIdMapper& idMapper,
                                                 const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                                 VLGuiIngame& battle)
    : VLGuiOverlayButton(idMapper, dialog.itemData("Diplomacy_Setup_Icon"), dialog.itemData("Remove_Top_Icon_Tooltip"),
                         scaffold, commandGroup, D_KEY, false),
      pBattle_(&battle)
{
}

VLGuiDiplomacySetupIcon::~VLGuiDiplomacySetupIcon() = default;

void VLGuiDiplomacySetupIcon::clicked()
{
    pBattle_->requestDiplomacy(true);
}

string VLGuiDiplomacySetupIcon::toolTipText() const
{
    return GuiResourceString(10301).text();
}

std::ostream& operator<<(std::ostream& out, const VLGuiDiplomacySetupIcon& icon)
{
    // Start and end take the same name and address, with no fields between.
    baseWriteDebugStart(out, "VLGuiDiplomacySetupIcon", &icon);
    baseWriteDebugEnd(out, "VLGuiDiplomacySetupIcon", &icon);
    return out;
}
