// Scrolls on the screen: the parchment's borders keep their pixels, a fitting scroll grows with its
// text while a fixed one keeps its size, the text box lies about the position as the item's
// alignment says, "autocentre" puts the parchment's centre on its point, scrolls of one model keep
// their own sizes; items without a text depth or a parchment.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/entityrepository.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// The parchment's border and middle (scroll_b.tga), through 16-bit textures.
bool border(std::uint32_t p)
{
    return std::abs(int(p >> 16 & 0xFF) - 120) <= 6 && std::abs(int(p >> 8 & 0xFF) - 72) <= 6 &&
           std::abs(int(p & 0xFF) - 32) <= 6;
}

bool white(std::uint32_t p)
{
    return rentest::near(p, 255, 255, 255);
}

// A vertex of the scroll's own parchment in the scroll's frame, as (screen right, up).
MexPoint2d corner(const VLGuiScroll& scroll, std::uint16_t vertex)
{
    const MexPoint3d p = const_cast<RenMesh*>(scroll.parchment())->vertex(vertex).position();
    return MexPoint2d(-p.y(), p.z());
}

// The same in the dialog (the scrolls here are not scaled).
MexPoint2d dialogPoint(const VLGuiScroll& scroll, std::uint16_t vertex)
{
    const MexPoint3d at = scroll.localTransform().position();
    const MexPoint2d local = corner(scroll, vertex);
    return MexPoint2d(at.y() + local.x(), at.z() + local.y());
}

// The text box's extent: inner left (9) to inner right (10), inner top (9) to inner bottom (0).
float boxWidth(const VLGuiScroll& scroll)
{
    return corner(scroll, 10).x() - corner(scroll, 9).x();
}

float boxHeight(const VLGuiScroll& scroll)
{
    return corner(scroll, 9).y() - corner(scroll, 0).y();
}

// How many pixels from (x, y) on, a step dx each, pass the test.
int run(const rentest::Frame& frame, int x, int y, int dx, bool (*test)(std::uint32_t))
{
    int n = 0;
    for (; x >= 0 && x < int(frame.width) && test(frame.at(std::uint32_t(x), std::uint32_t(y))); x += dx)
        ++n;
    return n;
}

// A scroll item of the demo's parchment.
std::string scrollItem(const std::string& tag, const std::string& lines)
{
    return "    item " + tag + "\n    {\n        model scroll\n        font gui/fonts/scroll_ink.fnt\n"
           "        depth 5\n        MaxLines 4\n        width 300\n" +
           lines + "    }\n";
}

const char* const LONG_TEXT = "The scroll grows to hold a longer text";
} // namespace

