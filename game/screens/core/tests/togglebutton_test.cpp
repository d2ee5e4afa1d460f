// The toggle button driven by the pointer: its look follows pressed, under the pointer and
// neither; a press released outside is no click; a new model swaps the looks; an item without
// its looks.

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/togglebutton.hpp"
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

struct Rgb
{
    int r, g, b;
};

// The looks (tools/gui/widgets.py), through 16-bit textures.
constexpr Rgb NORMAL{128, 48, 128}, OVER{112, 176, 240}, PRESSED{240, 128, 32}, WHITE{255, 255, 255};

bool within(std::uint32_t p, const Rgb& c)
{
    return std::abs(int(p >> 16 & 0xFF) - c.r) <= 6 && std::abs(int(p >> 8 & 0xFF) - c.g) <= 6 &&
           std::abs(int(p & 0xFF) - c.b) <= 6;
}

std::string rgb(std::uint32_t p)
{
    return "(" + std::to_string(p >> 16 & 0xFF) + ", " + std::to_string(p >> 8 & 0xFF) + ", " +
           std::to_string(p & 0xFF) + ")";
}

class Clicks : public VLGuiWidgetListener
{
public:
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override { told.push_back(pWidget); }
    std::vector<VLGuiNotifyingWidget*> told;
};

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
        Clicks clicks;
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
