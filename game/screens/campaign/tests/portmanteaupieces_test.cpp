// The portmanteau's pieces on the demo's dialog, driven as a player drives them: the pointer and
// the left button ("Portmanteau" command 1 on the press, 2 on the release) through the window's
// pump. The pictures of each test are in its folder.

#include "game/screens/campaign/tests/portmanteaupieces.hpp"

#include "game/screens/campaign/ingredientvisual.hpp"

#include "game/data/spelldata.hpp"

#include "libdev/render/tests/readback.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
constexpr Rgb MOONPETAL_COLOUR{231, 227, 255};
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

        // The law bank turned: its ingredients make their chaos spells, then their neutral ones
        // (toadstool none), then their law ones again.
        const char* const turns[3][2] = {{"raise_dead", "bloodlust"}, {"-", "pestilence"}, {"summon_goblin", "heal"}};
        for (const auto& turn : turns)
        {
            pieces.pBanks[2]->toggleAlignment();
            for (std::size_t i = 0; i < 2; ++i)
            {
                const VLPhysSpellData* pSpell = pieces.talisman(2, i).visual().spell();
                EXPECT_EQ(pSpell ? std::string(pSpell->name().view()) : std::string("-"), turn[i]) << i;
            }
        }
        EXPECT_EQ(pPortmanteau->talismanBank(2).alignment(), LAW);
        pieces.tearDown(app);
    });
}

TEST(VLGuiPortmanteauPieces, ShelfIngredientsGoWhereTheyAreDroppedOrBack)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        const VLLogIngredientShelf& shelf = pPortmanteau->ingredientShelf();
        const VLLogTalismanBank& law = pPortmanteau->talismanBank(2);
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);

        // Mandrake from slot 1 onto the moonpetal talisman: it makes iron skin there, and moonpetal
        // takes slot 1 though slot 13 lies nearer the pointer.
        pmtest::dragTo(app, 104, 50, 120, 240);
        EXPECT_EQ(pmtest::bankContents(law), "toadstool mandrake");
        EXPECT_EQ(pmtest::slotName(shelf, 1), "moonpetal");
        EXPECT_EQ(pmtest::slotName(shelf, 13), "-");
        app.moveMouse(620, 20);
        app.frames(2);
        const rentest::Frame swapped = screentest::picture("mandrake_in_the_law_talisman");
        EXPECT_TRUE(shows(swapped, 120, 240, IRON_SKIN_COLOUR));

        // Over another shelf ingredient: into the free slot nearest the pointer, not the occupied one.
        pmtest::dragTo(app, 104, 50, 60, 62);
        EXPECT_EQ(pmtest::slotName(shelf, 0), "toadstool");
        EXPECT_EQ(pmtest::slotName(shelf, 6), "moonpetal");

        // Midway between slots 2 and 3: the lower.
        pmtest::pressAt(app, 60, 100);
        app.moveMouse(pmtest::windowX(170), pmtest::windowY(50));
        app.frames(2);
        const MexPoint2d pointer = pieces.pScaffold->cursorPosition();
        EXPECT_EQ(pointer.x(), 170.0f) << "the pointer stands midway; both slots are on its row";
        pmtest::releaseAt(app, 170, 50);
        EXPECT_EQ(pmtest::slotName(shelf, 2), "moonpetal");
        EXPECT_EQ(pmtest::slotName(shelf, 6), "-");

        // Over a bank's placeholder, or over nothing: back to the slot it left.
        for (const auto& [x, y] : {std::pair{350.0f, 320.0f}, std::pair{450.0f, 460.0f}})
        {
            pmtest::dragTo(app, 148, 50, x, y);
            EXPECT_EQ(pmtest::slotName(shelf, 2), "moonpetal") << x << " " << y;
        }
        app.moveMouse(620, 20);
        app.frames(2);
        const rentest::Frame back = screentest::picture("moonpetal_back_in_slot_2");
        EXPECT_TRUE(shows(back, 148, 50, MOONPETAL_COLOUR));
        pieces.tearDown(app);
    });
}

