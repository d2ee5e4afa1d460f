// The battle's own background under the screens shown over it: a spot of sky read before and after
// each screen, in a quick battle on greenvale and in the demo campaign's first battle, driven
// through the window.

#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/campaign/tests/campaigntest.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "render/colour.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;

namespace
{
constexpr Spot QB_RETURN{160, 148}, CP_RETURN{160, 206};
// The game over menu's Return (a new wizard) and the portmanteau's Proceed, in window pixels.
constexpr Spot NEW_WIZARD{240, 456}, PROCEED{575, 450};

std::string hex(std::uint32_t pixel)
{
    char text[8];
    std::snprintf(text, sizeof text, "%06X", pixel & 0xFFFFFFu);
    return text;
}

// A spot of the battle's sky: on the top row, where the frame shows the background the battle's
// environment set.
struct Sky
{
    std::uint32_t x = 0, y = 0;
    std::uint32_t pixel = 0;
};

Sky findSky(const rentest::Frame& frame)
{
    const RenColour& background = W4dManager::instance().sceneManager()->backgroundColour();
    const int r = int(background.r() * 255.0f + 0.5f), g = int(background.g() * 255.0f + 0.5f),
              b = int(background.b() * 255.0f + 0.5f);
    for (std::uint32_t y = 2; y < 40; y += 4)
        for (std::uint32_t x = 600; x > 40; x -= 8)
            if (rentest::near(frame.at(x, y), r, g, b))
                return {x, y, frame.at(x, y)};
    ADD_FAILURE() << "no sky on the battle's first frame";
    return {};
}

// The sky spot on the battle after the screen: the same colour as before, the picture written.
void expectSameSky(ScreenApp& app, const Sky& sky, const std::string& after)
{
    app.frames(3);
    const rentest::Frame frame = screentest::picture("battle_after_" + after);
    EXPECT_EQ(hex(frame.at(sky.x, sky.y)), hex(sky.pixel)) << "after " << after;
}

// The same, on the first frame that shows the battle (three of the top, left, bottom and right
// points of its scanner's ring, whose north marker may stand on any one): a new wizard set down
// among its enemies may fall again within frames, and the game over menu then hides the battle.
void expectSameSkyOnTheFirstBattleFrame(ScreenApp& app, const Sky& sky, const std::string& after)
{
    for (int frames = 0; frames < 200; ++frames)
    {
        app.frame();
        const rentest::Frame frame = rentest::readBack();
        int gold = 0;
        for (const auto& [x, y] :
             {std::pair{459u, 16u}, std::pair{410u, 69u}, std::pair{459u, 122u}, std::pair{508u, 69u}})
            gold += rentest::near(frame.at(x, y), 0xdd, 0xbb, 0x44) ? 1 : 0;
        if (gold >= 3)
        {
            screentest::picture("battle_after_" + after);
            EXPECT_EQ(hex(frame.at(sky.x, sky.y)), hex(sky.pixel)) << "after " << after;
            return;
        }
    }
    screentest::picture("battle_after_" + after);
    ADD_FAILURE() << "no frame of the battle after " << after;
}

void tapAndReturn(Flow& flow, ScreenApp& app, SDL_Scancode key, const char* pBattle)
{
    app.tap(key);
    app.frames(2);
    ASSERT_TRUE(flow.runUntil(pBattle, 20)) << flow.current();
}

VLLogActor* wizardOf(int race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard() && !pActor->isDead())
            return pActor;
    return nullptr;
}

void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}
} // namespace

