// The toggle button driven by the pointer: its look follows pressed, under the pointer and
// neither; a press released outside is no click; a new model swaps the looks; an item without
// its looks; its tooltip from the provider, hidden by a new model and let go by a button that goes.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/togglebutton.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "base/usererror.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

using widgettest::Rgb;
using widgettest::rgb;
using widgettest::within;

// The looks (tools/gui/widgets.py), through 16-bit textures.
constexpr Rgb NORMAL{128, 48, 128}, OVER{112, 176, 240}, PRESSED{240, 128, 32}, WHITE{255, 255, 255};



// The toggle of Widget_Test stands at dialog (560, 210), screen (560, 270), 64 x 32; its look is
// read above and left of the pointer's tip.
constexpr int X = 560, Y = 270;
constexpr std::uint32_t LOOK_X = 540, LOOK_Y = 262;

MexTransform3d placementOf(const VLGuiDialogScaffold& scaffold, const VLGuiDialogItemData& item)
{
    return scaffold.root().itemTransform(item.position(), item.depth());
}
} // namespace

TEST(VLGuiToggleButton, ItsLookFollowsThePointerAndAPressReleasedOutsideIsNoClick)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiDialogScaffold scaffold(widgets(), true);
        const VLGuiDialogItemData& item = widgets().itemData("Toggle");
        VLGuiToggleButton toggle(placementOf(scaffold, item), scaffold);
        EXPECT_EQ(toggle.model(), nullptr) << "nothing before its model";
        toggle.setModel(item);
        widgettest::Listener clicks;
        toggle.addListener(&clicks);

        struct Step
        {
            const char* what;
            std::function<void()> act;
            Rgb look;
            std::size_t clicks;
        };
        const Step steps[] = {
            {"away", [&] { app.moveMouse(300, 300); }, NORMAL, 0},
            {"under the pointer", [&] { app.moveMouse(X, Y); }, OVER, 0},
            {"held", [&] { app.mouseButton(SDL_BUTTON_LEFT, true); }, PRESSED, 0},
            {"held, moved off", [&] { app.moveMouse(300, 300); }, NORMAL, 0},
            {"released outside", [&] { app.mouseButton(SDL_BUTTON_LEFT, false); }, NORMAL, 0},
            {"back", [&] { app.moveMouse(X, Y); }, OVER, 0},
            {"clicked", [&] { app.mouseButton(SDL_BUTTON_LEFT, true); app.mouseButton(SDL_BUTTON_LEFT, false); },
             OVER, 1},
        };
        int number = 0;
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            step.act();
            app.frames(3);
            const rentest::Frame frame = screentest::picture("toggle_" + std::to_string(++number));
            EXPECT_TRUE(within(frame.at(LOOK_X, LOOK_Y), step.look)) << rgb(frame.at(LOOK_X, LOOK_Y));
            EXPECT_EQ(clicks.told.size(), step.clicks);
        }
        EXPECT_EQ(clicks.told.front(), &toggle);
        toggle.removeListener(&clicks);
    });
}