TEST(VLGuiScroll, TheBordersKeepTheirPixelsAFittingScrollGrowsWithItsTextAndAFixedOneKeepsItsSize)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiScaffoldRoot root(dialog("Widget_Test"));
        auto* pScroll = new VLGuiScroll(dialog("Widget_Test").itemData("Scroll"), root);
        auto* pFixed = new VLGuiScroll(dialog("Widget_Test").itemData("Fixed_Scroll"), root);
        ASSERT_NE(pScroll->parchment(), nullptr);
        EXPECT_EQ(std::string(pScroll->text().c_str()), " ");
        EXPECT_TRUE(pScroll->fitsText());
        EXPECT_EQ(pScroll->anchor(), VLGuiScroll::CENTRED_THERE);
        EXPECT_FALSE(pScroll->repositions());

        // The 16-texel columns and rows at a pixel of one dialog unit, half a pixel wider each.
        EXPECT_FLOAT_EQ(corner(*pScroll, 12).x() - corner(*pScroll, 9).x(), -16.5f) << "left";
        EXPECT_FLOAT_EQ(corner(*pScroll, 7).x() - corner(*pScroll, 4).x(), 16.5f) << "right";
        EXPECT_FLOAT_EQ(corner(*pScroll, 12).y() - corner(*pScroll, 9).y(), 16.5f) << "top";
        EXPECT_FLOAT_EQ(corner(*pScroll, 7).y() - corner(*pScroll, 4).y(), -16.5f) << "bottom";
        // CENTRE: the box hangs below the position, centred on it.
        EXPECT_FLOAT_EQ(corner(*pScroll, 9).y(), 0.0f);
        EXPECT_FLOAT_EQ(corner(*pScroll, 9).x(), -corner(*pScroll, 10).x());
        EXPECT_EQ(pScroll->localTransform().position(), MexPoint3d(5, 300, 340));

        const auto measured = [](const VLGuiScroll& scroll) {
            float width = 0.0f, height = 0.0f;
            scroll.textWidget().measure(scroll.text().view(), &width, &height);
            return std::pair{width, height};
        };
        EXPECT_FLOAT_EQ(boxWidth(*pScroll), measured(*pScroll).first) << "the blank's width";
        const float blankWidth = boxWidth(*pScroll), blankHeight = boxHeight(*pScroll);

        app.frames(2);
        const rentest::Frame blank = screentest::picture("scroll_blank");
        // The row through the middle of the text box: screen y 480 - (340 - 8).
        const int rowY = 480 - 332;
        EXPECT_NEAR(run(blank, 300 - int(blankWidth / 2) - 1, rowY, -1, border), 16, 1);
        EXPECT_NEAR(run(blank, 300 + int(blankWidth / 2) + 1, rowY, 1, border), 16, 1);

        pScroll->setText(LONG_TEXT);
        pFixed->setText(LONG_TEXT);
        EXPECT_FLOAT_EQ(boxWidth(*pScroll), measured(*pScroll).first);
        EXPECT_FLOAT_EQ(boxHeight(*pScroll), measured(*pScroll).second);
        EXPECT_GT(boxWidth(*pScroll), blankWidth + 200);
        // Wrapped at the item's width of 240: two lines.
        EXPECT_EQ(std::string(pScroll->text().c_str()), "The scroll grows to hold a longer\ntext");
        EXPECT_LE(boxWidth(*pScroll), 240.0f);
        EXPECT_FLOAT_EQ(boxHeight(*pScroll), 2 * blankHeight);
        EXPECT_FLOAT_EQ(corner(*pScroll, 9).x(), -corner(*pScroll, 10).x()) << "still centred";
        EXPECT_FLOAT_EQ(boxWidth(*pFixed), 200.0f);
        EXPECT_FLOAT_EQ(boxHeight(*pFixed), 100.0f);

        app.frames(2);
        const rentest::Frame grown = screentest::picture("scroll_long");
        const int halfWidth = int(boxWidth(*pScroll) / 2);
        EXPECT_NEAR(run(grown, 300 - halfWidth - 1, rowY, -1, border), 16, 1);
        EXPECT_NEAR(run(grown, 300 + halfWidth + 1, rowY, 1, border), 16, 1);
        EXPECT_TRUE(white(grown.at(std::uint32_t(300 - halfWidth - 20), std::uint32_t(rowY)))) << "beyond the border";

        // The fixed scroll ends its box at its position, and its "autocentre 0 0" puts the
        // parchment's centre on the dialog's origin: a quarter of it in the screen's bottom left.
        EXPECT_FALSE(pFixed->fitsText());
        EXPECT_EQ(pFixed->anchor(), VLGuiScroll::ENDS_THERE);
        EXPECT_FLOAT_EQ(corner(*pFixed, 10).x(), 0.0f);
        const MexPoint2d low = dialogPoint(*pFixed, 1), high = dialogPoint(*pFixed, 15);
        EXPECT_NEAR((low.x() + high.x()) / 2, 0.0f, 1e-3f);
        EXPECT_NEAR((low.y() + high.y()) / 2, 0.0f, 1e-3f);
        EXPECT_NEAR(run(grown, int(high.x()) - 1, 479, -1, border), 16, 1) << "its right border";
        EXPECT_TRUE(white(grown.at(std::uint32_t(high.x()) + 2, 479)));
    });
}

