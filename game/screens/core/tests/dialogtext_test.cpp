// Dialog texts on the screen: where each alignment puts a line, that it reads left to right, when
// it is laid out again, how a text is cut to a width, and which texts the pointer can pick.

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/commandgroup.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/pushbutton.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "gui/w4dtext.hpp"
#include "world/specialentities.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using screentest::ScreenApp;

namespace
{
// Texts in the yellow caption font on the white of a dialog without an environment; the fonts'
// textures are in the group "permanent".
const char* const TEXT_DIALOGS = R"(dialog Texts
{
    texture_group permanent
    model_file models/gui/core.lod
    item Cursor : cursor
    item Left
    {
        position 320 400
        depth 2
        font gui/fonts/caption_focus.fnt
        halign left
    }
    item Right
    {
        position 320 300
        depth 2
        font gui/fonts/caption_focus.fnt
        halign right
    }
    item Centre
    {
        position 320 200
        depth 2
        font gui/fonts/caption_focus.fnt
        halign centre
    }
    item Solid
    {
        position 100 100
        depth 2
        font gui/fonts/caption_focus.fnt
        halign left
    }
    item Not_Solid_Alone
    {
        position 100 60
        depth 2
        font gui/fonts/caption_focus.fnt
        halign left
        not_solid
    }
    item Not_Solid_Valued
    {
        position 400 60
        depth 2
        font gui/fonts/caption_focus.fnt
        halign left
        not_solid no
    }
}
)";

// The lookup finds the dialog only once it has been read, so each test calls
// readDialogs(TEXT_DIALOGS) before its first call here.
const VLGuiDialogData& texts()
{
    return VLGuiDialogDataRepository::instance().dialogData("Texts");
}

// Ink is whatever is not near the white background, whatever its own colour. Yellow differs from
// white mainly in its blue channel, so that channel decides for these letters.
bool inked(std::uint32_t p)
{
    return !rentest::near(p, 255, 255, 255);
}

// The first and last inked columns of the rows y0 to y1; (-1, -1) when none.
std::pair<int, int> inkedColumns(const rentest::Frame& frame, std::uint32_t y0, std::uint32_t y1)
{
    // -1 stands for no ink found yet. It can't clash with a real column, as those start at 0. Row
    // y1 itself is not looked at.
    int first = -1, last = -1;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = 0; x < frame.width; ++x)
            if (inked(frame.at(x, y)))
            {
                // The scan goes row by row, so a lower row may start further left than the ones
                // above: ink from column 12 in one row and from 9 in the next gives 9. The last
                // column is widened in the same way.
                if (first < 0 || int(x) < first)
                    first = int(x);
                last = std::max(last, int(x));
            }
    return {first, last};
}

// A button that does nothing when clicked. The picking test needs it only as something that can be
// hovered.
class PlainButton : public GuiPushButton
{
public:
    using GuiPushButton::GuiPushButton;

protected:
    void clicked() override {}
};
} // namespace