TEST(VLGuiToggleButton, ANewModelSwapsTheLooksAndALookTheItemLacksIsWhite)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs("dialog Looks\n{\n    texture_group permanent\n    model_file models/gui/widgets.lod\n"
                                "    item On\n    {\n        model toggle\n        Tex_Normal toggle_pressed_b.tga\n"
                                "        Tex_Cursor_Over toggle_over_b.tga\n        Tex_Pressed toggle_normal_b.tga\n"
                                "    }\n"
                                "    item Bare\n    {\n        model toggle\n        Tex_Cursor_Over toggle_over_b.tga\n"
                                "    }\n}\n");
        const VLGuiDialogData& looks = VLGuiDialogDataRepository::instance().dialogData("Looks");
        VLGuiDialogScaffold scaffold(widgets(), true);
        // On the backdrop, so that the white look shows.
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        const VLGuiDialogItemData& item = widgets().itemData("Toggle");
        VLGuiToggleButton toggle(placementOf(scaffold, item), scaffold);
        toggle.setModel(item);
        app.moveMouse(300, 300);
        app.frames(2);
        EXPECT_TRUE(within(screentest::picture("toggle_off").at(LOOK_X, LOOK_Y), NORMAL));

        // The on look, at the same place; the pointer picks the new model.
        toggle.setModel(looks.itemData("On"));
        app.frames(2);
        EXPECT_TRUE(within(screentest::picture("toggle_on").at(LOOK_X, LOOK_Y), PRESSED));
        app.moveMouse(X, Y);
        app.frames(3);
        EXPECT_TRUE(within(screentest::picture("toggle_on_under_the_pointer").at(LOOK_X, LOOK_Y), OVER));

        std::ostringstream errors;
        BaseUserError::instance().setStream(&errors);
        toggle.setModel(looks.itemData("Bare"));
        BaseUserError::instance().setStream(nullptr);
        for (const char* property : {"Tex_Normal", "Tex_Pressed"})
            EXPECT_NE(errors.str().find(std::string("The item 'bare' of the dialog 'looks' lacks the property ") +
                                        property),
                      std::string::npos)
                << errors.str();
        EXPECT_EQ(errors.str().find("Tex_Cursor_Over"), std::string::npos);
        app.frames(2);
        EXPECT_TRUE(within(screentest::picture("toggle_bare_over").at(LOOK_X, LOOK_Y), OVER)) << "still under it";
        app.moveMouse(300, 300);
        app.frames(3);
        const std::uint32_t bare = screentest::picture("toggle_bare").at(LOOK_X, LOOK_Y);
        EXPECT_TRUE(within(bare, WHITE)) << rgb(bare);
    });
}

namespace
{
// The tooltip's board 40 pixels below the toggle: its border's top rows at screen y 302 to 310,
// clear of the pointer on the toggle.
bool boardShows(const std::string& picture)
{
    return widgettest::within(screentest::picture(picture).at(X - 20, 305), 200, 190, 150, 6);
}
} // namespace

TEST(VLGuiToggleButton, ItsTooltipComesFromTheProviderGoesBeforeItsModelAndNeverCallsAButtonThatWent)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClockInput input;
        widgettest::TestClock& clock = input.clock;
        VLGuiDialogScaffold scaffold(widgets(), true);
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
        const VLGuiDialogItemData& item = widgets().itemData("Toggle");
        auto* pToggle = new VLGuiToggleButton(placementOf(scaffold, item), scaffold);
        EXPECT_FALSE(pToggle->toolTip().isSet()) << "no model, no provider";
        pToggle->setModel(item);
        EXPECT_FALSE(pToggle->toolTip().isSet()) << "no provider";
        widgettest::ToolTipProvider provider(scaffold.root(), widgets().itemData("Toggle_Tooltip"), "Sound on");

        // The pointer rests on the toggle: after the delay its tooltip, beside its model.
        app.moveMouse(X, Y);
        app.frames(2);
        clock.now += 0.5;
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 1);
        EXPECT_EQ(provider.pAsking, static_cast<GuiCursorTarget*>(pToggle));
        EXPECT_EQ(provider.pBeside, pToggle->model());
        EXPECT_TRUE(boardShows("toggle_tooltip"));

        // A new model while it shows: the tooltip goes first, and the one the pointer then brings
        // stands beside the new model.
        pToggle->setModel(item);
        EXPECT_EQ(provider.counts.deleted, 1);
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 2);
        EXPECT_EQ(provider.pBeside, pToggle->model());
        EXPECT_TRUE(boardShows("toggle_tooltip_of_the_new_model"));

        // The toggle goes while its tooltip shows: the tooltip, let go first, goes later in the
        // toggle's destruction than the owner link, and tells no one.
        delete pToggle;
        EXPECT_EQ(provider.counts.deleted, 2);
        EXPECT_EQ(provider.counts.deletedWithOwner, 0);
        app.frames(2);
        EXPECT_FALSE(boardShows("toggle_gone"));
        EXPECT_EQ(provider.counts.made, 2);
    });
}
