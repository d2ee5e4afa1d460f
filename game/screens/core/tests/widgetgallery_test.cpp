// Every widget of the widget test dialog on one screen, each where its item puts it.

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/multilinetext.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include <gtest/gtest.h>

using screentest::ScreenApp;

namespace
{
// The backdrop's flat colour (tools/gui/core.py).
bool backdrop(std::uint32_t p)
{
    return rentest::near(p, 57, 109, 173);
}
} // namespace

TEST(VLGuiWidgets, TheWidgetTestDialogShowsOneOfEach)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
        VLGuiDialogScaffold scaffold(widgets, true);
        VLGuiScaffoldRoot& root = scaffold.root();
        new VLGuiDialogArt(widgets.itemData("Backdrop"), root);
        const VLGuiDialogItemData& boardItem = widgets.itemData("Board");
        auto* pBoard = new VLGuiBlackBoard(boardItem, boardItem.position(), boardItem.depth(), root);
        pBoard->setText("A board of text");
        new VLGuiBevelledFrame(widgets.itemData("Frame"), root);
        std::unique_ptr<VLGuiRingModel> ring = makeRingModel(root, widgets.itemData("Ring"));
        ring->setRace(3);
        std::unique_ptr<VLGuiPortraitModel> portrait = makePortraitModel(root, widgets.itemData("Portrait"));
        new VLGuiDialogArt(widgets.itemData("Compound_Groove"), root);
        new VLGuiDialogArt(widgets.itemData("Compound_Knob"), root);
        auto* pEdit = new VLGuiEditBox(widgets, widgets.itemData("Edit_Box"), scaffold);
        pEdit->setText("An edit box");
        auto* pWrap = new VLGuiMultiLineText(widgets.itemData("Wrap_Text"), root, VLGuiMultiLineText::WRAP);
        pWrap->setText("A wrapping text of at most two lines, which cuts off what does not fit.");
        app.moveMouse(600, 460);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("widget_test");

        // Screen points of each: the board's border left of its text, the frame's canvas, the
        // ring's middle, the portrait's face, the groove, the knob, the edit box's field and the
        // wrapping text's second line.
        struct Spot
        {
            const char* widget;
            std::uint32_t x, y;
        };
        for (const Spot& spot : {Spot{"board", 82, 58}, Spot{"frame", 480, 100}, Spot{"ring", 137, 230},
                                 Spot{"portrait", 220, 226}, Spot{"groove", 520, 230}, Spot{"knob", 430, 230},
                                 Spot{"edit box", 425, 390}})
            EXPECT_FALSE(backdrop(frame.at(spot.x, spot.y))) << spot.widget << " at " << spot.x << ", " << spot.y;
        EXPECT_TRUE(backdrop(frame.at(320, 300))) << "the backdrop between them";
        EXPECT_GT(frame.count(40, 306, 240, 322, [](std::uint32_t p) { return !backdrop(p); }), 20)
            << "the wrapping text's second line";
    });
}
