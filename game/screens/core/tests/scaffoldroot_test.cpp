// The dialog scaffold root: where items go in its scene and which dialog point lies under the
// pointer, the demo's test dialog drawn as laid out, the offset root, showing and hiding, the
// texture groups' shared lock and the default lighting.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "base/tests/recordingreporter.hpp"

#include "game/data/stringidtable.hpp"

#include "base/progressreporter.hpp"
#include "gui/resourcestring.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
// Looked up by name in the process-wide repository, so it must be called inside a runScreen body,
// once the demo's dialog files are loaded.
const VLGuiDialogData& widgetTest()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

std::string text(const MexPoint2d& p)
{
    std::ostringstream out;
    out << "(" << p.x() << ", " << p.y() << ")";
    return out.str();
}

std::string text(const MexPoint3d& p)
{
    std::ostringstream out;
    out << "(" << p.x() << ", " << p.y() << ", " << p.z() << ")";
    return out.str();
}

// The transform's axes and position, rounded to 1e-4.
std::string text(const MexTransform3d& t)
{
    MexVec3 x, y, z;
    t.xBasis(x);
    t.yBasis(y);
    t.zBasis(z);
    // Adding 0.0f turns a negative zero into a plain one: -0.00001 rounds to -0, which would print
    // as "-0" and fail the comparison with "0".
    const auto r = [](float v) { return std::round(v * 10000.0f) / 10000.0f + 0.0f; };
    std::ostringstream out;
    // The axes go through r, while the position is printed by the point's own text with the
    // stream's default of six significant digits.
    out << "x (" << r(x.x()) << ", " << r(x.y()) << ", " << r(x.z()) << ") y (" << r(y.x()) << ", " << r(y.y())
        << ", " << r(y.z()) << ") z (" << r(z.x()) << ", " << r(z.y()) << ", " << r(z.z()) << ") at "
        << text(t.position());
    return out.str();
}

int scenesShown()
{
    return int(W4dManager::instance().sceneManager()->scenes().size());
}

// Pixels of a box within 2 of the colour.
int count(const rentest::Frame& frame, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
          int r, int g, int b)
{
    // The right and bottom bounds are exclusive, so a box from 20 to 620 is 600 columns wide.
    return frame.count(x0, y0, x1, y1, [&](std::uint32_t p) { return rentest::near(p, r, g, b); });
}

// The leftmost column of the frame whose pixel in row y is not white; -1 when none.
int firstColumnNotWhite(const rentest::Frame& frame, std::uint32_t y)
{
    for (std::uint32_t x = 0; x < frame.width; ++x)
        if (!rentest::near(frame.at(x, y), 255, 255, 255))
            return int(x);
    return -1;
}
} // namespace

