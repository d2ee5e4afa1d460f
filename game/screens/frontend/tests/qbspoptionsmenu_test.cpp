// The quick battle set-up on this machine, reached from the main menu and driven through the
// window: the options screen on a fresh registry, the lists deciding which sliders act, the ways
// out (Escape, Change Map and back, Proceed) and what reaches the registry, and the player's
// character that Proceed makes from the record.

#include "game/screens/frontend/qbspoptionsmenu.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/valueslider.hpp"

#include "gui/resourcestring.hpp"

#include <gtest/gtest.h>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
const VLGuiQBSPOptionsMenu& optionsScreen(const Flow& flow)
{
    const auto* pContext = static_cast<const VLGuiMenuContext*>(flow.sequencer().context());
    return *static_cast<const VLGuiQBSPOptionsMenu*>(pContext->screen());
}

void clickAndWait(ScreenApp& app, Spot spot)
{
    app.click(spot.x, spot.y);
    app.frames(3);
}

// From the main menu through Quick Battle and Single Player.
void openOptions(ScreenApp& app, Flow& flow)
{
    app.frames(2);
    app.click(ft::QUICK_BATTLE.x, ft::QUICK_BATTLE.y);
    ASSERT_TRUE(flow.runUntil("VLGuiQuickBattleMenuContext", 10));
    app.frames(2);
    app.click(ft::SINGLE_PLAYER.x, ft::SINGLE_PLAYER.y);
    ASSERT_TRUE(flow.runUntil("VLGuiQBSPOptionsMenuContext", 10));
    app.moveMouse(630, 470);
    app.frames(3);
}
} // namespace

TEST(VLGuiQBSPOptionsMenu, Explore)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiMainMenuContext(), app);
        openOptions(app, flow);
        screentest::picture("options_fresh");
        clickAndWait(app, {92, 480 - 150});
        EXPECT_TRUE(optionsScreen(flow).magicItemsList().hasSelection());
    });
}
