// A talisman's visual: the mana ring's segments and textures against the maximum mana, the spell
// picture's atlas shift, and the art data it is made from, with and without the atlas.

#include "game/screens/campaign/tests/portmanteaupieces.hpp"

#include "game/logic/actors/tests/spellbookfixture.hpp"

#include "base/usererror.hpp"
#include "libdev/render/tests/readback.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "world/entityplan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
// The window pixel of segment i's middle, on a talisman at the dialog point.
std::uint32_t segmentPixel(const rentest::Frame& frame, float x, float y, std::size_t i)
{
    // Segment i's middle lies (i + 0.5) / 25 of a turn from the dialog's positive y axis towards
    // positive x, hence sine for x and cosine for y. Segment 0 is at 7.2 degrees, about (3.1,
    // 24.8) from the centre. The 25 in the divisor counts segments; the 25 multiplying sine and
    // cosine below is the sampling radius in dialog units.
    const float angle = float((double(i) + 0.5) * 2.0 * M_PI / 25.0);
    return frame.at(std::uint32_t(pmtest::windowX(x + 25.0f * std::sin(angle))),
                    std::uint32_t(pmtest::windowY(y + 25.0f * std::cos(angle))));
}

// One character per segment in index order, '#' shown and '.' hidden, so a position in the text is
// also the segment's index; the ring test relies on that to find the first hidden one.
std::string visibleSegments(const VLGuiTalismanVisual& visual)
{
    std::string text;
    for (std::size_t i = 0; i < VLGuiTalismanVisual::N_SEGMENTS; ++i)
        text += visual.isSegmentVisible(i) ? '#' : '.';
    return text;
}
} // namespace

TEST(VLGuiTalismanVisual, TheManaRingShowsTheCostAgainstTheMaximum)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& dialog = pmtest::portmanteauDialog();
        VLGuiDialogScaffold scaffold(dialog, true);
        new VLGuiDialogArt(dialog.itemData("Back_Art"), scaffold.root());
        const VLLogPortmanteau portmanteau; // pricing off: each spell costs its base cost
        const VLGuiPortmanteauArtData artData(dialog, portmanteau, 100);
        auto* pVisual = new VLGuiTalismanVisual(artData, scaffold.root(), LAW, MexTransform2d(MexPoint2d(320, 240)), 5);

        // With a maximum of 100, segments 0 up to the whole part of cost / 100 x 24 are expected:
        // cost 50 gives 12, so thirteen segments. One visual goes through all the rows, so their
        // order matters: 3 is over the limit only as a carry-over from 101, and 50 then has to
        // bring the other texture back.
        const struct
        {
            int cost;
            const char* segments;
            bool overLimit;
        } steps[] = {
            {12, "###......................", false},  // 0.12 x 24 = 2.88: segments 0 to 2
            {100, "#########################", false}, // all 25
            {101, "#########################", true},  // all 25, over the limit
            {3, "#........................", true},    // 0.03: segment 0 alone, the texture kept
            {50, "#############............", false}, // the within-limit texture again
        };
        for (const auto& step : steps)
        {
            SCOPED_TRACE("cost " + std::to_string(step.cost));
            const std::unique_ptr<VLPhysSpellData> pSpell = sbtest::spellOf("law", step.cost);
            pVisual->showSpell(*pSpell);
            // The segments and the limit flag are read before any frame is run, so showSpell
            // itself has to update them; the frames that follow are for the pixels.
            EXPECT_EQ(visibleSegments(*pVisual), step.segments);
            EXPECT_EQ(pVisual->isOverLimit(), step.overLimit);
            app.frames(2);
            const rentest::Frame frame = screentest::picture("ring_cost_" + std::to_string(step.cost));
            // Every row shows at least segment 0, so its pixel can stand for the ring's texture:
            // red over the limit, yellow within it.
            const std::uint32_t first = segmentPixel(frame, 320, 240, 0);
            EXPECT_TRUE(step.overLimit ? rentest::near(first, 221, 17, 17) : rentest::near(first, 255, 204, 0))
                << std::hex << first;
            // The first hidden segment shows the talisman's backdrop through its place.
            const std::size_t hidden = std::string(step.segments).find('.');
            // Rows with all 25 segments shown have no '.', so there is no hidden place to sample.
            if (hidden != std::string::npos)
            {
                EXPECT_TRUE(rentest::near(segmentPixel(frame, 320, 240, hidden), 33, 81, 132))
                    << std::hex << segmentPixel(frame, 320, 240, hidden);
            }
        }
        // Clearing the spell hides segment 0 as well, which even a cost of 3 leaves showing.
        pVisual->showNoSpell();
        EXPECT_EQ(visibleSegments(*pVisual), std::string(25, '.'));
    });
}