TEST(VLGuiScaffoldRoot, PlacesItemsInTheDialogPlaneAndFindsTheDialogPointUnderThePointer)
{
    screentest::runScreen([](ScreenApp&) {
        const VLGuiScaffoldRoot root(widgetTest());
        const float quarter = std::numbers::pi_v<float> / 2;
        struct Placement
        {
            MexTransform2d position;
            float depth;
            const char* expected;
        };
        // Dialog (x, y) at depth d belongs at scene (d, x, y). An unturned item has its x axis
        // against the depth and its y axis against dialog x. The quarter turn swings y to point
        // against dialog y and z against dialog x, and leaves the x axis alone.
        const Placement placements[] = {
            {MexTransform2d(), 4, "x (-1, 0, 0) y (0, -1, 0) z (0, 0, 1) at (4, 0, 0)"},
            {MexTransform2d(MexPoint2d(100, 50)), 2.5f, "x (-1, 0, 0) y (0, -1, 0) z (0, 0, 1) at (2.5, 100, 50)"},
            {MexTransform2d(MexRadians(quarter), MexPoint2d(10, 20)), 1,
             "x (-1, 0, 0) y (0, 0, -1) z (0, -1, 0) at (1, 10, 20)"},
        };
        for (const Placement& p : placements)
            EXPECT_EQ(text(root.itemTransform(p.position, p.depth)), p.expected);
        // The way back from the scene: the first coordinate is the depth, the other two are the
        // dialog point.
        EXPECT_EQ(text(root.scaffoldPoint(MexPoint3d(3, 100, 50))), "(100, 50)");
        EXPECT_EQ(root.depthOf(MexPoint3d(3, 100, 50)), 3.0f);

        // An item's local x axis lies along the depth, so the dialog's third factor moves to the
        // front: (2, 3, 4) becomes (4, 2, 3).
        const RenScale scale = root.itemScale(MexVec3(2, 3, 4));
        EXPECT_EQ(text(MexPoint3d(scale.x(), scale.y(), scale.z())), "(4, 2, 3)");
        EXPECT_FALSE(scale.isUniform());
        EXPECT_TRUE(root.itemScale(MexVec3(1, 1, 1)).isUnity());

        // The demo dialog's depths run from 0.25 to 12.
        struct Depth
        {
            float depth;
            float normalised;
        };
        // The depth is scaled over the range and clamped to 0 and 1: (6.125 - 0.25) / (12 - 0.25)
        // = 5.875 / 11.75 = 0.5, while -3 and 40 fall outside and stop at the ends.
        for (const Depth d : {Depth{0.25f, 0}, Depth{12, 1}, Depth{6.125f, 0.5f}, Depth{-3, 0}, Depth{40, 1}})
            EXPECT_FLOAT_EQ(root.normalisedDepth(d.depth), d.normalised) << d.depth;

        // Screen y grows downwards, dialog y upwards.
        MexTransform2d reflected = root.reflectedTransform(MexTransform2d(MexPoint2d(10, 20)));
        // The point is moved first and its y negated after: (1, 1) plus (10, 20) is (11, 21),
        // which gives (11, -21).
        MexPoint2d p(1, 1);
        reflected.transform(p);
        EXPECT_EQ(text(p), "(11, -21)");

        // The camera looks at the middle of the 640 x 480 viewport, which fills the window.
        struct Pointer
        {
            MexPoint2d screen;
            const char* dialog;
        };
        // With a window of the viewport's size, x carries over and y is taken from 480: screen
        // (100, 50) is dialog (100, 430).
        for (const Pointer& pointer : {Pointer{MexPoint2d(320, 240), "(320, 240)"}, Pointer{MexPoint2d(100, 50), "(100, 430)"},
                                       Pointer{MexPoint2d(0, 480), "(0, 0)"}, Pointer{MexPoint2d(640, 0), "(640, 480)"}})
            EXPECT_EQ(text(root.screenToScaffold(pointer.screen)), pointer.dialog) << text(pointer.screen);

        // A dialog whose far depth is not beyond its near one.
        screentest::readDialogs("dialog Flat\n{\n    camera_hither_clip 2\n    camera_yon_clip 2\n}\n");
        const VLGuiScaffoldRoot flat(VLGuiDialogDataRepository::instance().dialogData("Flat"));
        // The range is 2 - 2 = 0, so there is nothing to divide by. Each depth must come out as 0,
        // even 3, which lies beyond both clips.
        for (const float depth : {1.0f, 2.0f, 3.0f})
            EXPECT_EQ(flat.normalisedDepth(depth), 0.0f) << depth;
    });
}