TEST(VLGuiDialogText, EachAlignmentPutsTheLineAtItsItemAndItReadsLeftToRight)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs(TEXT_DIALOGS);
        const VLGuiScaffoldRoot root(texts());
        // Each hangs below its item's point: dialog y 400 is screen y 80 on.
        new VLGuiDialogText(texts().itemData("Left"), root, "Velmora");
        // The same word in the same font as the left one, so the three lines differ in their
        // alignment alone and their extents can be compared.
        new VLGuiDialogText(texts().itemData("Right"), root, "Velmora");
        auto* pCentre = new VLGuiDialogText(texts().itemData("Centre"), root, "Velmora");
        app.frames(2);
        const rentest::Frame frame = screentest::picture("dialog_text_alignments");
        // Screen rows count down from the top of 480, so the items at dialog y 400, 300 and 200
        // hang from rows 80, 180 and 280. Each band starts 4 rows above its line and is 24 rows
        // high, which keeps the other two lines out of it.
        const std::pair<int, int> left = inkedColumns(frame, 76, 100);
        const std::pair<int, int> right = inkedColumns(frame, 176, 200);
        const std::pair<int, int> centre = inkedColumns(frame, 276, 300);
        // Adding 0.5 before the cut to int rounds to the nearest pixel: 63.6 gives 64. The width
        // of one line serves for all three.
        const int width = int(pCentre->width() + 0.5);
        // With a width near zero the left and right edges would fall together and the checks below
        // would tell the alignments apart no more.
        EXPECT_GT(width, 40);
        EXPECT_NEAR(left.first, 320, 2) << "left starts at the item";
        EXPECT_NEAR(left.second, 320 + width, 3);
        EXPECT_NEAR(right.second, 320, 3) << "right ends at the item";
        EXPECT_NEAR(right.first, 320 - width, 2);
        // Dividing by 2.0 keeps the half pixel: columns 289 and 352 have their middle at 320.5,
        // not 320.
        EXPECT_NEAR((centre.first + centre.second) / 2.0, 320, 2) << "centred on it";
        EXPECT_NEAR(centre.second - centre.first, left.second - left.first, 1);

        // "L" as read: its stem on the left from top to bottom, its foot to the right at the bottom.
        pCentre->setText("L");
        app.frames(2);
        const rentest::Frame letter = screentest::picture("dialog_text_letter");
        int top = -1, bottom = -1;
        // Each pass counts ink in a single row, within 20 columns of the item's x. The rows from
        // 270 to 309 surround the line at 280 and stay clear of the right-aligned text above it.
        for (std::uint32_t y = 270; y < 310; ++y)
            if (letter.count(300, y, 340, y + 1, inked) > 0)
            {
                if (top < 0)
                    top = int(y);
                bottom = int(y);
            }
        // This has to stop the test when no ink was found: top and bottom would both be -1, and
        // the conversions to unsigned below would turn them into huge row numbers.
        ASSERT_GT(bottom - top, 6);
        // The top three rows of an "L" hold only its stem, the last two rows its foot. The end row
        // is exclusive, hence bottom + 1: for a bottom of 295 the foot is read from rows 294 and
        // 295.
        const std::pair<int, int> stem = inkedColumns(letter, std::uint32_t(top), std::uint32_t(top + 3));
        const std::pair<int, int> foot = inkedColumns(letter, std::uint32_t(bottom - 1), std::uint32_t(bottom + 1));
        // A mirrored letter would have its stem at the foot's right end and fail here.
        EXPECT_NEAR(stem.first, foot.first, 1) << "the stem at the foot's left end";
        EXPECT_GT(foot.second - stem.second, 3) << "the foot runs to the right";
    });
}

