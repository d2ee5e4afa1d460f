// Bevelled frames on the screen: where the canvas, bevels and edge tiles go and in what order, a
// height between two whole pitches, gutters, items without a usable size, and the animations the
// frame plays on its parts.

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// Where a part stands: its dialog point, depth and whether it is turned half round (its entity's
// y axis along the root entity's +y instead of -y).
struct Place
{
    float x, y, depth;
    bool turned;
};

Place placeOf(const W4dEntity& part)
{
    // The parts hang under the frame, which stands at the root entity's origin.
    const MexTransform3d& transform = part.localTransform();
    MexVec3 y;
    transform.yBasis(y);
    const MexPoint3d p = transform.position();
    return Place{p.y(), p.z(), p.x(), y.y() > 0.0f};
}

std::string text(const Place& place)
{
    std::ostringstream out;
    out << "(" << place.x << ", " << place.y << ") depth " << place.depth << (place.turned ? " turned" : "");
    return out.str();
}

// The frame_edge tile's texture, a brown column of texels.
bool tile(std::uint32_t p)
{
    const int g = int((p >> 8) & 0xff), b = int(p & 0xff);
    return std::abs(g - 110) <= 3 && std::abs(b - 80) <= 3;
}

const char* const FRAME_DIALOGS = R"(dialog Frames
{
    texture_group permanent
    model_file models/gui/core.lod
    model_file models/gui/widgets.lod
    item Overhanging : frame
    {
        position 320 240
        Width 100
        Height 80
        Edge_Tile_Pitch 32
    }
    item Prototype : frame
    {
        position 320 240
        Width 100
        Height 48
    }
    item No_Width : frame
    {
        position 320 240
        Height 48
    }
    item Flat : frame
    {
        position 320 240
        Width 100
        Height 0
    }
    item Backward_Tiles : frame
    {
        position 320 240
        Width 100
        Height 48
        Edge_Tile_Pitch -16
    }
    item Endless : frame
    {
        position 320 240
        Width 100
        Height 1e9
        Edge_Tile_Pitch 0.001
    }
    item Still : frame
    {
        position 480 380
        Width 200
        Height 96
    }
    item Button_Canvas : frame
    {
        position 320 240
        Width 1
        Height 1
        Edge_Tile_Pitch 1
        Canvas_Model button
    }
}
)";
} // namespace

TEST(VLGuiBevelledFrame, AWholeNumberOfPitchesGivesThatManyTilesCentredOnTheCanvasInThePartsOrder)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = dialog("Widget_Test");
        const VLGuiScaffoldRoot root(widgets);
        // At dialog (480, 380), depth 6: 200 x 96 with a pitch of 32, no gutters.
        auto* pFrame = new VLGuiBevelledFrame(widgets.itemData("Frame"), root);
        EXPECT_EQ(pFrame->width(), 200.0f);
        EXPECT_EQ(pFrame->height(), 96.0f);
        EXPECT_EQ(pFrame->verticalGutterWidth(), 0.0f);
        EXPECT_EQ(pFrame->horizontalGutterHeight(), 0.0f);

        const std::vector<Place> expected = {
            {480, 380, 6.2f, false},                           // canvas
            {480, 428, 6.1f, false}, {480, 332, 6.1f, false}, // top and bottom bevel
            {380, 412, 6.1f, false}, {580, 412, 6.1f, true},   // the rows of tiles, left then right
            {380, 380, 6.1f, false}, {580, 380, 6.1f, true},
            {380, 348, 6.1f, false}, {580, 348, 6.1f, true},
        };
        ASSERT_EQ(pFrame->parts().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            const W4dEntity* pPart = pFrame->parts()[i];
            EXPECT_EQ(pPart->pParent(), pFrame) << i;
            const Place place = placeOf(*pPart);
            const Place& want = expected[i];
            EXPECT_TRUE(std::abs(place.x - want.x) < 1e-3f && std::abs(place.y - want.y) < 1e-3f &&
                        std::abs(place.depth - want.depth) < 1e-4f && place.turned == want.turned)
                << "part " << i << " at " << text(place) << ", not " << text(want);
        }
        // The canvas stretched to the frame, the bevels along its width.
        EXPECT_EQ(pFrame->parts()[0]->scale().y(), 200.0f);
        EXPECT_EQ(pFrame->parts()[0]->scale().z(), 96.0f);
        EXPECT_EQ(pFrame->parts()[1]->scale().y(), 200.0f);
        EXPECT_EQ(pFrame->parts()[1]->scale().z(), 1.0f);

        app.frames(2);
        const rentest::Frame frame = screentest::picture("frame_whole_pitches");
        // Tiles at screen rows 68, 100 and 132 on either side; the canvas between them.
        for (int y : {68, 100, 132})
        {
            EXPECT_TRUE(tile(frame.at(380, std::uint32_t(y)))) << "left tile at row " << y;
            EXPECT_TRUE(tile(frame.at(579, std::uint32_t(y)))) << "right tile at row " << y;
            EXPECT_FALSE(tile(frame.at(480, std::uint32_t(y)))) << "canvas at row " << y;
        }
        EXPECT_TRUE(rentest::near(frame.at(480, 40), 255, 255, 255)) << "nothing above the frame";
    });
}