TEST(VLGuiScaffoldRoot, DrawsTheTestDialogAsLaidOutOnWhiteWithoutAnEnvironment)
{
    screentest::runScreen([](ScreenApp& app) {
        RecordingReporter reporter;
        // Installed before the root is built, so that a message from its construction is caught as
        // well. The reporter is a local object, so it has to be taken out again before this body
        // ends.
        setErrorReporter(&reporter);
        const VLGuiDialogData& dialog = widgetTest();
        const VLGuiScaffoldRoot root(dialog);
        new VLGuiDialogArt(dialog.itemData("Backdrop"), root);
        // The pointer's arrow, its tip at dialog (100, 400): it points up and to the left.
        new VLGuiDialogArt("cursor", MexTransform2d(MexPoint2d(100, 400)), 1, MexVec3(1, 1, 1), root);
        // "Velmora 2" in yellow, centred on dialog (320, 400).
        const GuiResourceString caption(std::uint32_t(VLPhysStringIdTable::instance().id("IDS_VELMORA")));
        new VLGuiDialogText(dialog.itemData("Caption"), root, caption.text().view());
        app.frames(2);
        const rentest::Frame frame = screentest::picture("scaffold_root_widget_test");
        const std::string message = "0 Unable to create simple lit environment for dialog scaffold -- continuing with defaults\n";
        // Exactly one message after two drawn frames: the complaint belongs to the root and is not
        // repeated with each picture.
        EXPECT_EQ(std::count(reporter.texts.begin(), reporter.texts.end(), message), 1);
        setErrorReporter(nullptr);

        // The flat backdrop of 600 x 440 in the middle, white in the margin of 20 around it.
        EXPECT_EQ(count(frame, 20, 120, 620, 460, 57, 109, 173), 600 * 340);
        // The rows above 120 are counted in two pieces that leave out the other items: this one
        // starts at x 130, clear of the arrow, and the next at x 400, clear of the caption.
        EXPECT_EQ(count(frame, 130, 20, 620, 64, 57, 109, 173), 490 * 44);
        EXPECT_EQ(count(frame, 400, 64, 620, 120, 57, 109, 173), 220 * 56);
        // Each margin box stops a pixel short of the backdrop, at 19 rather than 20 on the left,
        // so the outermost margin pixels play no part. The check of column 20 below settles the
        // left edge exactly.
        for (const auto& [x0, y0, x1, y1] : {std::array<std::uint32_t, 4>{0, 0, 640, 19}, {0, 461, 640, 480},
                                            {0, 0, 19, 480}, {621, 0, 640, 480}})
            EXPECT_EQ(count(frame, x0, y0, x1, y1, 255, 255, 255), int((x1 - x0) * (y1 - y0)))
                << "margin " << x0 << "," << y0;
        EXPECT_EQ(firstColumnNotWhite(frame, 240), 20) << "the backdrop's left edge";

        // The arrow lies right of and below its tip at screen (100, 80), where the dialog put it.
        const auto arrow = [](std::uint32_t p) { return !rentest::near(p, 57, 109, 173); };
        // Dialog y 400 is screen y 480 - 400 = 80. Whatever differs from the backdrop's colour
        // counts as arrow, which takes in its outline and blended edges as well as its fill.
        EXPECT_GT(frame.count(100, 80, 120, 106, arrow), 150);
        EXPECT_EQ(frame.count(80, 70, 99, 110, arrow), 0) << "nothing left of the tip";
        // A picture flipped left to right would have the tip at x 640 - 100 = 540, in the middle
        // of this box.
        EXPECT_EQ(frame.count(520, 70, 560, 110, arrow), 0) << "nor where a mirror image would be";

        // The caption's glyphs in the font's colour, (1, 0.9, 0.2), around screen (320, 80).
        const auto yellow = [](std::uint32_t p) { return (p >> 16 & 0xFF) > 220 && (p >> 8 & 0xFF) > 190 && (p & 0xFF) < 110; };
        // The font's colour is about (255, 230, 51). The limits let in somewhat blended glyph
        // pixels, yet keep out white through its blue of 255 and the backdrop through its red of
        // 57.
        EXPECT_GT(frame.count(280, 64, 360, 100, yellow), 60);
        // Centred on 320, a line of 70 pixels runs from 285 to 355, so both boxes beside 280 to
        // 360 must be free of yellow. A caption aligned to its left or right end would spill into
        // one of them.
        EXPECT_EQ(frame.count(130, 64, 280, 120, yellow) + frame.count(360, 64, 400, 120, yellow), 0)
            << "a line of some 70 pixels";
    });
}

TEST(VLGuiOffsetScaffoldRoot, MovingItsOffsetMovesWhatItHoldsWithoutTouchingIt)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& dialog = widgetTest();
        const VLGuiScaffoldRoot root(dialog);
        // The content of a view at dialog (200, 300), depth 2: the test button at (10, 0) in it.
        VLGuiOffsetScaffoldRoot view(root, MexTransform2d(MexPoint2d(200, 300)), 2);
        EXPECT_EQ(view.scene(), root.scene());
        auto* pButton = new VLGuiDialogArt("button", MexTransform2d(MexPoint2d(10, 0)), 1, MexVec3(1, 1, 1), view);
        const MexTransform3d placed = pButton->localTransform();
        // The item's transform is relative to the view, whose frame already has the turned axes,
        // so its own axes are plain and its offsets negative. From the view's place at scene (2,
        // 200, 300), local (-1, -10, 0) leads to scene (3, 210, 300).
        EXPECT_EQ(text(placed), "x (1, 0, 0) y (0, 1, 0) z (0, 0, 1) at (-1, -10, 0)");
        EXPECT_EQ(text(view.scaffoldPoint(placed.position())), "(10, 0)");
        EXPECT_EQ(view.depthOf(placed.position()), 1.0f);
        // Depths in the view add to the view's own: 1 + 2 = 3 in the dialog's range.
        // EXPECT_FLOAT_EQ allows for rounding in that sum.
        EXPECT_FLOAT_EQ(view.normalisedDepth(1), root.normalisedDepth(3));
        // The pointer over the button's middle: dialog (210, 300), screen (210, 180).
        EXPECT_EQ(text(view.screenToScaffold(MexPoint2d(210, 180))), "(10, 0)");
        // The view's zero point takes on the offset before y is reflected, so it comes out at
        // (200, -300).
        MexTransform2d reflected = view.reflectedTransform(MexTransform2d());
        MexPoint2d origin;
        reflected.transform(origin);
        EXPECT_EQ(text(origin), "(200, -300)");

        app.frame();
        const rentest::Frame before = screentest::picture("offset_root_before");
        // The button's plate of 128 x 32 around screen (210, 180).
        EXPECT_EQ(firstColumnNotWhite(before, 180), 146);
        // Only the offset's x changes, from 200 to 205. The button is neither rebuilt nor given a
        // new transform.
        view.setOffset(MexTransform2d(MexPoint2d(205, 300)));
        app.frame();
        const rentest::Frame after = screentest::picture("offset_root_moved");
        // The plate's left edge was 210 - 128 / 2 = 146, and the move of 5 brings it to 151.
        EXPECT_EQ(firstColumnNotWhite(after, 180), 151);
        int differing = 0;
        // The box holds the whole plate, columns 146 to 274 and rows 164 to 196, with white around
        // it. Pixels are compared exactly, so a move that resampled the art would show up as a
        // difference.
        for (std::uint32_t y = 150; y < 210; ++y)
            for (std::uint32_t x = 130; x < 300; ++x)
                differing += after.at(x + 5, y) != before.at(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << "the same picture 5 pixels to the right";
        EXPECT_EQ(text(pButton->localTransform()), text(placed)) << "the item itself does not move";
        // The pointer has to follow the view: screen (215, 180) is dialog (215, 300), and less the
        // offset (205, 300) that is again (10, 0).
        EXPECT_EQ(text(view.screenToScaffold(MexPoint2d(215, 180))), "(10, 0)");
    });
}

