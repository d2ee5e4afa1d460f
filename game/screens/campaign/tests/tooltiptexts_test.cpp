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

namespace
{
// The text of the tooltip shown now beside the talisman, or why there is none.
std::string shownToolTipOf(const VLGuiTalisman& talisman)
{
    for (const W4dEntity* pChild = talisman.visual().pFirstChild(); pChild; pChild = pChild->pNextSibling())
        if (const auto* pToolTip = dynamic_cast<const VLGuiToolTip*>(pChild))
            return pToolTip->visible() ? std::string(pToolTip->text().view()) : "a hidden tooltip";
    return "no tooltip";
}
} // namespace

// A talisman's tooltip that is up while its talisman changes says what the talisman is now: an
// ingredient carried over an empty talisman and dropped there, the talisman's bank turned.
TEST(VLGuiPortmanteauPieces, ATooltipThatIsUpTakesTheTalismansNewText)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        VLLogTalismanBank& chaos = pPortmanteau->talismanBank(0);
        if (chaos.at(0).isEmpty())
            chaos.add(chaos.removeAt(0));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
        GuiManager::instance().inputEventManager()->setToolTipDelay(0.0);
        const VLGuiTalisman& empty = pieces.talisman(0, 1);
        ASSERT_TRUE(empty.isEmpty());

        // The mandrake carried from the shelf over the empty chaos talisman, resting there.
        pmtest::pressAt(app, 104, 50);
        app.moveMouse(pmtest::windowX(120), pmtest::windowY(400));
        app.frames(3);
        EXPECT_EQ(shownToolTipOf(empty), "An empty chaos talisman");
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(3);
        ASSERT_FALSE(empty.isEmpty()) << "dropped into the talisman";
        EXPECT_EQ(shownToolTipOf(empty), std::string(empty.toolTipText().view()));
        EXPECT_EQ(shownToolTipOf(empty).rfind("Gooey Blob (Mandrake)\n", 0), 0u) << shownToolTipOf(empty);
        screentest::picture("tooltip_after_the_drop");

        // The centre bank turned while its empty talisman's tooltip is up.
        const VLGuiTalisman& neutral = pieces.talisman(1, 0);
        app.moveMouse(pmtest::windowX(60), pmtest::windowY(320));
        app.frames(3);
        ASSERT_EQ(shownToolTipOf(neutral), "An empty neutral talisman");
        pieces.pBanks[1]->toggleAlignment();
        app.frames(2);
        EXPECT_NE(shownToolTipOf(neutral), "An empty neutral talisman");
        EXPECT_EQ(shownToolTipOf(neutral), std::string(neutral.toolTipText().view()));
        pieces.tearDown(app);
    });
}