TEST(VLGuiIngame, AQuickBattlesSkyIsItsOwnAgainAfterEveryScreenShownOverIt)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        VLGuiQBSPOptions options;
        for (VLGuiQBSPSlotSelection& slot : options.slots_)
            slot = VLGuiQBSPSlotSelection();
        options.slots_[0] = {false, 0, 1};
        options.slots_[1] = {false, 1, 2};
        // Greenvale's skirmish: the duel for eight's own rules end its battle when race 1's wizard
        // dies, a defeat that can come while the new wizard's portmanteau is open.
        options.whichScenario_ = 0;
        options.winConditions_ = 0;
        options.lives_ = 3;
        Flow flow(new VLGuiQBSPGameLoadingContext(
                      std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law")), options),
                  app);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 50));
        app.moveMouse(320, 240);
        app.frames(5);
        const Sky sky = findSky(screentest::picture("quick_battle"));

        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPEscapeMenuContext", 10));
        app.click(QB_RETURN.x, QB_RETURN.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        expectSameSky(app, sky, "escape_menu");

        tapAndReturn(flow, app, SDL_SCANCODE_F5, "VLGuiQBSPInGameContext");
        ASSERT_TRUE(VLGuiSavedGameStore::instance().hasQuickSave());
        expectSameSky(app, sky, "quick_save");
        app.tap(SDL_SCANCODE_F6);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 10));
        expectSameSky(app, sky, "quick_load");
        for (const char* pause : {"pause", "resume"})
        {
            app.tap(SDL_SCANCODE_P);
            expectSameSky(app, sky, pause);
        }

        // The player's wizard falls with lives left: the game over menu, a new wizard, its
        // portmanteau, then the battle again.
        VLLogActor* pWizard = wizardOf(1);
        ASSERT_NE(pWizard, nullptr);
        pWizard->takeDamage(pWizard->hitPoints(), VLPhysRace(2), true);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPGameOverMenuContext", 300));
        app.frames(3);
        screentest::picture("game_over_menu");
        app.click(NEW_WIZARD.x, NEW_WIZARD.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPPortmanteauContext", 10));
        app.frames(3);
        screentest::picture("portmanteau");
        app.moveMouse(PROCEED.x, PROCEED.y);
        app.frames(2);
        app.click(PROCEED.x, PROCEED.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 20));
        app.moveMouse(320, 240);
        expectSameSkyOnTheFirstBattleFrame(app, sky, "new_wizard");
        forgetRaces();
    });
}

TEST(VLGuiIngame, ACampaignBattlesSkyIsItsOwnAgainAfterEveryScreenShownOverIt)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(new VLGuiInGameContext(campaigntest::demoCampaignInBattle()), app);
        app.moveMouse(320, 240);
        app.frames(5);
        const Sky sky = findSky(screentest::picture("campaign_battle"));

        app.tap(SDL_SCANCODE_ESCAPE);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignEscapeMenuContext", 10));
        app.click(CP_RETURN.x, CP_RETURN.y);
        ASSERT_TRUE(flow.runUntil("VLGuiInGameContext", 10));
        expectSameSky(app, sky, "escape_menu");

        tapAndReturn(flow, app, SDL_SCANCODE_F5, "VLGuiInGameContext");
        ASSERT_TRUE(VLGuiSavedGameStore::instance().hasQuickSave());
        expectSameSky(app, sky, "quick_save");
        app.tap(SDL_SCANCODE_F6);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        ASSERT_TRUE(flow.runUntil("VLGuiInGameContext", 10));
        campaigntest::stepTheBattleClock();
        expectSameSky(app, sky, "quick_load");
        for (const char* pause : {"pause", "resume"})
        {
            app.tap(SDL_SCANCODE_P);
            expectSameSky(app, sky, pause);
        }

        // The meadow's scroll at 5 s, dismissed by a key once its delay has passed.
        ASSERT_TRUE(flow.runUntil("VLGuiIngameScrollDisplayContext", 400));
        app.frames(2);
        screentest::picture("scroll");
        app.key(SDL_SCANCODE_A, true);
        const auto start = std::chrono::steady_clock::now();
        while (flow.current() == "VLGuiIngameScrollDisplayContext" &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            app.frame();
        app.key(SDL_SCANCODE_A, false);
        ASSERT_TRUE(flow.runUntil("VLGuiInGameContext", 10));
        expectSameSky(app, sky, "scroll");
        campaigntest::forgetRaces();
    });
}