TEST(VLGuiPortmanteauPieces, WholeTalismansMoveToBanksThatHaveRoom)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        // The law bank of three; the chaos bank filled to six.
        VLLogTalismanBank& chaos = pPortmanteau->talismanBank(0);
        VLLogTalismanBank& neutral = pPortmanteau->talismanBank(1);
        VLLogTalismanBank& law = pPortmanteau->talismanBank(2);
        law.add(new VLLogTalisman(LAW));
        while (!chaos.isFull())
            chaos.add(new VLLogTalisman(CHAOS));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);

        // The first of three, taken by its rim, onto the neutral bank's placeholder: the others
        // move up to places 0 and 1; it is the neutral bank's second and makes no spell there.
        VLGuiTalisman& toadstool = pieces.talisman(2, 0);
        pmtest::pressAt(app, 60 + 18, 240);
        EXPECT_EQ(toadstool.carryMode(), VLGuiTalisman::CARRIED_WHOLE);
        pmtest::releaseAt(app, 300, 320);
        EXPECT_EQ(pmtest::bankContents(law), "moonpetal -");
        EXPECT_EQ(pmtest::bankContents(neutral), "- toadstool");
        EXPECT_EQ(neutral.at(1).alignment(), NEUTRAL);
        EXPECT_EQ(&toadstool.bank(), pieces.pBanks[1]);
        EXPECT_EQ(toadstool.visual().spell(), nullptr);
        for (std::size_t i = 0; i < 2; ++i)
        {
            const MexPoint2d at = pieces.dialogPointOf(pieces.talisman(2, i).visual());
            EXPECT_NEAR(at.x(), 60.0f + 60.0f * float(i), 0.01f) << i;
            EXPECT_NEAR(at.y(), 240.0f, 0.01f) << i;
        }
        const MexPoint2d moved = pieces.dialogPointOf(toadstool.visual());
        EXPECT_NEAR(moved.x(), 120.0f, 0.01f);
        EXPECT_NEAR(moved.y(), 320.0f, 0.01f);

        // Onto the full chaos bank, on its placeholder or on one of its talismans: back.
        for (float x : {380.0f, 240.0f + 18.0f})
        {
            pmtest::dragTo(app, 60 + 18, 240, x, 400);
            EXPECT_EQ(pmtest::bankContents(law), "moonpetal -") << x;
            EXPECT_EQ(chaos.size(), 6u) << x;
            const MexPoint2d at = pieces.dialogPointOf(pieces.talisman(2, 0).visual());
            EXPECT_NEAR(at.x(), 60.0f, 0.01f) << x;
            EXPECT_NEAR(at.y(), 240.0f, 0.01f) << x;
        }
        // Onto the shelf: back.
        pmtest::dragTo(app, 60 + 18, 240, 250, 100);
        EXPECT_EQ(pmtest::bankContents(law), "moonpetal -");

        // The centre of an empty talisman carries nothing.
        pmtest::pressAt(app, 120, 240);
        EXPECT_EQ(pieces.talisman(2, 1).carryMode(), VLGuiTalisman::NOT_CARRIED);
        pmtest::releaseAt(app, 120, 240);
        app.moveMouse(620, 20);
        app.frames(2);
        screentest::picture("toadstool_moved_to_neutral");
        pieces.tearDown(app);

        // Where talismans may not move, the rim carries nothing either.
        Pieces fixed(*pPortmanteau, pmtest::LAW_WIZARD_MANA, false);
        pmtest::pressAt(app, 60 + 18, 240);
        EXPECT_EQ(fixed.talisman(2, 0).carryMode(), VLGuiTalisman::NOT_CARRIED);
        pmtest::releaseAt(app, 300, 320);
        EXPECT_EQ(pmtest::bankContents(law), "moonpetal -");
        fixed.tearDown(app);
    });
}