TEST(VLGuiScroll, TheTextBoxLiesAboutThePositionByTheAlignmentAndAutocentrePutsTheCentreOnItsPoint)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs("dialog Scrolls\n{\n    texture_group permanent\n    model_file models/gui/widgets.lod\n" +
                                scrollItem("Left", "        position 40 440\n        halign left\n"
                                                   "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Right", "        position 600 340\n        halign right\n"
                                                    "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Centre", "        position 320 240\n        halign centre\n"
                                                     "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Centred", "        position 100 100\n        autocentre 320 110\n"
                                                      "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Not_Centred", "        position 100 100\n        autocentre 320 x\n"
                                                          "        Text_Relative_Depth -0.1\n") +
                                scrollItem("One_Value", "        position 100 100\n        autocentre 320\n"
                                                        "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Height_Not_A_Number", "        position 100 100\n        height 5x\n"
                                                                  "        Text_Relative_Depth -0.1\n") +
                                scrollItem("No_Depth", "        position 100 100\n") + "}\n");
        const VLGuiDialogData& scrolls = dialog("Scrolls");
        const VLGuiScaffoldRoot root(scrolls);
        struct Case
        {
            const char* tag;
            VLGuiScroll::Anchor anchor;
            // The box's inner left and right for a text of width w.
            float leftOfWidth, rightOfWidth;
        };
        for (const Case& c : {Case{"Left", VLGuiScroll::STARTS_THERE, 0.0f, 1.0f},
                              Case{"Right", VLGuiScroll::ENDS_THERE, -1.0f, 0.0f},
                              Case{"Centre", VLGuiScroll::CENTRED_THERE, -0.5f, 0.5f}})
        {
            SCOPED_TRACE(c.tag);
            auto* pScroll = new VLGuiScroll(scrolls.itemData(c.tag), root);
            pScroll->setText(std::string(c.tag) + " of the position");
            EXPECT_EQ(pScroll->anchor(), c.anchor);
            const float w = boxWidth(*pScroll);
            EXPECT_GT(w, 100.0f);
            EXPECT_FLOAT_EQ(corner(*pScroll, 9).x(), c.leftOfWidth * w);
            EXPECT_FLOAT_EQ(corner(*pScroll, 10).x(), c.rightOfWidth * w);
            EXPECT_FLOAT_EQ(corner(*pScroll, 9).y(), 0.0f);
        }
        app.frames(2);
        const rentest::Frame frame = screentest::picture("scroll_anchors");
        // The LEFT box starts at x 40 and the RIGHT one ends at x 600: their borders lie outside.
        EXPECT_NEAR(run(frame, 39, 480 - 432, -1, border), 16, 1);
        EXPECT_NEAR(run(frame, 600, 480 - 332, 1, border), 16, 1);
        EXPECT_TRUE(white(frame.at(618, 480 - 332)));

        // "autocentre" with two numbers centres the parchment on its point after every layout; with a
        // second value that is not a number, or a single value, the scroll stays where its item is.
        auto* pCentred = new VLGuiScroll(scrolls.itemData("Centred"), root);
        for (const char* text : {"Centred", "Centred on its point, however long the text"})
        {
            pCentred->setText(text);
            const MexPoint2d low = dialogPoint(*pCentred, 1), high = dialogPoint(*pCentred, 15);
            EXPECT_NEAR((low.x() + high.x()) / 2, 320.0f, 1e-3f) << text;
            EXPECT_NEAR((low.y() + high.y()) / 2, 110.0f, 1e-3f) << text;
        }
        for (const char* tag : {"Not_Centred", "One_Value"})
        {
            auto* pScroll = new VLGuiScroll(scrolls.itemData(tag), root);
            pScroll->setText(tag);
            EXPECT_FALSE(pScroll->repositions()) << tag;
            EXPECT_EQ(pScroll->localTransform().position(), MexPoint3d(5, 100, 100)) << tag;
            pScroll->visible(false);
        }
        // "width" alone, or with a "height" that is not a number, fits the text.
        auto* pFitting = new VLGuiScroll(scrolls.itemData("Height_Not_A_Number"), root);
        EXPECT_TRUE(pFitting->fitsText());
        pFitting->visible(false);
        app.frames(2);
        const rentest::Frame centred = screentest::picture("scroll_autocentre");
        const int halfWidth = int((dialogPoint(*pCentred, 15).x() - dialogPoint(*pCentred, 1).x()) / 2);
        EXPECT_NEAR(run(centred, 320 - halfWidth, 480 - 110, 1, border), 16, 1);
        EXPECT_NEAR(run(centred, 320 + halfWidth - 1, 480 - 110, -1, border), 16, 1);

        // Without "Text_Relative_Depth" the text stands at the parchment's depth, with a warning.
        std::ostringstream errors;
        BaseUserError::instance().setStream(&errors);
        auto* pFlat = new VLGuiScroll(scrolls.itemData("No_Depth"), root);
        BaseUserError::instance().setStream(nullptr);
        EXPECT_NE(errors.str().find("The item 'no_depth' of the dialog 'scrolls' has no Text_Relative_Depth"),
                  std::string::npos)
            << errors.str();
        EXPECT_FLOAT_EQ(pFlat->textWidget().localTransform().position().x(), 0.0f);
    });
}

