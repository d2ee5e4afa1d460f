// The loading screens' progress hoop drawn through the window: the arc it lights from the
// override list and from the pixels at the segment centres, the ring's tip at the sweep's end,
// the textures the process shares, a ring that cannot show progress, and the hoop under the
// loading progress indicator.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/loadingscreen.hpp"
#include "game/screens/frontend/progresshoop.hpp"

#include "base/usererror.hpp"
#include "devices/time.hpp"
#include "maths/point3d.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/texture.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
// The ring has one material per segment, so a segment covers 360 / 20 = 18 degrees. The modulo in
// segmentCentre and the loops over segments and tips all rest on this count.
constexpr int COUNT = 20;
// The material index at the top of the ring. The sweep goes on clockwise through 16 to 19 and then
// wraps to 0, ending at 14. The first test checks this number against the hoop's own
// firstLitSegment.
constexpr int FIRST_LIT = 15;
// The demo's hoop (tools/gui/loading.py): centred at dialog (320, 270), so window (320, 210);
// segments between the radii 44 and the rim; lit amber, unlit slate.
constexpr double CENTRE_X = 320.0, CENTRE_Y = 210.0;
// Halfway between the inner radius and the rim, about 53.79 pixels, so rounding a sample point to
// whole pixels cannot move it off its segment.
constexpr double MIDDLE_RADIUS = (44.0 + 63.5871) / 2.0;
struct Rgb
{
    int r, g, b;
};
constexpr Rgb LIT{247, 190, 41}, LACK{41, 60, 107};

// Writes a pixel as decimal red, green and blue for failure messages. Red is taken from bits 16 to
// 23, and anything above them is dropped.
std::string rgb(std::uint32_t pixel)
{
    std::ostringstream out;
    out << "(" << (pixel >> 16 & 0xFF) << ", " << (pixel >> 8 & 0xFF) << ", " << (pixel & 0xFF) << ")";
    return out.str();
}

// The window pixel at the middle of material k's segment: the sweep runs clockwise from the top,
// segment 15 first.
std::uint32_t segmentCentre(const rentest::Frame& frame, int k)
{
    // The place of segment k in the sweep: 15 gives 0, 19 gives 4, 0 gives 5 and 14 gives 19.
    // COUNT is added first because the remainder of a negative number would be negative for k
    // below 15.
    const int j = (k - FIRST_LIT + COUNT) % COUNT;
    // The half moves the angle from the segment's border to its middle: segment 15 is sampled at 9
    // degrees, segment 0 at 5.5 x 18 = 99 degrees.
    const double angle = (j + 0.5) * 2.0 * std::numbers::pi / COUNT;
    const auto x = static_cast<std::uint32_t>(std::lround(CENTRE_X + MIDDLE_RADIUS * std::sin(angle)));
    // Window y grows downwards, so the cosine is subtracted to put angle 0 at the top. Segment 15
    // is read at about (328, 157).
    const auto y = static_cast<std::uint32_t>(std::lround(CENTRE_Y - MIDDLE_RADIUS * std::cos(angle)));
    return frame.at(x, y);
}