TEST(VLGuiBevelledFrame, TilesGuttersAndSizesOfOtherItems)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(FRAME_DIALOGS);
        const VLGuiScaffoldRoot root(dialog("Frames"));
        struct Case
        {
            const char* item;
            std::vector<float> rows; // the tiles' dialog y above the item's position
            float gutters;
            const char* warning;
        };
        const Case cases[] = {
            // 80 is two and a half pitches: three rows, overhanging by 8 above and below.
            {"Overhanging", {32, 0, -32}, 6, nullptr},
            // The prototype's pitch of 16 and its gutters of 6.
            {"Prototype", {16, 0, -16}, 6, nullptr},
            {"No_Width", {}, 6, "The item 'no_width' of the dialog 'frames' gives no Width"},
            {"Flat", {}, 6, "The item 'flat' of the dialog 'frames' gives Height 0, not above 0"},
            {"Backward_Tiles", {}, 6, "The item 'backward_tiles' of the dialog 'frames' gives Edge_Tile_Pitch -16,"},
            {"Endless", {}, 6, "The item 'endless' of the dialog 'frames' asks for 1e+12 rows of edge tiles"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.item);
            std::ostringstream errors;
            BaseUserError::instance().setStream(&errors);
            VLGuiBevelledFrame frame(dialog("Frames").itemData(c.item), root);
            BaseUserError::instance().setStream(nullptr);
            EXPECT_EQ(frame.verticalGutterWidth(), c.gutters);
            EXPECT_EQ(frame.horizontalGutterHeight(), c.gutters);
            ASSERT_EQ(frame.parts().size(), 3 + 2 * c.rows.size());
            for (std::size_t row = 0; row < c.rows.size(); ++row)
                for (std::size_t side = 0; side < 2; ++side)
                {
                    const Place place = placeOf(*frame.parts()[3 + 2 * row + side]);
                    EXPECT_NEAR(place.y, 240 + c.rows[row], 1e-3) << "row " << row;
                    EXPECT_NEAR(place.x, side == 0 ? 270 : 370, 1e-3);
                }
            if (c.warning)
            {
                EXPECT_NE(errors.str().find(c.warning), std::string::npos) << errors.str();
                EXPECT_NE(errors.str().find("its frame has n"), std::string::npos) << errors.str();
            }
            else
            {
                EXPECT_EQ(errors.str(), "");
            }
        }
    });
}

TEST(VLGuiBevelledFrame, PlaysANamedAnimationOnThePartsThatHaveIt)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs(FRAME_DIALOGS);
        const VLGuiScaffoldRoot root(dialog("Frames"));
        // The button's plate as canvas, 128 x 32 about screen (320, 240); a frame none of whose
        // parts has animations over screen (380, 52) to (580, 148).
        auto* pButtonFrame = new VLGuiBevelledFrame(dialog("Frames").itemData("Button_Canvas"), root);
        auto* pFrame = new VLGuiBevelledFrame(dialog("Frames").itemData("Still"), root);
        app.frames(2);
        const rentest::Frame before = screentest::picture("frame_animations_before");

        pButtonFrame->playAnimation("On_Focus");
        pButtonFrame->playAnimation("No_Such_Animation");
        pFrame->playAnimation("On_Focus");
        app.frames(2);
        const rentest::Frame after = screentest::picture("frame_animations_after");
        // The focused button's rim is yellow.
        EXPECT_FALSE(rentest::near(before.at(320, 225), 255, 220, 40));
        EXPECT_TRUE(rentest::near(after.at(320, 225), 255, 220, 40));
        int changed = 0;
        for (std::uint32_t y = 50; y < 150; ++y)
            for (std::uint32_t x = 378; x < 582; ++x)
                changed += before.at(x, y) != after.at(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << "the frame without the animation stays as it was";
    });
}
