// The talismans' and ingredients' tooltips, shown as the pointer rests on them, on the demo's
// "start" portmanteau, with the spell costs priced by the alignment split (a general data of
// P = 0.5).

#include "game/screens/campaign/tests/portmanteaupieces.hpp"

#include "game/screens/campaign/ingredient.hpp"
#include "game/screens/campaign/ingredientvisual.hpp"

#include "game/screens/core/tooltip.hpp"

#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <gtest/gtest.h>

#include <string>

using pmtest::Pieces;
using screentest::ScreenApp;

namespace
{
// The text of the tooltip shown beside the piece under the pointer at the dialog point, once the
// pointer, coming from no piece, has rested there.
std::string toolTipAt(ScreenApp& app, const Pieces& pieces, float x, float y)
{
    app.moveMouse(620, 20);
    app.frames(2);
    app.moveMouse(pmtest::windowX(x), pmtest::windowY(y));
    app.frames(3);
    GuiCursorTarget* pTarget = pieces.pScaffold->commandGroup().hoveredTarget();
    const W4dEntity* pVisual = nullptr;
    if (const auto* pTalisman = dynamic_cast<const VLGuiTalisman*>(pTarget))
        pVisual = &pTalisman->visual();
    else if (const auto* pIngredient = dynamic_cast<const VLGuiIngredient*>(pTarget))
        pVisual = &pIngredient->visual();
    if (!pVisual)
        return "no piece";
    for (const W4dEntity* pChild = pVisual->pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (const auto* pToolTip = dynamic_cast<const VLGuiToolTip*>(pChild))
            return pToolTip->visible() ? std::string(pToolTip->text().view()) : "a hidden tooltip";
    return "no tooltip";
}
} // namespace

TEST(VLGuiPortmanteauPieces, TooltipsShowTheSpellsAndTheirCosts)
{
    screentest::runScreen([](ScreenApp& app) {
        pmtest::useHalfCostChange();
        auto pPortmanteau = pmtest::startPortmanteau();
        VLLogTalismanBank& chaos = pPortmanteau->talismanBank(0);
        if (chaos.at(0).isEmpty())
            chaos.add(chaos.removeAt(0));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
        // A tooltip shows in the first frame the pointer rests.
        GuiManager::instance().inputEventManager()->setToolTipDelay(0.0);

        // The string library fills the description's own marker too, with the first argument.
        const std::string heal = "Heal (Moonpetal)\nRestores Heal health to a creature.\nCost: ";
        EXPECT_EQ(toolTipAt(app, pieces, 120, 240), heal + "10");
        screentest::picture("heal_tooltip");

        // Priced by the split, all of it on law: heal at 10 x 0.5, firebolt at 15 x 1.5 = 22.5,
        // which rounds to the nearest only above a half.
        pPortmanteau->setAlignmentPricing(true);
        pPortmanteau->setAlignmentSplit(1.0f, 0.0f, 0.0f);
        for (VLGuiTalismanBank* pBank : pieces.pBanks)
            pBank->notifyTalismans();
        EXPECT_EQ(toolTipAt(app, pieces, 120, 240), heal + "5");
        EXPECT_EQ(toolTipAt(app, pieces, 60, 400), "Firebolt (Emberroot)\nHurls a bolt of fire for Firebolt damage.\nCost: 22");
        EXPECT_EQ(toolTipAt(app, pieces, 120, 400), "An empty chaos talisman");
        EXPECT_EQ(toolTipAt(app, pieces, 60, 320), "An empty neutral talisman");

        // Toadstool in the neutral talisman makes nothing there.
        pmtest::dragTo(app, 60, 50, 60, 320);
        EXPECT_EQ(toolTipAt(app, pieces, 60, 320),
                  "no spell (Toadstool)\nThis ingredient makes no spell in a talisman of this alignment.\nCost: -");

        // The shelf's ingredients: the spell at each alignment, "no spell" where there is none.
        EXPECT_EQ(toolTipAt(app, pieces, 104, 50), "Mandrake\nChaos: Gooey Blob\nNeutral: Invisibility\nLaw: Iron Skin");
        screentest::picture("mandrake_tooltip");
        pmtest::dragTo(app, 60, 400, 60, 50);
        EXPECT_EQ(toolTipAt(app, pieces, 60, 50), "Emberroot\nChaos: Firebolt\nNeutral: no spell\nLaw: no spell");
        pieces.tearDown(app);
    });
}
