// The campaign screens from the keyboard: Escape takes each screen's way back and Enter its
// default button, wherever the pointer rests, as the dialogs' buttons give them their keys.

#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/campaignenterregionscreencontext.hpp"
#include "game/screens/campaign/campaigninventoryscreencontext.hpp"
#include "game/screens/campaign/campaignselectmenucontext.hpp"
#include "game/screens/campaign/campaignsummaryscreencontext.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/realmmapimpl.hpp"
#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/startcampaignscreencontext.hpp"
#include "game/screens/campaign/tests/campaignscreens.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using campaigntest::clickAt;
using campaigntest::nameOf;
using screentest::ScreenApp;

namespace
{
using Opening = std::function<std::unique_ptr<GuiContext>(ScreenApp&)>;

// The screen's context over the named test campaign (campaigntest::campaign).
template <class Context>
Opening over(const char* campaign)
{
    // Nothing is built until the returned function is called, so each case gets a campaign of its
    // own and no two screens of the table exist at once. The lambda keeps only the pointer to the
    // name, which is fine for the string literals passed here but not for a temporary string's
    // buffer.
    return [campaign](ScreenApp&) { return std::make_unique<Context>(campaigntest::campaign(campaign).release()); };
}

// The realm map, once its tour has ended and it takes input.
std::unique_ptr<GuiContext> interactiveRealmMap(ScreenApp& app)
{
    // The models are read before the context is built, as the map draws them.
    ingametest::readModels();
    auto pContext = std::make_unique<VLGuiRealmMapContext>(campaigntest::campaign("campaign").release());
    const VLGuiRealmMapImpl& map = pContext->screen()->impl();
    // The tour ends by itself after some number of frames, and the limit of 8000 keeps a tour that
    // never ends from hanging the run. In that case the expectation below fails, but the context
    // is still returned.
    for (int i = 0; i < 8000 && map.state != VLGuiRealmMapImpl::INTERACTIVE; ++i)
        app.frame();
    EXPECT_EQ(map.state, VLGuiRealmMapImpl::INTERACTIVE);
    return pContext;
}

// The campaign select menu with its first row chosen.
std::unique_ptr<GuiContext> selectMenuWithARowChosen(ScreenApp& app)
{
    auto pContext = std::make_unique<VLGuiCampaignSelectMenuContext>();
    // The menu gets two frames on screen before the click on its row.
    app.frames(2);
    clickAt(app, 120, 345);
    return pContext;
}
} // namespace

// Runs a table of screens, each opened, given one key and asked which context comes next. The
// cases share one app, so each has to clear its contexts away before the next one starts.
TEST(CampaignScreenKeys, EscapeTakesTheWayBackAndEnterTheDefaultButton)
{
    screentest::runScreen([](ScreenApp& app) {
        const struct
        {
            // Used only to label failures. The check itself compares the name of the next context.
            const char* screen;
            SDL_Scancode key;
            Opening open;
            const char* next;
        } cases[] = {
            {"the campaign select menu", SDL_SCANCODE_ESCAPE,
             [](ScreenApp&) { return std::make_unique<VLGuiCampaignSelectMenuContext>(); }, "VLGuiMainMenuContext"},
            {"the campaign select menu", SDL_SCANCODE_RETURN, selectMenuWithARowChosen, "VLGuiRealmMapContext"},
            {"the start campaign screen", SDL_SCANCODE_ESCAPE,
             [](ScreenApp&) { return std::make_unique<VLGuiStartCampaignScreenContext>(VLGuiCampaign::newCampaign()); },
             "VLGuiMainMenuContext"},
            {"the enter region screen", SDL_SCANCODE_ESCAPE, over<VLGuiCampaignEnterRegionScreenContext>("campaign"),
             "VLGuiSPPortmanteauContext"},
            {"the realm map", SDL_SCANCODE_ESCAPE, interactiveRealmMap, "VLGuiCampaignEscapeMenuContext"},
            {"the character screen", SDL_SCANCODE_ESCAPE, over<VLGuiCampaignCharacterScreenContext>("campaign"),
             "VLGuiRealmMapContext"},
            {"the character screen", SDL_SCANCODE_RETURN, over<VLGuiCampaignCharacterScreenContext>("campaign"),
             "VLGuiRealmMapContext"},
            {"the inventory screen", SDL_SCANCODE_ESCAPE, over<VLGuiCampaignInventoryScreenContext>("party_two"),
             "VLGuiRealmMapContext"},
            {"the battle won menu", SDL_SCANCODE_RETURN, over<VLGuiCampaignBattleWonMenuContext>("party_one"),
             "VLGuiRealmMapContext"},
            // Without a retry point there is no Retry button: Enter takes the main menu.
            {"the battle lost menu", SDL_SCANCODE_RETURN, over<VLGuiCampaignBattleLostMenuContext>("party_one"),
             "VLGuiMainMenuContext"},
            {"the campaign summary", SDL_SCANCODE_RETURN, over<VLGuiCampaignSummaryScreenContext>("campaign"),
             "VLGuiMainMenuContext"},
        };
        for (const auto& c : cases)
        {
            // Adds the screen and the key to each failure in this turn of the loop, since the
            // lines are the same for all cases.
            SCOPED_TRACE(std::string(c.screen) + (c.key == SDL_SCANCODE_ESCAPE ? ", Escape" : ", Enter"));
            std::unique_ptr<GuiContext> pContext = c.open(app);
            // The pointer in a corner over no button, so that no focus of its own decides.
            app.moveMouse(4, 4);
            app.frames(3);
            // A screen that has finished before the key is pressed would pass without the key
            // having done anything. An ASSERT leaves the whole lambda, so the remaining cases are
            // not run.
            ASSERT_FALSE(pContext->isFinished());
            app.tap(c.key);
            if (!campaigntest::finishes(app, *pContext, 10))
            {
                // Recorded without an ASSERT, so that one dead key does not hide the results of
                // the cases after it. The context is destroyed by its unique_ptr when the turn
                // ends.
                ADD_FAILURE() << "the key does nothing";
                continue;
            }
            std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            ASSERT_NE(pNext, nullptr);
            EXPECT_EQ(nameOf(*pNext), c.next);
            // The old context goes while the next one lives, as in a real change of screens, and
            // frames run after each so that the app draws without them before the next case opens.
            pContext.reset();
            app.frames(2);
            pNext.reset();
            app.frames(2);
        }
    });
}
