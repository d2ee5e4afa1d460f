// Every widget of the widget test dialog on one screen.

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/blackboard.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <iostream>

using screentest::ScreenApp;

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
        app.moveMouse(600, 460);
        app.frames(2);
        rentest::Frame f = screentest::picture("widget_test");
        std::cerr << std::hex << f.at(137, 230) << " " << f.at(83, 230) << std::endl;
        ring->setRace(0);
        app.frames(2);
        f = screentest::picture("widget_test2");
        std::cerr << std::hex << f.at(137, 230) << " " << f.at(83, 230) << std::endl;
        std::cerr << "folder " << testsupport::workDir() << std::endl;
    });
}