TEST(VLGuiPortmanteauPieces, IngredientsCarriedOutOfTalismansSwapOrGoToTheShelf)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        const VLLogIngredientShelf& shelf = pPortmanteau->ingredientShelf();
        VLLogTalismanBank& chaos = pPortmanteau->talismanBank(0);
        const VLLogTalismanBank& law = pPortmanteau->talismanBank(2);
        // emberroot first, the empty talisman second.
        if (chaos.at(0).isEmpty())
            chaos.add(chaos.removeAt(0));
        Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);

        // Carried out of moonpetal's talisman, it looks empty meanwhile; over nothing it goes back.
        VLGuiTalisman& moonpetal = pieces.talisman(2, 1);
        pmtest::pressAt(app, 120, 240);
        EXPECT_EQ(moonpetal.carryMode(), VLGuiTalisman::CARRYING_INGREDIENT);
        EXPECT_EQ(moonpetal.visual().spell(), nullptr);
        EXPECT_EQ(pmtest::talismanName(law.at(1)), "moonpetal") << "the portmanteau changes at the put-down";
        pmtest::releaseAt(app, 450, 460);
        EXPECT_EQ(pmtest::bankContents(law), "toadstool moonpetal");
        ASSERT_NE(moonpetal.visual().spell(), nullptr);
        EXPECT_EQ(moonpetal.visual().spell()->name(), "heal");
        // Put down on its own talisman: it stays.
        pmtest::dragTo(app, 120, 240, 124, 244);
        EXPECT_EQ(pmtest::bankContents(law), "toadstool moonpetal");

        // Onto the empty chaos talisman, where it makes bloodlust; then the two chaos talismans swap.
        pmtest::dragTo(app, 120, 240, 120, 400);
        EXPECT_EQ(pmtest::bankContents(law), "toadstool -");
        EXPECT_EQ(pmtest::bankContents(chaos), "emberroot moonpetal");
        EXPECT_EQ(pieces.talisman(0, 1).visual().spell()->name(), "bloodlust");
        pmtest::dragTo(app, 60, 400, 120, 400);
        EXPECT_EQ(pmtest::bankContents(chaos), "moonpetal emberroot");

        // Onto a bank's placeholder: it stays in its talisman. Onto the shelf: into the free slot
        // nearest the pointer, and the talisman is empty.
        pmtest::dragTo(app, 120, 400, 380, 400);
        EXPECT_EQ(pmtest::bankContents(chaos), "moonpetal emberroot");
        pmtest::dragTo(app, 120, 400, 236, 150);
        EXPECT_EQ(pmtest::bankContents(chaos), "moonpetal -");
        EXPECT_EQ(pmtest::slotName(shelf, 16), "emberroot");
        // From the shelf back into the talisman it left.
        pmtest::dragTo(app, 236, 150, 120, 400);
        EXPECT_EQ(pmtest::bankContents(chaos), "moonpetal emberroot");
        EXPECT_EQ(pmtest::slotName(shelf, 16), "-");
        app.moveMouse(620, 20);
        app.frames(2);
        screentest::picture("ingredients_moved_between_talismans");
        pieces.tearDown(app);
    });
}

TEST(VLGuiPortmanteauPieces, AScreenThatEndsDuringACarryLosesNothing)
{
    screentest::runScreen([](ScreenApp& app) {
        auto pPortmanteau = pmtest::startPortmanteau();
        const VLLogIngredientShelf& shelf = pPortmanteau->ingredientShelf();
        const VLLogTalismanBank& law = pPortmanteau->talismanBank(2);

        // A shelf ingredient carried, moved about: the pieces go, and it is back in its slot.
        {
            Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
            pmtest::pressAt(app, 104, 50);
            app.moveMouse(pmtest::windowX(300), pmtest::windowY(300));
            app.frames(2);
            EXPECT_EQ(pmtest::slotName(shelf, 1), "-") << "carried, it has left its slot";
            pieces.tearDown(app);
        }
        EXPECT_EQ(pmtest::slotName(shelf, 1), "mandrake");

        // A talisman's ingredient, and a whole talisman: the portmanteau is as it was.
        for (float x : {120.0f, 120.0f + 18.0f})
        {
            Pieces pieces(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
            pmtest::pressAt(app, x, 240);
            EXPECT_NE(pieces.talisman(2, 1).carryMode(), VLGuiTalisman::NOT_CARRIED) << x;
            app.moveMouse(pmtest::windowX(300), pmtest::windowY(320));
            app.frames(2);
            pieces.tearDown(app);
            EXPECT_EQ(pmtest::bankContents(law), "toadstool moonpetal") << x;
        }
        // The button comes up over no piece: nothing is carried any more.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);

        // The next screen shows the portmanteau whole.
        Pieces again(*pPortmanteau, pmtest::LAW_WIZARD_MANA, true);
        app.moveMouse(620, 20);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("after_the_carries");
        EXPECT_TRUE(shows(frame, 104, 50, MANDRAKE_COLOUR));
        EXPECT_TRUE(shows(frame, 120, 240, HEAL_COLOUR));
        again.tearDown(app);
    });
}
