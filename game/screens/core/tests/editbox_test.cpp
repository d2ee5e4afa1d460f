// Edit boxes driven through the window: typing, scrolling, the caret, clicks and the frame's states.

#include "game/screens/core/clipview.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/editbox.hpp"
#include "game/screens/core/offsetscaffoldroot.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <gtest/gtest.h>

using screentest::ScreenApp;

TEST(VLGuiEditBox, Explore)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& widgets = VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
        VLGuiDialogScaffold scaffold(widgets, true);
        new VLGuiDialogArt(widgets.itemData("Backdrop"), scaffold.root());
        auto* pBox = new VLGuiEditBox(widgets, widgets.itemData("Edit_Box"), scaffold);
        app.moveMouse(600, 460);
        app.frames(2);
        screentest::picture("idle");
        app.moveMouse(320, 390);
        app.frames(2);
        app.text("Hello <colour:red>world");
        app.frames(2);
        screentest::picture("typed");
        std::printf("focus %d text '%s' offset %f\n", pBox->hasFocus(), pBox->text().c_str(),
                    pBox->clipView().content().offset().position().x());
        app.text("abcdefghijabcdefghijabcdefghij");
        app.frames(2);
        screentest::picture("long");
        std::printf("offset %f\n", pBox->clipView().content().offset().position().x());
    });
}