TEST(VLGuiPortmanteauArtData, ReadsItsItemsAndWithoutTheAtlasLeavesThePicturesAsModelled)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLLogPortmanteau portmanteau;
        {
            // The scaffold loads the dialog's texture groups, which hold the atlas.
            VLGuiDialogScaffold scaffold(pmtest::portmanteauDialog(), true);
            const VLGuiPortmanteauArtData artData(pmtest::portmanteauDialog(), portmanteau, 50);
            EXPECT_EQ(artData.talismanModel(), "pm_talisman");
            EXPECT_EQ(artData.manaRingModel(), "pm_mana_ring");
            EXPECT_EQ(artData.spellModel(), "pm_spell");
            EXPECT_EQ(artData.ingredientModel(), "pm_pouch");
            EXPECT_EQ(artData.ingredientDepth(), 5.0f);
            EXPECT_EQ(artData.manaRingRelativeDepth(), -0.1f);
            EXPECT_EQ(artData.spellRelativeDepth(), -0.2f);
            EXPECT_EQ(artData.spellRadius(), 14.0f);
            EXPECT_EQ(artData.ingredientPickupSound(), "pm_pickup");
            EXPECT_EQ(artData.talismanDropSound(), "pm_drop");
            // Has to end the test on failure, since the lines below dereference the texture's
            // layout and look up placements in it.
            ASSERT_TRUE(artData.hasPlacements());
            const RenTXWLayout& layout = *artData.placeholderTexture().layout();
            EXPECT_EQ(layout.name(artData.placeholderPlacement()), "placeholder");
            // Indexed by the numeric value of Alignment, through the cast below, which is not the
            // order of the banks, where bank 0 is chaos.
            const char* const defaults[3] = {"law_default", "chaos_default", "neutral_default"};
            for (int a = 0; a < 3; ++a)
            {
                std::size_t index = 99;
                ASSERT_TRUE(artData.defaultPlacement(Alignment(a), &index)) << a;
                EXPECT_EQ(layout.name(index), defaults[a]);
            }
            // Pricing is off, so the cost stays 25, and against the maximum of 50 given above the
            // fraction is 0.5, which a float holds exactly and so can be compared without a
            // tolerance.
            const std::unique_ptr<VLPhysSpellData> pSpell = sbtest::spellOf("chaos", 25);
            EXPECT_EQ(artData.costFraction(*pSpell), 0.5);
        }

        // Without sounds, a radius or the placeholder's picture in an atlas: warnings that name the
        // dialog, the item and the property; no placements, so no picture is ever shifted.
        screentest::readDialogs(R"(dialog Portmanteau_Without_Atlas
{
    texture_group portmanteau
    model_file models/gui/portmanteau.lod
    item All_Talismans
    {
        model pm_talisman
        Mana_Ring_Model pm_mana_ring
        Spell_Model pm_spell
        Mana_Ring_Relative_Depth -0.1
        Spell_Relative_Depth -0.2
        TXW_Placeholder_Texture pm_talisman.tga placeholder
    }
}
)");
        const VLGuiDialogData& dialog = pmtest::portmanteauDialog("Portmanteau_Without_Atlas");
        VLGuiDialogScaffold scaffold(dialog, true);
        std::ostringstream warnings;
        // Redirected only once the scaffold is built, so that anything reported while it loads
        // stays out of both the text and the count.
        BaseUserError::instance().setStream(&warnings);
        const std::uint32_t before = BaseUserError::instance().warningCount();
        const VLGuiPortmanteauArtData artData(dialog, portmanteau, 100);
        // The error object is shared and outlives this test's local stream, so it must let go of
        // the stream before that is destroyed.
        BaseUserError::instance().setStream(nullptr);
        EXPECT_FALSE(artData.hasPlacements());
        EXPECT_EQ(artData.spellRadius(), 0.0f);
        EXPECT_FALSE(artData.hasTalismanPickupSound());
        // A lower bound, because several properties are absent at once; the text checks below pin
        // down the radius and the placeholder.
        EXPECT_GE(BaseUserError::instance().warningCount(), before + 2);
        // The dialog and item names appear in lower case here although the dialog text above
        // capitalises them, while the property keeps its capitals.
        EXPECT_NE(warnings.str().find("'all_talismans' of the dialog 'portmanteau_without_atlas' has no property "
                                      "'Spell_Radius'"),
                  std::string::npos)
            << warnings.str();
        EXPECT_NE(warnings.str().find("placeholder"), std::string::npos) << warnings.str();

        // Declared after the scaffold and the art data, so it is destroyed before both the root it
        // hangs under and the data it was made from.
        VLGuiTalismanVisual visual(artData, scaffold.root(), CHAOS, MexTransform2d(MexPoint2d(320, 240)), 5);
        const std::unique_ptr<VLPhysSpellData> pSpell = sbtest::spellOf("chaos", 10);
        visual.showSpell(*pSpell);
        std::size_t index = 0;
        // Showing a spell must still work without placements: no picture is reported, and the
        // spell's entity gets no UV plan to shift its texture.
        EXPECT_FALSE(visual.pictureShown(&index));
        EXPECT_FALSE(visual.spellEntity().entityPlan().hasUVPlan());
        app.frames(2);
        screentest::picture("talisman_without_atlas");
    });
}