bool endsWith(const string& text, const std::string& end)
{
    const std::string s(text.c_str());
    // The length is tested first because the unsigned difference would wrap round for a name
    // shorter than the ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The segments whose override material shows the texture.
std::set<int> segmentsShowing(const VLGuiProgressHoop& hoop, const std::string& texture)
{
    std::set<int> result;
    const CtlCountedPtr<RenMaterialVec> materials = hoop.frontModel()->physicalObject()->materials(0);
    for (int k = 0; k < static_cast<int>(materials->size()); ++k)
        if (endsWith((*materials)[static_cast<std::size_t>(k)].texture().fileName(), texture))
            result.insert(k);
    return result;
}

// Both ends are included, so range(15, 19) holds five segments. A first above last gives the empty
// set.
std::set<int> range(int first, int last)
{
    std::set<int> result;
    for (int k = first; k <= last; ++k)
        result.insert(k);
    return result;
}

std::set<int> joined(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Expects the segments lit to show the lit colour at their centres and the others the unlit one.
void expectPixels(const rentest::Frame& frame, const std::set<int>& lit, const std::string& what)
{
    for (int k = 0; k < COUNT; ++k)
    {
        // Unlit segments are checked as strictly as lit ones, so an arc that runs too far fails
        // just like one that stops short.
        const Rgb expected = lit.count(k) ? LIT : LACK;
        const std::uint32_t pixel = segmentCentre(frame, k);
        EXPECT_TRUE(rentest::near(pixel, expected.r, expected.g, expected.b))
            << what << ": segment " << k << " shows " << rgb(pixel);
    }
}

RenMesh& ringMesh(const VLGuiProgressHoop& hoop)
{
    // The cast is unchecked: mesh instance 0 of the front model has to be a fixed mesh instance.
    // Constness is cast away only to hand out the mesh; the test that uses it reads vertices and
    // changes nothing.
    const auto& instance = static_cast<const RenFixedMeshInstance&>(hoop.frontModel()->physicalObject()->meshInstance(0));
    return const_cast<RenMesh&>(instance.mesh());
}

// The angle of a ring vertex clockwise from the top, in degrees from 0 to 360, and its radius.
double angleOf(const MexPoint3d& p)
{
    // The ring lies in the y-z plane with z up and negative y to the right, so (y, z) = (0, r)
    // gives 0 degrees and (-r, 0) gives 90. atan2 returns negative angles for the left half, which
    // the next line lifts by 360: -90 becomes 270.
    const double degrees = std::atan2(-p.y(), p.z()) * 180.0 / std::numbers::pi;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// A dialog of a hoop over the demo's back, with its textures and its ring's model.
std::string hoopDialog(const std::string& name, const std::string& ring, const std::string& lack,
                       const std::string& frontModel)
{
    const auto item = [](const std::string& tag, const std::string& model, int depth) {
        return "    item " + tag + "\n    {\n        model " + model + "\n        position 320 270\n        depth " +
               std::to_string(depth) + "\n    }\n";
    };
    // The Progress_Hoop item refers to its two pictures by the names Back and Front, so these must
    // match the items appended at the end. Both stand at 320 270, the point behind CENTRE_X and
    // CENTRE_Y, which lets segmentCentre serve these dialogs too.
    return "dialog " + name +
           "\n{\n    texture_group permanent\n    texture_group Loading\n    model_file models/gui/core.lod\n"
           "    model_file models/gui/loading.lod\n    item Progress_Hoop\n    {\n        Ring_Texture_FileName " +
           ring + "\n        Lack_Texture_FileName " + lack +
           "\n        Progress_Hoop_Back_Data Back\n        Progress_Hoop_Front_Data Front\n    }\n" +
           item("Back", "hoop_back", 6) + item("Front", frontModel, 5) + "}\n";
}

// A clock that stands still until a test changes now, which makes the indicator's drawing rate
// independent of the machine's speed.
class TestClock : public DevTime
{
public:
    double time() const override { return now; }
    double now = 10.0;
};
} // namespace

TEST(VLGuiProgressHoop, LightsTheArcFromSegment15AndEndsItAtTheSweepsAngle)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiLoadingScreenParts parts = vlGuiBuildLoadingScreen(vlGuiSavedGameLoadingDialog);
        ASSERT_TRUE(parts.pScaffold);
        EXPECT_FALSE(parts.pScaffold->isCursorVisible()) << "no pointer during a load";
        VLGuiProgressHoop& hoop = *parts.pHoop;
        ASSERT_NE(hoop.frontModel(), nullptr);
        EXPECT_EQ(VLGuiProgressHoop::firstLitSegment(COUNT), FIRST_LIT);
        struct Case
        {
            float fraction;
            std::set<int> lit;
            const char* picture;
        };
        // The lit count is the fraction of 20 segments, counted on from 15, but with limits at
        // both ends: 0.0 still lights one segment, and 1.0 lights 5 + 14 = 19, leaving segment 14
        // unlit.
        const Case cases[] = {
            {0.0f, {15}, "hoop_0"},
            {0.25f, range(15, 19), nullptr},
            {0.5f, joined(range(15, 19), range(0, 4)), "hoop_50"},
            {1.0f, joined(range(15, 19), range(0, 13)), nullptr},
        };
        for (const Case& c : cases)
        {
            const std::string what = "progress " + std::to_string(c.fraction);
            hoop.setProgress(c.fraction);
            EXPECT_EQ(segmentsShowing(hoop, "hoop_lit.tga"), c.lit) << what;
            // Lit and unlit together must make up the whole ring, which catches a segment left
            // with some other texture.
            EXPECT_EQ(segmentsShowing(hoop, "hoop_lit.tga").size() + segmentsShowing(hoop, "hoop_lack.tga").size(),
                      std::size_t(COUNT))
                << what;
            // The materials change as soon as setProgress returns, but the pixels need a drawn
            // frame before the picture is taken.
            app.frame();
            // Cases without a name of their own get one from the percentage: hoop_25 and hoop_100.
            const rentest::Frame frame =
                c.picture ? screentest::picture(c.picture) : screentest::picture("hoop_" + std::to_string(int(c.fraction * 100)));
            expectPixels(frame, c.lit, what);
        }

        // A sweep between borders: 0.32 x 360 = 115.2 degrees rounds to 6 segments (of 18 degrees),
        // and tip 6 stands at 115.2 degrees on the rim, the others at their borders.
        hoop.setProgress(0.32f);
        EXPECT_EQ(segmentsShowing(hoop, "hoop_lit.tga"), joined(range(15, 19), {0}));
        RenMesh& mesh = ringMesh(hoop);
        // Vertices 0 to 19 are the tips on the rim, numbered clockwise from the top. Only the tip
        // where the sweep ends leaves its border, here tip 6 from 108 to 115.2 degrees; the
        // earlier sweeps must have left no other tip displaced.
        for (std::uint16_t tip = 0; tip < COUNT; ++tip)
        {
            const MexPoint3d p = mesh.vertex(tip).position();
            const double expected = tip == 6 ? 0.32f * 360.0f : tip * 18.0;
            // The difference is wrapped into -180 to 180 before it is compared. Tip 0 may come out
            // as 359.9999 degrees, which would otherwise look a full turn away from 0 and here
            // becomes -0.0001.
            EXPECT_NEAR(std::fmod(angleOf(p) + 360.0 - expected + 180.0, 360.0) - 180.0, 0.0, 1e-3) << "tip " << tip;
            EXPECT_NEAR(std::hypot(p.y(), p.z()), VLGuiProgressHoop::ringRadius, 1e-3) << "tip " << tip;
            const double a = expected * std::numbers::pi / 180.0;
            // The texture coordinates must move with the tip, or the picture would be distorted at
            // the sweep's end. They lie on a circle of radius 0.4995 round the texture's middle,
            // with v running down: tip 6 is at about (0.952, 0.713).
            EXPECT_NEAR(mesh.vertex(tip).uv().x(), 0.5 + 0.4995 * std::sin(a), 1e-5) << "tip " << tip;
            EXPECT_NEAR(mesh.vertex(tip).uv().y(), 0.5 - 0.4995 * std::cos(a), 1e-5) << "tip " << tip;
        }
    });
}

