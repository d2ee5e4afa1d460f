// Black boards on the screen: the plate's border keeps its pixels whatever the text, a longer text
// widens it about the board's origin and a second line extends it downwards; boards of one model
// keep their own layouts; an item without a text depth.

#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/entityrepository.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// The board texture's border and inside (board_b.tga).
bool border(std::uint32_t p)
{
    return rentest::near(p, 200, 190, 150);
}

// How many pixels from (x, y) on, a step (dx, dy) each, pass the test.
int run(const rentest::Frame& frame, int x, int y, int dx, int dy, bool (*test)(std::uint32_t))
{
    int n = 0;
    while (x >= 0 && y >= 0 && x < int(frame.width) && y < int(frame.height) && test(frame.at(x, y)))
    {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

// The plate on the screen, found from a point inside it: its outer edges (the first and last
// border pixels of the row and the column through the point) and its border's widths.
struct Plate
{
    int left = -1, right = -1, top = -1, bottom = -1;
    int leftBorder = 0, rightBorder = 0, topBorder = 0, bottomBorder = 0;
};

Plate plateThrough(const rentest::Frame& frame, int x, int y)
{
    Plate plate;
    for (int at = x; at >= 0; --at)
        if (border(frame.at(at, y)))
            plate.left = at;
    for (int at = x; at < int(frame.width); ++at)
        if (border(frame.at(at, y)))
            plate.right = at;
    for (int at = y; at >= 0; --at)
        if (border(frame.at(x, at)))
            plate.top = at;
    for (int at = y; at < int(frame.height); ++at)
        if (border(frame.at(x, at)))
            plate.bottom = at;
    if (plate.left >= 0)
        plate.leftBorder = run(frame, plate.left, y, 1, 0, border);
    if (plate.right >= 0)
        plate.rightBorder = run(frame, plate.right, y, -1, 0, border);
    if (plate.top >= 0)
        plate.topBorder = run(frame, x, plate.top, 0, 1, border);
    if (plate.bottom >= 0)
        plate.bottomBorder = run(frame, x, plate.bottom, 0, -1, border);
    return plate;
}

std::string describe(const Plate& plate)
{
    std::ostringstream out;
    out << "plate x " << plate.left << " to " << plate.right << ", y " << plate.top << " to " << plate.bottom
        << "; borders " << plate.leftBorder << " " << plate.rightBorder << " " << plate.topBorder << " "
        << plate.bottomBorder;
    return out.str();
}

// The board's own plate vertex in dialog units relative to the board: (x, y) = (-scene y, scene z).
MexPoint2d corner(const VLGuiBlackBoard& board, std::uint16_t vertex)
{
    const MexPoint3d p = const_cast<RenMesh*>(board.plate())->vertex(vertex).position();
    return MexPoint2d(-p.y(), p.z());
}

// Forty characters, two blanks first, so that the column just inside the text's left edge meets
// no glyph.
const char* const LONG_TEXT = "  The board widens to hold longer texts.";
} // namespace

TEST(VLGuiBlackBoard, TheBorderKeepsItsPixelsAndTheTextWidensThePlateAboutItsOriginAndLinesDownwards)
{
    screentest::runScreen([](ScreenApp& app) {
        ASSERT_EQ(std::string(LONG_TEXT).size(), 40u);
        const VLGuiScaffoldRoot root(widgets());
        const VLGuiDialogItemData& item = widgets().itemData("Board");
        // The origin at dialog (320, 300): screen (320, 180), the text hanging below it.
        auto* pBoard = new VLGuiBlackBoard(item, MexTransform2d(MexPoint2d(320, 300)), item.depth(), root);
        ASSERT_NE(pBoard->plate(), nullptr);
        EXPECT_EQ(std::string(pBoard->text().c_str()), " ");

        // With a pixel of one dialog unit the 8-texel border and the 4 texels of plate inside it
        // give margins of 12.25 on each side.
        const MexPoint2d outer = corner(*pBoard, 3), inner = corner(*pBoard, 7);
        const MexPoint2d outerTop = corner(*pBoard, 1), innerTop = corner(*pBoard, 4);
        EXPECT_FLOAT_EQ(outer.x() - inner.x(), -12.25f);
        EXPECT_FLOAT_EQ(outer.y() - inner.y(), -12.25f);
        EXPECT_FLOAT_EQ(outerTop.x() - innerTop.x(), 12.25f);
        EXPECT_FLOAT_EQ(outerTop.y() - innerTop.y(), 12.25f);
        EXPECT_FLOAT_EQ(innerTop.y(), 0.0f) << "the text hangs below the origin";
        EXPECT_FLOAT_EQ(inner.x(), -innerTop.x()) << "centred on it";

        app.frames(2);
        const Plate blank = plateThrough(screentest::picture("board_blank"), 320, 184);
        SCOPED_TRACE(describe(blank));
        for (int width : {blank.leftBorder, blank.rightBorder, blank.topBorder, blank.bottomBorder})
            EXPECT_NEAR(width, 8, 1);
        EXPECT_NEAR(blank.top, 180 - 12, 1);
        EXPECT_NEAR((blank.left + blank.right) / 2.0, 319.5, 1);

        pBoard->setText(LONG_TEXT);
        app.frames(2);
        const rentest::Frame longFrame = screentest::picture("board_long");
        const float textLeft = corner(*pBoard, 7).x();
        const Plate wide = plateThrough(longFrame, int(320 + textLeft + 2), 184);
        SCOPED_TRACE(describe(wide));
        for (int width : {wide.leftBorder, wide.rightBorder, wide.topBorder, wide.bottomBorder})
            EXPECT_NEAR(width, 8, 1);
        EXPECT_GT(wide.right - wide.left, blank.right - blank.left + 200);
        EXPECT_NEAR(blank.left - wide.left, wide.right - blank.right, 1) << "wider on both sides alike";
        EXPECT_NEAR(wide.top, blank.top, 1);
        EXPECT_NEAR(wide.bottom, blank.bottom, 1);

        // A second line: the top stays, the bottom moves down by a line.
        const float oneLine = corner(*pBoard, 7).y();
        pBoard->setText("  Two lines\n  of text");
        EXPECT_FLOAT_EQ(corner(*pBoard, 7).y(), 2 * oneLine);
        app.frames(2);
        const Plate twoLines =
            plateThrough(screentest::picture("board_two_lines"), int(320 + corner(*pBoard, 7).x() + 2), 184);
        SCOPED_TRACE(describe(twoLines));
        EXPECT_NEAR(twoLines.top, blank.top, 1);
        EXPECT_NEAR(twoLines.bottom - blank.bottom, -oneLine, 1);
        EXPECT_NEAR(twoLines.bottomBorder, 8, 1);
    });
}

TEST(VLGuiBlackBoard, TwoBoardsOfOneModelKeepTheirOwnLayoutsAndLeaveTheModelAsItWas)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiScaffoldRoot root(widgets());
        const VLGuiDialogItemData& item = widgets().itemData("Board");
        CtlCountedPtr<W4dEntity> prototype;
        W4dEntityRepository::instance().prototypeEntity(&prototype, item.model());
        ASSERT_TRUE(prototype.isSet() && prototype->hasPhysicalObject());
        const auto& model = static_cast<const RenFixedMeshInstance&>(prototype->physicalObject()->meshInstance(0));
        RenMesh& modelMesh = const_cast<RenMesh&>(model.mesh());
        const MexPoint3d modelCorner = modelMesh.vertex(1).position();

        auto* pShort = new VLGuiBlackBoard(item, MexTransform2d(MexPoint2d(320, 400)), item.depth(), root);
        auto* pLong = new VLGuiBlackBoard(item, MexTransform2d(MexPoint2d(320, 200)), item.depth(), root);
        pShort->setText("  Short");
        pLong->setText(LONG_TEXT);
        EXPECT_NE(pShort->plate(), pLong->plate());
        EXPECT_EQ(modelMesh.vertex(1).position(), modelCorner) << "the model's plate does not move";

        app.frames(2);
        const rentest::Frame frame = screentest::picture("board_two_of_one_model");
        const float shortWidth = corner(*pShort, 1).x() - corner(*pShort, 3).x();
        const float longWidth = corner(*pLong, 1).x() - corner(*pLong, 3).x();
        EXPECT_GT(longWidth, shortWidth + 200);
        const Plate shortPlate = plateThrough(frame, int(320 + corner(*pShort, 7).x() + 2), 84);
        const Plate longPlate = plateThrough(frame, int(320 + corner(*pLong, 7).x() + 2), 284);
        EXPECT_NEAR(shortPlate.right - shortPlate.left + 1, shortWidth, 1.5) << describe(shortPlate);
        EXPECT_NEAR(longPlate.right - longPlate.left + 1, longWidth, 1.5) << describe(longPlate);
    });
}

