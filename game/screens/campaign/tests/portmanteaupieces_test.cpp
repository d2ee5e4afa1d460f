// The portmanteau's pieces on the demo's dialog, driven as a player drives them: the pointer and
// the left button ("Portmanteau" command 1 on the press, 2 on the release) through the window's
// pump. The pictures of each test are in its folder.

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
struct Rgb
{
    int r, g, b;
};

// The flat colours of tools/make-portmanteau-art.py.
constexpr Rgb GOLD_COLOUR{255, 204, 0};
constexpr Rgb TOADSTOOL_COLOUR{198, 32, 66};
constexpr Rgb MANDRAKE_COLOUR{132, 97, 33};
constexpr Rgb HEAL_COLOUR{17, 85, 255};
constexpr Rgb IRON_SKIN_COLOUR{34, 102, 255};
constexpr Rgb FIREBOLT_COLOUR{255, 0, 34};
constexpr Rgb CHAOS_DEFAULT_COLOUR{255, 204, 204};
constexpr Rgb NEUTRAL_DEFAULT_COLOUR{204, 255, 204};

::testing::AssertionResult shows(const rentest::Frame& frame, float x, float y, Rgb colour)
{
    const std::uint32_t pixel =
        frame.at(std::uint32_t(pmtest::windowX(x)), std::uint32_t(pmtest::windowY(y)));
    if (rentest::near(pixel, colour.r, colour.g, colour.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the dialog point (" << x << ", " << y << ") shows " << std::hex << pixel
                                         << std::dec << ", not " << colour.r << " " << colour.g << " " << colour.b;
}
} // namespace

TEST(VLGuiPortmanteauPieces, StandWhereTheDialogPutsThemShowingTheirSpells)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        VLLogIngredientShelf& shelf = pPortmanteau->ingredientShelf();
        // Slots 0 and 7: row 0's first place and row 1's second.
        shelf.setSlot(7, shelf.takeSlot(1));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
        app.moveMouse(620, 20);
        app.frames(3);
        const rentest::Frame frame = screentest::picture("start_portmanteau");

        EXPECT_TRUE(shows(frame, 60, 50, TOADSTOOL_COLOUR)) << "slot 0";
        EXPECT_TRUE(shows(frame, 104, 100, MANDRAKE_COLOUR)) << "slot 7";

        // The right (law) bank: toadstool's summon_goblin and moonpetal's heal, 60 apart.
        EXPECT_EQ(pmtest::bankContents(pieces.pBanks[2]->logicBank()), "toadstool moonpetal");
        const VLGuiTalisman& moonpetal = pieces.talisman(2, 1);
        const MexPoint2d at = pieces.dialogPointOf(moonpetal.visual());
        EXPECT_NEAR(at.x(), 120.0f, 0.01f);
        EXPECT_NEAR(at.y(), 240.0f, 0.01f);
        EXPECT_TRUE(shows(frame, 120, 240, HEAL_COLOUR));
        // Heal costs 10 of 120: 0.083 x 24 = 2, segments 0 to 2 in gold.
        for (std::size_t i = 0; i < VLGuiTalismanVisual::N_SEGMENTS; ++i)
            EXPECT_EQ(moonpetal.visual().isSegmentVisible(i), i <= 2) << i;
        EXPECT_TRUE(shows(frame, 120 + 25 * std::sin(0.126f), 240 + 25 * std::cos(0.126f), GOLD_COLOUR)) << "segment 0";

        // The left (chaos) bank: emberroot's firebolt, and an empty talisman in its alignment's picture.
        const std::string left = pmtest::bankContents(pieces.pBanks[0]->logicBank());
        EXPECT_TRUE(left == "emberroot -" || left == "- emberroot") << left;
        const std::size_t ember = left == "emberroot -" ? 0 : 1;
        EXPECT_TRUE(shows(frame, 60 + 60.0f * ember, 400, FIREBOLT_COLOUR));
        EXPECT_TRUE(shows(frame, 60 + 60.0f * (1 - ember), 400, CHAOS_DEFAULT_COLOUR));
        EXPECT_TRUE(shows(frame, 60, 320, NEUTRAL_DEFAULT_COLOUR)) << "the centre bank's empty talisman";
        pieces.tearDown(app);
    });
}