TEST(VLGuiProgressHoop, EveryHoopShowsTheTexturesOfTheFirstAndARingOfOneSegmentShowsNoProgress)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs(hoopDialog("Hoop_Other_Textures", "hoop_back.tga", "loading_head.tga", "hoop_ring") +
                                hoopDialog("Hoop_One_Segment", "hoop_lit.tga", "hoop_lack.tga", "loading_head"));
        {
            // Builds and drops a hoop with the demo's textures before the others exist. The
            // expectations below need the shared textures to come from it and to outlast it.
            VLGuiLoadingScreenParts first = vlGuiBuildLoadingScreen(vlGuiSavedGameLoadingDialog);
        }
        VLGuiDialogScaffold scaffold(dialog("Hoop_Other_Textures"), true);
        VLGuiProgressHoop other(dialog("Hoop_Other_Textures").itemData("Progress_Hoop"), dialog("Hoop_Other_Textures"),
                                scaffold.root());
        // The hoop still reports the name from its own dialog, although the segments are drawn
        // with the shared textures.
        EXPECT_EQ(std::string(other.ringTextureName().c_str()), "hoop_back.tga");
        other.setProgress(0.5f);
        const std::set<int> lit = joined(range(15, 19), range(0, 4));
        EXPECT_EQ(segmentsShowing(other, "hoop_lit.tga"), lit) << "the first hoop's textures";
        EXPECT_EQ(segmentsShowing(other, "hoop_lack.tga").size(), std::size_t(COUNT) - lit.size());
        app.frame();
        expectPixels(screentest::picture("hoop_other_textures"), lit, "the second hoop");

        std::ostringstream errors;
        // The stream is set before the hoop is made, so warnings from its construction and from
        // both setProgress calls are collected. It is taken away again before the local errors
        // goes out of scope.
        BaseUserError::instance().setStream(&errors);
        VLGuiDialogScaffold one(dialog("Hoop_One_Segment"), true);
        VLGuiProgressHoop single(dialog("Hoop_One_Segment").itemData("Progress_Hoop"), dialog("Hoop_One_Segment"),
                                 one.root());
        single.setProgress(0.0f);
        // The second call is there to show that the warning does not come once per call; equal
        // first and last positions of the name below mean exactly one.
        single.setProgress(0.5f);
        BaseUserError::instance().setStream(nullptr);
        EXPECT_FALSE(single.frontModel()->physicalObject()->meshInstance(0).materialOverride().isSet())
            << "the ring keeps its own material";
        const std::string text = errors.str();
        EXPECT_NE(text.find("'loading_head'"), std::string::npos) << text;
        EXPECT_EQ(text.find("'loading_head'"), text.rfind("'loading_head'")) << "one warning: " << text;
        app.frame();
        screentest::picture("hoop_one_segment");
    });
}

