// The wizard ring in the colours of the races, and the portrait's texture and hit circle, on the
// screen; items that lack properties.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/materialvec.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

struct Rgb
{
    int r, g, b;
};

// The grey ring, and race 3's (hue 120 of data/parmdata.dat's colours).
constexpr Rgb GREY{136, 136, 136};
constexpr Rgb GREEN{0, 255, 0};

// The portrait is left without a radius and the ring without scale and depth. The end of the
// portrait test rests on just these gaps, so a property added here changes what it checks.
const char* const BARE_DIALOGS = R"(dialog Bare
{
    texture_group permanent
    model_file models/gui/widgets.lod
    item Portrait
    {
        PortraitModel portrait_head
        PortraitPosition 320 240
        PortraitScale 1 1 1
        PortraitDepth 5
    }
    item Ring
    {
        RingModel ring
        RingPosition 320 240
    }
}
)";
} // namespace

// One ring goes through a row of race settings. After each the screen is read back at four points
// of the ring's band and once in its hole, so both the colour and the shape are checked.
TEST(VLGuiRingModel, ShowsTheColourOfItsRaceAndGreyWithoutOne)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiScaffoldRoot root(dialog("Widget_Test"));
        // About dialog (110, 250): screen (110, 230); the ring's middle is 27 from its centre.
        std::unique_ptr<VLGuiRingModel> ring = makeRingModel(root, dialog("Widget_Test").itemData("Ring"));
        struct Step
        {
            const char* what;
            std::function<void()> act;
            Rgb colour;
        };
        // The steps share the ring, so each starts from the state the one before it left. Race 0
        // follows race 3 and has to take the green away again; races 9 and -1 start from grey and
        // must leave it so.
        const Step steps[] = {
            {"the model's own texture", [] {}, GREY},
            {"race 3", [&] { ring->setRace(3); }, GREEN},
            {"race 3 again", [&] { ring->setRace(3); }, GREEN},
            {"race 0", [&] { ring->setRace(0); }, GREY},
            {"race 3, then cleared", [&] { ring->setRace(3); ring->clearRace(); }, GREY},
            {"race 9", [&] { ring->setRace(9); }, GREY},
            {"race -1", [&] { ring->setRace(-1); }, GREY},
        };
        int number = 0;
        for (const Step& step : steps)
        {
            // Names the step in a failure, as the checks below are the same lines for all of them.
            SCOPED_TRACE(step.what);
            step.act();
            app.frames(2);
            const rentest::Frame frame = screentest::picture("ring_step_" + std::to_string(++number));
            // Right, left, top and bottom of the band: 110 + 27 = 137, 110 - 27 = 83, 230 - 27 =
            // 203 and 230 + 27 = 257.
            for (const auto& [x, y] : {std::pair{137, 230}, {83, 230}, {110, 203}, {110, 257}})
                EXPECT_TRUE(rentest::near(frame.at(std::uint32_t(x), std::uint32_t(y)), step.colour.r, step.colour.g,
                                          step.colour.b))
                    << std::hex << frame.at(std::uint32_t(x), std::uint32_t(y)) << " at " << std::dec << x << ", " << y;
            EXPECT_TRUE(rentest::near(frame.at(110, 230), 255, 255, 255)) << "the white through its hole";
            // One material in place of the ring's one, however often it was set.
            EXPECT_EQ(ring->physicalObject()->materials(0)->size(), 1u);
        }
    });
}

TEST(VLGuiPortraitModel, ShowsItsTextureAndContainsThePointsOfItsCircle)
{
    screentest::runScreen([](ScreenApp& app) {
        // Has to come before the "Bare" dialog is asked for further down.
        screentest::readDialogs(BARE_DIALOGS);
        const VLGuiScaffoldRoot root(dialog("Widget_Test"));
        // At dialog (220, 250) with a radius of 20; its robe at screen (220, 246).
        std::unique_ptr<VLGuiPortraitModel> portrait =
            makePortraitModel(root, dialog("Widget_Test").itemData("Portrait"));
        EXPECT_EQ(portrait->radius(), 20.0f);
        EXPECT_TRUE(portrait->contains(MexPoint2d(220, 250)));
        EXPECT_TRUE(portrait->contains(MexPoint2d(240, 250))) << "on the circle";
        // The lowest point of the circle, 250 - 20 = 230, in dialog units and not in window
        // pixels.
        EXPECT_TRUE(portrait->contains(MexPoint2d(220, 230)));
        EXPECT_FALSE(portrait->contains(MexPoint2d(240.01f, 250))) << "just beyond";
        // Off by 14.2 both ways, which is about 20.08 from the centre. A square of the same half
        // width would still contain it, so this tells a circle from a box.
        EXPECT_FALSE(portrait->contains(MexPoint2d(234.2f, 264.2f)));

        app.frames(2);
        // The same pixel is read before and after the texture is set, so only the texture accounts
        // for the change from blue to red.
        const std::uint32_t law = screentest::picture("portrait_law").at(220, 246);
        portrait->setTexture("portrait_chaos_a.tga");
        app.frames(2);
        const std::uint32_t chaos = screentest::picture("portrait_chaos").at(220, 246);
        // Red is taken without a mask, so the pixel must hold nothing above its 24 colour bits:
        // 0x2040c8 gives red 32 and, below, blue 200.
        const auto red = [](std::uint32_t p) { return int(p >> 16); };
        const auto blue = [](std::uint32_t p) { return int(p & 0xff); };
        EXPECT_GT(blue(law), red(law) + 100) << std::hex << law << ": the blue robe of the model's texture";
        EXPECT_GT(red(chaos), blue(chaos) + 100) << std::hex << chaos << ": the red robe of the one set";

        // Without a radius only the centre itself.
        std::ostringstream errors;
        // Catches the messages from here on. The portrait is made first and must leave the stream
        // empty, so what is found in it later comes from the ring.
        BaseUserError::instance().setStream(&errors);
        std::unique_ptr<VLGuiPortraitModel> bare = makePortraitModel(root, dialog("Bare").itemData("Portrait"));
        EXPECT_EQ(errors.str(), "") << "the radius is optional";
        EXPECT_TRUE(bare->contains(MexPoint2d(320, 240)));
        EXPECT_FALSE(bare->contains(MexPoint2d(320.01f, 240)));
        EXPECT_FALSE(bare->contains(MexPoint2d(320, 239.99f)));

        // A ring item without scale and depth: each warned of, scale 1 at depth 0.
        std::unique_ptr<VLGuiRingModel> ring = makeRingModel(root, dialog("Bare").itemData("Ring"));
        // The stream is a local of this lambda, so it is taken out again before it goes.
        BaseUserError::instance().setStream(nullptr);
        // The message gives item and dialog in lower case, though the text above writes them
        // "Ring" and "Bare".
        for (const char* property : {"RingScale", "RingDepth"})
            EXPECT_NE(errors.str().find(std::string("The item 'ring' of the dialog 'bare' lacks the property ") +
                                        property),
                      std::string::npos)
                << errors.str();
        EXPECT_EQ(errors.str().find("RingPosition"), std::string::npos);
        EXPECT_FALSE(ring->hasScale());
        // The depth is the first coordinate, followed by the dialog's x and y.
        EXPECT_EQ(ring->localTransform().position(), MexPoint3d(0, 320, 240));
    });
}
