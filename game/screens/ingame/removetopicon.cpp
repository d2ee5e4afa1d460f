/*
 * Keeps a heads-up button, its picture and its tooltip in step with one scenario setting. The mode
 * is read from the scenario once, at construction; after that a click changes it, writes it back
 * and redraws from the button's own copy. A change made to the setting elsewhere is not picked up.
 */
#include "game/screens/ingame/removetopicon.hpp"

#include "game/screens/core/dialogdata.hpp"

#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "world/entity.hpp"
#include "world/uvplans.hpp"

#include <ostream>

namespace
{
constexpr std::int32_t R_KEY = 19;
constexpr std::uint32_t HUT_ANIMATION_ID = 1;
// A year: the region holds for the whole battle.
constexpr double HUT_DURATION = 31536000.0;
} // namespace

VLGuiIRemoveTopIcon::VLGuiIRemoveTopIcon(GuiW4dBoundedIdMapper& idMapper, const VLGuiDialogData& dialog,
                                         VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup)
    : VLGuiOverlayButton(idMapper, dialog.itemData("Remove_Top_Icon"), dialog.itemData("Remove_Top_Icon_Tooltip"),
                         scaffold, commandGroup, R_KEY, true)
{
    // Must precede updateAppearance, which chooses the region from the mode.
    mode_ = VLLogScenario::instance().immobileActorsMode();
    updateAppearance();
}

VLGuiIRemoveTopIcon::~VLGuiIRemoveTopIcon() = default;

void VLGuiIRemoveTopIcon::clicked()
{
    // Whatever is not 0 turns to 0, so after a click the mode is 0 or 1.
    mode_ = mode_ == 0 ? 1 : 0;
    VLLogScenario::instance().setImmobileActorsMode(mode_);
    updateAppearance();
    refreshToolTip();
}

void VLGuiIRemoveTopIcon::updateAppearance()
{
    // A model without the link keeps its look, while the mode still switches.
    W4dEntity* pHut = nullptr;
    if (!entity().isComposite() || !entity().findLink("hut", &pHut))
        return;
    // The previous region was added under this id for a year, so it has to be taken off before the
    // new one goes on.
    pHut->clearAnimation(HUT_ANIMATION_ID);
    addTextureWelderUVPlanByName(pHut, "spells_ba.tga", "spell_huton_ba", mode_ == 0 ? "spell_huton_ba" : "spell_hutoff_ba",
                                 0.0, 1, HUT_ANIMATION_ID, HUT_DURATION, 0);
}

string VLGuiIRemoveTopIcon::toolTipText() const
{
    return GuiResourceString(static_cast<std::uint32_t>(1002 + mode_)).text();
}

std::ostream& operator<<(std::ostream& out, const VLGuiIRemoveTopIcon& icon)
{
    baseWriteDebugStart(out, "VLGuiIRemoveTopIcon", &icon);
    out << "mode " << icon.mode_ << '\n';
    baseWriteDebugEnd(out, "VLGuiIRemoveTopIcon", &icon);
    return out;
}