TEST(VLGuiProgressHoop, UnderTheIndicatorDrawsAtMost25TimesASecondAndNeverGoesBack)
{
    screentest::runScreen([](ScreenApp&) {
        VLGuiLoadingScreenParts parts = vlGuiBuildLoadingScreen(vlGuiSavedGameLoadingDialog);
        // Kept as a plain pointer for looking at the segments, since parts gives up its ownership
        // when the indicator is made. It is not to be used once the indicator is reset.
        VLGuiProgressHoop* pHoop = parts.pHoop.get();
        TestClock clock;
        auto pIndicator = std::make_unique<VLGuiLoadingProgressIndicator>(parts.pHoop.release(), true, clock);
        // Nothing in this test asks the app for a frame, so the growth of this number comes from
        // the indicator's own drawing.
        const std::uint32_t framesBefore = W4dManager::instance().frameNumber();
        for (int i = 1; i <= 10000; ++i)
        {
            // The 10000 reports cover one second of the test clock in steps of 0.1 ms. One frame
            // per 40 ms makes 25, and one more at the start gives the upper bound of 26; the lower
            // bound catches an indicator that hardly draws.
            clock.now = 10.0 + i * 0.0001;
            pIndicator->report(float(i) / 10000.0f * 0.6f, 1.0f);
        }
        const std::uint32_t drawn = W4dManager::instance().frameNumber() - framesBefore;
        EXPECT_GE(drawn, 20u);
        EXPECT_LE(drawn, 26u) << "one frame per 40 ms at most";
        // A step of 50 ms is longer than the 40 ms between frames, so the next report is drawn
        // even if the loop's last one came too early. Then 0.6 x 20 = 12 segments are lit.
        clock.now += 0.05;
        pIndicator->report(0.6f, 1.0f);
        const std::set<int> at60 = segmentsShowing(*pHoop, "hoop_lit.tga");
        EXPECT_EQ(at60.size(), 12u) << "0.6 lights 12 segments";
        // Time moves on again so that the lower report is not merely skipped for coming too soon.
        clock.now += 0.05;
        pIndicator->report(0.3f, 1.0f);
        EXPECT_FLOAT_EQ(pIndicator->progress(), 0.6f);
        EXPECT_EQ(segmentsShowing(*pHoop, "hoop_lit.tga"), at60) << "a report of 0.3 leaves the hoop at 0.6";
        pIndicator.reset();
    });
}
