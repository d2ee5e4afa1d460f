// The spell previewer under the pointer: the ingredient hovered, or the one carried, with its
// three spells; nothing over an empty talisman.

#include "game/screens/campaign/tests/portmanteaupieces.hpp"

#include "game/screens/campaign/ingredientvisual.hpp"

#include "game/data/spelldata.hpp"

#include "libdev/render/tests/readback.hpp"

#include <gtest/gtest.h>

#include <string>

using pmtest::Pieces;
using screentest::ScreenApp;

namespace
{
// The spell each preview shows, "-" for none, in the order chaos, neutral, law.
std::string previewedSpells(const VLGuiPMSpellPreviewer& previewer)
{
    std::string text;
    for (int alignment : {CHAOS, NEUTRAL, LAW})
    {
        const VLPhysSpellData* pSpell = previewer.spellPreview(alignment).spell();
        text += (text.empty() ? "" : " ") + (pSpell ? std::string(pSpell->name().view()) : std::string("-"));
    }
    return text;
}

std::string onShow(const VLGuiPMSpellPreviewer& previewer)
{
    const VLLogIngredient* pIngredient = previewer.ingredientOnShow();
    return pIngredient ? std::string(pIngredient->name().view()) : std::string("nothing");
}

bool anySegmentVisible(const VLGuiTalismanVisual& visual)
{
    for (std::size_t i = 0; i < VLGuiTalismanVisual::N_SEGMENTS; ++i)
        if (visual.isSegmentVisible(i))
            return true;
    return false;
}
} // namespace

TEST(VLGuiPMSpellPreviewer, ShowsTheHoveredOrCarriedIngredientsSpells)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        VLLogTalismanBank& chaos = pPortmanteau->talismanBank(0);
        if (chaos.at(0).isEmpty())
            chaos.add(chaos.removeAt(0));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
        const VLGuiPMSpellPreviewer& previewer = *pieces.pPreviewer;

        // Moonpetal's talisman: heal at law, bloodlust at chaos, pestilence at neutral.
        app.moveMouse(pmtest::windowX(120), pmtest::windowY(240));
        app.frames(3);
        EXPECT_EQ(onShow(previewer), "moonpetal");
        EXPECT_EQ(previewedSpells(previewer), "bloodlust pestilence heal");
        const rentest::Frame frame = screentest::picture("moonpetal_previewed");
        const struct
        {
            float y;
            int r, g, b;
        } pictures[] = {{400, 231, 227, 255}, {310, 255, 51, 85}, {220, 68, 255, 119}, {130, 17, 85, 255}};
        for (const auto& picture : pictures)
            EXPECT_TRUE(rentest::near(frame.at(540, std::uint32_t(pmtest::windowY(picture.y))), picture.r, picture.g,
                                      picture.b))
                << std::hex << frame.at(540, std::uint32_t(pmtest::windowY(picture.y))) << std::dec << " at "
                << picture.y;

        // Straight onto the toadstool talisman beside it: the piece left releases only its own source.
        app.moveMouse(pmtest::windowX(60), pmtest::windowY(240));
        app.frames(3);
        EXPECT_EQ(onShow(previewer), "toadstool");

        // Emberroot makes firebolt at chaos only: the law and neutral rings show nothing.
        app.moveMouse(pmtest::windowX(60), pmtest::windowY(400));
        app.frames(3);
        EXPECT_EQ(onShow(previewer), "emberroot");
        EXPECT_EQ(previewedSpells(previewer), "firebolt - -");
        EXPECT_TRUE(anySegmentVisible(previewer.spellPreview(CHAOS)));
        EXPECT_FALSE(anySegmentVisible(previewer.spellPreview(NEUTRAL)));
        EXPECT_FALSE(anySegmentVisible(previewer.spellPreview(LAW)));

        // An empty talisman hides all four; so does the pointer over no piece.
        for (const auto& [x, y] : {std::pair{120.0f, 400.0f}, std::pair{450.0f, 460.0f}})
        {
            app.moveMouse(pmtest::windowX(x), pmtest::windowY(y));
            app.frames(3);
            EXPECT_EQ(onShow(previewer), "nothing") << x << " " << y;
            EXPECT_FALSE(previewer.ingredientPreview().visible()) << x << " " << y;
            for (int alignment : {CHAOS, NEUTRAL, LAW})
                EXPECT_FALSE(previewer.spellPreview(alignment).visible()) << alignment;
        }

        // Toadstool carried from the shelf over moonpetal's talisman stays on show.
        pmtest::pressAt(app, 60, 50);
        EXPECT_EQ(onShow(previewer), "toadstool");
        app.moveMouse(pmtest::windowX(120), pmtest::windowY(240));
        app.frames(3);
        EXPECT_EQ(onShow(previewer), "toadstool");
        EXPECT_EQ(previewedSpells(previewer), "raise_dead - summon_goblin");
        screentest::picture("toadstool_carried_over_moonpetal");
        // Put down there, the talisman holds it and shows it under the pointer.
        pmtest::releaseAt(app, 120, 240);
        EXPECT_EQ(pmtest::talismanName(pPortmanteau->talismanBank(2).at(1)), "toadstool");
        EXPECT_EQ(onShow(previewer), "toadstool");
        pieces.tearDown(app);
    });
}
