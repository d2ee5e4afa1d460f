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
#include "game/screens/core/radiobuttonex.hpp"
#include "game/screens/core/radiobuttongroup.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/togglebutton.hpp"

#include "gui/autotabnavigator.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using screentest::ScreenApp;

namespace
{
// The backdrop's flat colour (tools/gui/core.py).
bool backdrop(std::uint32_t p)
{
    // The checks below rest on this: a pixel counts as a widget's when it is not this colour.
    return rentest::near(p, 57, 109, 173);
}
} // namespace

// Builds the widgets over one backdrop, takes a single picture and reads it at fixed points. A
// widget that draws nothing leaves the backdrop at its point and fails. Wrong colours or text
// there would still pass.
TEST(VLGuiWidgets, TheWidgetTestDialogShowsOneOfEach)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
        // Declared ahead of the ring, portrait, toggle, group and radio buttons, so it is
        // destroyed after them.
        VLGuiDialogScaffold scaffold(widgets, true);
        VLGuiScaffoldRoot& root = scaffold.root();
        // Needed by the spot checks: without it an empty spot would show some other colour and
        // pass as a widget.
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
        // Has to be too long for one line, as the last check looks for pixels of a second one.
        pWrap->setText("A wrapping text of at most two lines, which cuts off what does not fit.");
        // The scrolls, the toggle and a row of radio buttons, the ally's selected.
        auto* pScroll = new VLGuiScroll(widgets.itemData("Scroll"), root);
        pScroll->setText("A scroll of text");
        new VLGuiScroll(widgets.itemData("Fixed_Scroll"), root);
        const VLGuiDialogItemData& toggleItem = widgets.itemData("Toggle");
        VLGuiToggleButton toggle(root.itemTransform(toggleItem.position(), toggleItem.depth()), scaffold);
        // The toggle has no look until it is given a model, so its spot would stay backdrop
        // without this call.
        toggle.setModel(toggleItem);
        // Stands before the vector of radio buttons, so the buttons, which are given its address,
        // are destroyed first.
        VLGuiRadioButtonGroup group(scaffold, 0);
        std::vector<std::unique_ptr<VLGuiRadioButtonEx>> radios;
        for (const char* tag : {"Disposition_Party_Member", "Disposition_Ally", "Disposition_Neutral",
                                "Disposition_Enemy", "Chat_Button"})
            radios.push_back(std::make_unique<VLGuiRadioButtonEx>(widgets.itemData(tag), widgets, root,
                                                                  scaffold.commandGroup(), &group,
                                                                  &scaffold.navigator()));
        // Index 1 follows the order of the tags above, where Disposition_Ally is second;
        // reordering them selects another button.
        group.select(radios[1].get());
        // Keeps the pointer off the spots read below, the nearest being the chat radio's, 24
        // pixels higher. A pointer drawn over a spot could pass for a widget.
        app.moveMouse(600, 460);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("widget_test");

        // Screen points of each: the board's border left of its text, the frame's canvas, the
        // ring's middle, the portrait's face, the groove, the knob, the edit box's field, the
        // scrolls' borders, the toggle and two radio buttons; then the wrapping text's second line.
        struct Spot
        {
            const char* widget;
            std::uint32_t x, y;
        };
        // These are screen points, with y counted down from the top, while an item's y counts up:
        // the toggle's item at (560, 210) is read at 480 - 210 = 270.
        for (const Spot& spot : {Spot{"board", 82, 58}, Spot{"frame", 480, 100}, Spot{"ring", 137, 230},
                                 Spot{"portrait", 220, 226}, Spot{"groove", 520, 230}, Spot{"knob", 430, 230},
                                 Spot{"edit box", 425, 390}, Spot{"scroll", 300, 132},
                                 Spot{"fixed scroll", 20, 470}, Spot{"toggle", 560, 270}, Spot{"radio", 492, 436},
                                 Spot{"chat radio", 600, 436}})
            EXPECT_FALSE(backdrop(frame.at(spot.x, spot.y))) << spot.widget << " at " << spot.x << ", " << spot.y;
        // The control for the spots: it fails if the backdrop is not drawn, when each of them
        // could pass with no widget there.
        EXPECT_TRUE(backdrop(frame.at(320, 300))) << "the backdrop between them";
        // Counts over a band, since a single point could fall between letters; 21 differing pixels
        // are enough.
        EXPECT_GT(frame.count(40, 306, 240, 322, [](std::uint32_t p) { return !backdrop(p); }), 20)
            << "the wrapping text's second line";
    });
}