TEST(VLGuiScaffoldRoot, ShowsItsSceneOnceAndSharesTheLockOfATextureGroup)
{
    screentest::runScreen([](ScreenApp&) {
        // Counts are taken relative to this one, so scenes that the started GUI already shows do
        // not matter.
        const int before = scenesShown();
        VLGuiScaffoldRoot first(widgetTest());
        EXPECT_TRUE(first.isShown());
        EXPECT_EQ(scenesShown(), before + 1);
        first.show();
        EXPECT_EQ(scenesShown(), before + 1) << "shown twice, drawn once";
        first.hide();
        // Hiding twice must remove the scene once and leave the other scenes alone, just as
        // showing twice adds it once.
        first.hide();
        EXPECT_FALSE(first.isShown());
        EXPECT_EQ(scenesShown(), before);
        first.show();
        EXPECT_EQ(scenesShown(), before + 1);

        // Both roots lock the demo's group "permanent", one flag for both.
        const RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
        ASSERT_NE(sets.set("permanent"), nullptr);
        EXPECT_TRUE(sets.isLoaded("permanent"));
        EXPECT_TRUE(sets.set("permanent")->isLocked());
        {
            // A root shows itself and locks its texture groups when it is built, so no show call
            // is needed here.
            VLGuiScaffoldRoot second(widgetTest());
            second.releaseTextureGroups();
            EXPECT_FALSE(sets.set("permanent")->isLocked()) << "unlocked for the first root too";
            // Hiding first makes the next call a change from hidden to shown, which is where the
            // lock is expected to be taken again.
            second.hide();
            second.show();
            EXPECT_TRUE(sets.set("permanent")->isLocked()) << "showing again locks it again";
        }
        // The lock is a flag and not a count of holders: the first root is still shown, yet the
        // end of the second clears it. Code that relies on the lock must not assume that another
        // root keeps it.
        EXPECT_FALSE(sets.set("permanent")->isLocked()) << "the second root released it when it went";
        EXPECT_EQ(scenesShown(), before + 1);
    });
}

TEST(VLGuiScaffoldRoot, ADialogWithAnEnvironmentFileIsLitByIt)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs("dialog Lit\n{\n    environment_file data/environments/greenvale.env\n}\n");
        RecordingReporter reporter;
        setErrorReporter(&reporter);
        {
            // The inner block ends the root while the reporter is still installed, so messages
            // from its teardown are collected too.
            const VLGuiScaffoldRoot root(VLGuiDialogDataRepository::instance().dialogData("Lit"));
            app.frames(2);
            const rentest::Frame frame = screentest::picture("scaffold_root_lit");
            // The test puts no item into the dialog, so the middle pixel shows what the scene
            // draws from its environment alone and not the white of the unlit dialog.
            EXPECT_TRUE(rentest::near(frame.at(320, 240), 90, 110, 140)) << std::hex << frame.at(320, 240);
        }
        setErrorReporter(nullptr);
        // The streamed part is evaluated when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(reporter.texts.empty()) << reporter.texts.front();
    });
}