TEST(VLGuiScroll, TwoScrollsOfOneModelKeepTheirOwnSizesAndAModelWithoutAParchmentShowsItsTextAlone)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs("dialog Pair\n{\n    texture_group permanent\n    model_file models/gui/widgets.lod\n" +
                                scrollItem("Upper", "        position 320 400\n        halign centre\n"
                                                    "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Lower", "        position 320 200\n        halign centre\n"
                                                    "        Text_Relative_Depth -0.1\n") +
                                scrollItem("Plain", "        position 320 100\n        halign centre\n"
                                                    "        Text_Relative_Depth -0.1\n        model compound_knob\n") +
                                "}\n");
        const VLGuiDialogData& pair = dialog("Pair");
        const VLGuiScaffoldRoot root(pair);
        CtlCountedPtr<W4dEntity> prototype;
        W4dEntityRepository::instance().prototypeEntity(&prototype, "scroll");
        ASSERT_TRUE(prototype.isSet() && prototype->hasPhysicalObject());
        RenMesh& modelMesh = const_cast<RenMesh&>(
            static_cast<const RenFixedMeshInstance&>(prototype->physicalObject()->meshInstance(0)).mesh());
        const MexPoint3d modelCorner = modelMesh.vertex(15).position();

        auto* pUpper = new VLGuiScroll(pair.itemData("Upper"), root);
        auto* pLower = new VLGuiScroll(pair.itemData("Lower"), root);
        pUpper->setText("Short");
        pLower->setText(LONG_TEXT);
        EXPECT_NE(pUpper->parchment(), pLower->parchment());
        EXPECT_EQ(modelMesh.vertex(15).position(), modelCorner) << "the model's parchment does not move";
        EXPECT_GT(boxWidth(*pLower), boxWidth(*pUpper) + 200);

        std::ostringstream errors;
        BaseUserError::instance().setStream(&errors);
        auto* pPlain = new VLGuiScroll(pair.itemData("Plain"), root);
        BaseUserError::instance().setStream(nullptr);
        EXPECT_EQ(pPlain->parchment(), nullptr);
        pPlain->setText("Plain");
        EXPECT_NE(errors.str().find("names the model 'compound_knob', which has no parchment of sixteen vertices"),
                  std::string::npos)
            << errors.str();

        app.frames(2);
        const rentest::Frame frame = screentest::picture("scroll_two_of_one_model");
        for (const VLGuiScroll* pScroll : {pUpper, pLower})
        {
            const int half = int(boxWidth(*pScroll) / 2);
            const int y = 480 - int(pScroll->localTransform().position().z()) + 8;
            EXPECT_NEAR(run(frame, 320 - half - 1, y, -1, border), 16, 1) << pScroll->text().c_str();
            EXPECT_NEAR(run(frame, 320 + half + 1, y, 1, border), 16, 1) << pScroll->text().c_str();
        }
    });
}