TEST(VLGuiBlackBoard, ItemsWithoutATextDepthOrAPlateAreWarnedOf)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs("dialog Boards\n{\n    model_file models/gui/widgets.lod\n    item Flat\n    {\n"
                                "        model board\n        font gui/fonts/dejavu16.fnt\n    }\n"
                                "    item Plain : board\n    {\n        model compound_knob\n    }\n}\n");
        const VLGuiDialogData& boards = VLGuiDialogDataRepository::instance().dialogData("Boards");
        const VLGuiScaffoldRoot root(boards);
        std::ostringstream errors;
        BaseUserError::instance().setStream(&errors);
        const VLGuiDialogItemData& item = boards.itemData("Flat");
        auto* pBoard = new VLGuiBlackBoard(item, item.position(), item.depth(), root);
        BaseUserError::instance().setStream(nullptr);
        EXPECT_NE(errors.str().find("The item 'flat' of the dialog 'boards' has no Text_Relative_Depth"),
                  std::string::npos)
            << errors.str();
        ASSERT_NE(pBoard->plate(), nullptr);
        // The text's runs hang under the board at its own depth.
        pBoard->setText("Flat");
        const W4dEntity* pRun = pBoard->pFirstChild();
        ASSERT_NE(pRun, nullptr);
        EXPECT_FLOAT_EQ(pRun->localTransform().position().x(), 0.0f);

        // A model of four vertices: the text alone.
        BaseUserError::instance().setStream(&errors);
        auto* pPlain = new VLGuiBlackBoard(boards.itemData("Plain"), item.position(), item.depth(), root);
        BaseUserError::instance().setStream(nullptr);
        EXPECT_EQ(pPlain->plate(), nullptr);
        pPlain->setText("Plain");
        EXPECT_NE(pPlain->pFirstChild(), nullptr);
        EXPECT_NE(errors.str().find("The item 'plain' of the dialog 'boards' names the model 'compound_knob', which "
                                    "has no plate of eight vertices"),
                  std::string::npos)
            << errors.str();
    });
}