TEST(VLGuiDialogText, TheSameTextBuildsNothingAgainAndAWidthCutsTheTextToFit)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(TEXT_DIALOGS);
        const VLGuiScaffoldRoot root(texts());
        VLGuiDialogText* pText = new VLGuiDialogText(texts().itemData("Left"), root, "Velmora");
        ASSERT_FALSE(pText->w4dText().entities().empty());
        W4dCustom* pRun = pText->w4dText().entities().front();
        // The mark tells a kept entity from a new one. The pointer alone would not do, since a
        // rebuilt entity could be given the address of the one just freed.
        pRun->clientData(77);
        pText->setText("Velmora");
        // front() on an empty list is undefined, so an empty one has to end the test first.
        ASSERT_FALSE(pText->w4dText().entities().empty());
        EXPECT_EQ(pText->w4dText().entities().front(), pRun);
        EXPECT_EQ(pRun->clientData(), 77u) << "the same text builds nothing";

        float width = 0, height = 0;
        // Measured while "Velmora" is still shown, so the sizes compared below come from measure
        // and not from the text's own layout.
        pText->measure("Velmora 2", &width, &height);
        EXPECT_EQ(pText->width(), pText->width());
        pText->setText("Velmora 2");
        EXPECT_FLOAT_EQ(float(pText->width()), width) << "measured again after the change";
        EXPECT_FLOAT_EQ(float(pText->height()), height);
        EXPECT_EQ(std::string(pText->text().c_str()), "Velmora 2");

        // The heights are not needed from here on; each call just overwrites the same variable.
        float whole = 0, dots = 0, start = 0;
        pText->measure("Velmora", &whole, &height);
        pText->measure("...", &dots, &height);
        pText->measure("Vel", &start, &height);
        // One limit, with the text expected for it and the width expected back.
        struct Cut
        {
            double maxWidth;
            const char* result;
            float width;
        };
        // A limit equal to the whole width still fits. With "Vel" 30 wide and the dots 9, a limit
        // of 39.01 leaves room for "Vel..." at 39 but for no further letter; the 0.01 absorbs
        // rounding between float and double. Below the width of the dots nothing is left to cut,
        // so they come back alone, wider than the limit.
        const Cut cuts[] = {
            {whole, "Velmora", whole},
            {whole + 100, "Velmora", whole},
            {start + dots + 0.01, "Vel...", start + dots},
            {dots / 2, "...", dots},
            {0, "...", dots},
        };
        for (const Cut& cut : cuts)
        {
            string result;
            // The cut text goes to result and its width is returned; the text on the screen is not
            // touched, whatever the function's name suggests.
            EXPECT_FLOAT_EQ(pText->setTextTruncated("Velmora", &result, cut.maxWidth, "..."), cut.width) << cut.maxWidth;
            EXPECT_EQ(std::string(result.c_str()), cut.result) << cut.maxWidth;
        }
        EXPECT_EQ(std::string(pText->text().c_str()), "Velmora 2") << "the shown text stays";
    });
}

TEST(VLGuiDialogText, OnlyTextsWithoutNotSolidArePicked)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs(TEXT_DIALOGS);
        VLGuiDialogScaffold scaffold(texts(), true);
        struct Case
        {
            const char* tag;
            int x, y;
            bool picked;
        };
        // The points lie 20 pixels right of each text's start and 8 below its item: dialog y 100
        // is screen y 380, so 388, and 60 is 420, so 428. The last case has "not_solid no" and is
        // still not picked: the entry counts by being there, not by its value.
        const Case cases[] = {
            {"Solid", 120, 388, true},
            {"Not_Solid_Alone", 120, 428, false},
            {"Not_Solid_Valued", 420, 428, false},
        };
        std::vector<std::unique_ptr<GuiW4dCursorTarget>> records;
        std::vector<PlainButton*> buttons;
        for (const Case& c : cases)
        {
            auto* pText = new VLGuiDialogText(texts().itemData(c.tag), scaffold.root(), "Velmora");
            // The flag on the text is checked apart from the hovering below, so a failure shows
            // whether the item was read wrongly or the picking went wrong.
            EXPECT_EQ(pText->w4dText().solid(), c.picked) << c.tag;
            buttons.push_back(new PlainButton(&scaffold.navigator()));
            records.push_back(std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), buttons.back(), false));
            records.back()->addEntity(pText);
        }
        // The pointer moves only after all the targets are in the group. The solid text comes
        // first, so the next case also shows that the hover ends when the pointer leaves for a
        // text that can't be picked.
        for (std::size_t i = 0; i < std::size(cases); ++i)
        {
            app.moveMouse(cases[i].x, cases[i].y);
            app.frames(2);
            EXPECT_EQ(buttons[i]->isHovered(), cases[i].picked) << cases[i].tag;
            EXPECT_EQ(scaffold.commandGroup().hoveredTarget() != nullptr, cases[i].picked) << cases[i].tag;
        }
        screentest::picture("dialog_text_picking");
        // The targets were made with the scaffold's command group and the buttons, so they go
        // while the scaffold still stands.
        records.clear();
    });
}
