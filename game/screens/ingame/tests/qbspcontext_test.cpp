// The quick battle's campaign and its battle context: the battle held by the campaign, the
// context's exits through the window's keys and by the rules, its pause, and the last-race test.

#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/lastracestanding.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/qbspescapemenucontext.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/victoryconditions.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "base/tasks/progresstracker.hpp"
#include "base/progressreporter.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using screentest::ScreenApp;

namespace
{
// Longest simulated time a frame may take, in seconds. The tests bound their waits by frames, so
// it also bounds the time they cover: 200 frames are at most about 6.7 simulated seconds and 600
// at most 20.
constexpr double step = 1.0 / 30.0;

// As the quick battle's loader enters a battle: the races declared (law the player, chaos the
// computer), the campaign given the game data and a cast, the battle started and its rule added.
VLGuiCampaign* newQuickBattle(const VLLogGameData& data = ingametest::skirmishData())
{
    // The steps build on each other: the races are declared before the campaign exists, and the
    // battle starts only once the campaign has its data and cast. The tests rely on the race
    // numbers given here: 1 is the local player and 2 is the computer, whose lives and actors the
    // victory test reaches by that number.
    ingametest::readModels();
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    VLLogScenario::instance().setRaceNames(races);
    // The caller receives the campaign as a bare pointer and has to give it an owner. The first
    // test puts it in a unique_ptr, the others hand it to a battle context, which from then on
    // passes it along or deletes it.
    auto* pCampaign = new VLGuiCampaign();
    pCampaign->setGameData(data);
    pCampaign->setCastOfCharacters(new VLLogCastOfCharacters());
    pCampaign->startBattle();
    addDefaultVictoryRule();
    // The high rate makes practically any real frame longer than the maximum, so the simulated
    // step comes from the cap and not from the speed of the machine. Without the two settings the
    // fixed frame counts below would cover a different span of battle on each run.
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1000.0);
    clock.maxFrameTime(step);
    return pCampaign;
}

// The scenario is a singleton and outlives the campaign, so the races and the cast put into it
// would still be there for the next test. Each test calls it last, after the campaign and the
// contexts holding it are gone.
void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// Serves as a probe for the campaign's lifetime: the variable appears when a campaign is
// constructed and goes with it, so a null result means that no campaign lives. The tests use it
// where their own pointer to the campaign can no longer be followed.
const SimMetaVariable* autoSave()
{
    return SimManager::instance().variable(VLGuiCampaign::wantsAutoSaveVariable());
}

// True only when both clocks stand still. A false result therefore shows no more than that at
// least one of them runs, which is why the return from the escape menu is checked clock by clock.
bool clocksPaused()
{
    return SimManager::instance().simTime().isPaused() && pausableRealTimeSource().isPaused();
}

bool resourcesSuspended(const VLGuiIngame& battle)
{
    return battle.ingameScaffold().commandGroup().resourceManager().isSuspended();
}
} // namespace

// The expected results fit a sum in which the local race weighs 2, another race with lives left
// weighs 1 and race 0 nothing, with the last race standing while the sum is below 2. The local
// race alone gives 2 and so false, one other race gives 1 and so true, and nobody gives 0 and so
// true.
TEST(VLGuiQBSPInGameContext, LastRaceStandingCountsTheLocalRaceTwice)
{
    struct Case
    {
        const char* what;
        int lives[4]; // races 0 to 3
        bool standing;
    };
    const Case cases[] = {
        {"the local race alone", {0, 1, 0, 0}, false},
        {"local out, two others", {0, 0, 2, 1}, false},
        {"one other", {0, 0, 1, 0}, true},
        {"nobody", {0, 0, 0, 0}, true},
        {"the world's own race does not count", {5, 0, 1, 0}, true},
        {"local and one other", {0, 1, 1, 0}, false},
    };
    for (const Case& c : cases)
    {
        VLLogGameData data;
        // Writes all slots, also those past the four of the table, so that the result does not
        // depend on the lives a fresh VLLogGameData starts with.
        for (int slot = 0; slot < VLLogGameData::nRaceSlots; ++slot)
            data.setLives(slot, slot < 4 ? c.lives[slot] : 0);
        // The second argument names race 1 as the local one, which is why the second number of
        // each row is the one that weighs double.
        EXPECT_EQ(lastRaceStanding(data, 1), c.standing) << c.what;
    }
}

// Goes through two campaigns in turn: a bare one without data or battle, for the starting values,
// and a quick battle that is ended, started again and finally deleted with its battle still
// running.
TEST(VLGuiCampaign, HoldsItsBattleAndScoreSheetAndItsVariablesWhileItLives)
{
    screentest::runScreen([](ScreenApp&) {
        // A campaign left over from an earlier test would show up here, before it could blur the
        // checks that follow.
        EXPECT_EQ(autoSave(), nullptr);
        std::unique_ptr<VLGuiCampaign> pCampaign = std::make_unique<VLGuiCampaign>();
        ASSERT_NE(autoSave(), nullptr);
        EXPECT_EQ(autoSave()->value(), 1);
        EXPECT_EQ(SimManager::instance().variable(VLGuiCampaign::wantsToSpendXpsVariable())->value(), 0);
        EXPECT_FALSE(pCampaign->hasScoreSheet());
        EXPECT_FALSE(pCampaign->hasIngame());
        EXPECT_EQ(pCampaign->experiencePot().points(), 0);
        EXPECT_EQ(pCampaign->campaignState(), nullptr);
        // Has to come before the next reset. That one evaluates its argument first, so the new
        // campaign would be built while the old one still lived, and the two would hold the same
        // variables at once.
        pCampaign.reset();

        pCampaign.reset(newQuickBattle());
        ASSERT_TRUE(pCampaign->hasIngame());
        ASSERT_TRUE(pCampaign->hasScoreSheet());
        EXPECT_EQ(VLLogScenario::instance().scoreSheet(), pCampaign->scoreSheet());

        // No exit portal: ending only deletes the battle; its score sheet stays. The actors'
        // deletions at teardown are no deaths of the local wizard.
        pCampaign->endBattle();
        EXPECT_FALSE(pCampaign->hasIngame());
        ASSERT_TRUE(pCampaign->hasScoreSheet());
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::NOT_CONCLUDED);
        // The outcome is changed by hand so that the check after the next start means something:
        // the old sheet still read NOT_CONCLUDED, and keeping it would otherwise look the same as
        // getting a new one.
        pCampaign->scoreSheet()->setOutcome(VLLogScoreSheet::DEFEAT);

        pCampaign->startBattle();
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::NOT_CONCLUDED) << "a new sheet";
        pCampaign.reset();
        forgetRaces();
        EXPECT_EQ(autoSave(), nullptr);
    });
}

// Follows one campaign through battle, escape menu, battle again and main menu. The first exits
// hand it on and the last one deletes it, so the reference to the battle holds until that final
// change of context.
TEST(VLGuiQBSPInGameContext, EscapePausesForTheMenuAndCtrlQLeavesForTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newQuickBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiQBSPInGameContext>(pCampaign);
        EXPECT_TRUE(battle.isScaffoldActive());
        EXPECT_FALSE(clocksPaused());
        const double before = SimManager::instance().simTime().time();
        app.frames(10);
        EXPECT_GT(SimManager::instance().simTime().time(), before) << "the battle runs";
        screentest::picture("qbsp_running");

        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiQBSPInGameContext::ESCAPE_MENU);
        EXPECT_TRUE(clocksPaused());
        EXPECT_TRUE(resourcesSuspended(battle));
        // The time is compared for exact equality: a finished context must not advance the clock
        // at all, though the application goes on drawing frames.
        const double paused = SimManager::instance().simTime().time();
        app.frames(5);
        EXPECT_EQ(SimManager::instance().simTime().time(), paused) << "finished: the battle no longer runs";

        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        // The campaign has already passed to the menu context, so deleting the old context leaves
        // it alone. The checks on the campaign and its battle below depend on that.
        pContext.reset();
        ASSERT_EQ(std::string(pNext->name().c_str()), "VLGuiQBSPEscapeMenuContext");
        auto& escape = static_cast<VLGuiQBSPEscapeMenuContext&>(*pNext);
        EXPECT_EQ(escape.campaign(), pCampaign);
        EXPECT_TRUE(battle.escapeMenuRequested());

        // Back to the battle: the request lowered, the clocks running.
        pContext = std::make_unique<VLGuiQBSPInGameContext>(escape.takeCampaign());
        // The menu goes only after the new battle context has taken the campaign out of it, and
        // the battle is still used right afterwards.
        pNext.reset();
        EXPECT_FALSE(battle.escapeMenuRequested());
        EXPECT_FALSE(SimManager::instance().simTime().isPaused());
        EXPECT_FALSE(pausableRealTimeSource().isPaused());
        EXPECT_FALSE(resourcesSuspended(battle));
        app.frames(3);
        EXPECT_FALSE(pContext->isFinished());

        // Control stays down until the frames have run, so that it still counts as held when the
        // tap on Q is handled.
        app.key(SDL_SCANCODE_LCTRL, true);
        app.tap(SDL_SCANCODE_Q);
        app.frames(2);
        app.key(SDL_SCANCODE_LCTRL, false);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiQBSPInGameContext::MAIN_MENU);
        EXPECT_FALSE(clocksPaused()) << "leaving for the main menu does not pause";
        pNext.reset(pContext->createNextContext());
        // The main menu takes no campaign, so creating the next context ends its life. From here
        // on pCampaign and battle refer to deleted objects, and only the variable can tell what
        // happened.
        EXPECT_EQ(pContext->campaign(), nullptr);
        EXPECT_EQ(autoSave(), nullptr) << "the campaign is deleted";
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiMainMenuContext");
        pNext.reset();
        pContext.reset();
        forgetRaces();
    });
}

// The request and the save come in the unusual order: F6 is pressed while there is nothing to
// load, and the save made later is what lets the waiting request through.
TEST(VLGuiQBSPInGameContext, QuickLoadWaitsForAQuickSaveAndHandsTheCampaignToTheLoadingScreen)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newQuickBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiQBSPInGameContext>(pCampaign);
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        // A quick save left in the store would let the request through at once, and the waiting
        // part of the test would have nothing to wait for.
        ASSERT_FALSE(store.hasQuickSave());
        app.frames(2);

        // Without a quick save the request stays raised and the battle goes on.
        app.tap(SDL_SCANCODE_F6);
        app.frames(2);
        EXPECT_TRUE(battle.quickLoadRequested());
        const double before = SimManager::instance().simTime().time();
        app.frames(3);
        EXPECT_FALSE(pContext->isFinished());
        EXPECT_GT(SimManager::instance().simTime().time(), before);
        screentest::picture("qbsp_quick_load_waits");

        ASSERT_TRUE(store.quickSave(*pCampaign));
        // A quick save that cannot be read, so that the battle stays.
        const std::filesystem::path quick = VLGuiSavedGameFiles::fileOf(store.quickSaveDescriptor()->path());
        // The file is emptied after the save and before the next frames. The store still knows a
        // quick save, which is enough for the context to finish, while the load itself cannot
        // succeed and replace the battle that the checks below compare.
        testsupport::writeFile(quick, "");
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiQBSPInGameContext::QUICK_LOAD);
        EXPECT_FALSE(clocksPaused()) << "a quick load does not pause";
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_EQ(std::string(pNext->name().c_str()), "VLGuiGameLoadingContext");
        const auto& loading = static_cast<const VLGuiGameLoadingContext&>(*pNext);
        EXPECT_EQ(loading.campaign(), pCampaign) << "the same campaign, kept until the load succeeds";
        EXPECT_EQ(loading.campaign()->ingame(), &battle);
        EXPECT_EQ(loading.origin(), VLGuiGameLoadingContext::QUICK_LOAD);
        EXPECT_FALSE(loading.loaded());
        EXPECT_EQ(pContext->campaign(), nullptr);
        // With the old context gone and the variable still present, the loading context must be
        // what keeps the campaign. Deleting that one next makes the variable disappear.
        pContext.reset();
        EXPECT_NE(autoSave(), nullptr) << "the campaign lives on";
        pNext.reset();
        EXPECT_EQ(autoSave(), nullptr);
        forgetRaces();
    });
}

// Chaos gets two lives, so its first death must bring a respawn and only the second one may end
// the battle. The player's keys play no part: the context finishes through the rule alone.
TEST(VLGuiQBSPInGameContext, TheDefaultRuleEndsTheBattleWithVictoryWhenChaosIsGone)
{
    screentest::runScreen([](ScreenApp& app) {
        VLLogGameData data = ingametest::skirmishData();
        data.setLives(2, 2);
        VLGuiCampaign* pCampaign = newQuickBattle(data);
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiQBSPInGameContext>(pCampaign);
        app.frames(2);
        // Deals each living mobile actor of race 2 exactly the hit points it has left, with race 1
        // as the source of the damage. Actors already dead are passed over, so the second call can
        // only strike what has come back since the first.
        const auto killChaos = [&] {
            for (VLLogActor* pActor : VLLogScenario::instance().raceActors(2))
                if (!pActor->isDead() && pActor->isMobile())
                    pActor->takeDamage(pActor->hitPoints(), VLPhysRace(1), true);
        };
        // The wizard's cursor target reports its death to the battle.
        killChaos();
        // Waits for the death to be noticed as a pending respawn. The loop also stops when the
        // context finishes, so that an early end of the battle fails at the assertion below
        // instead of using up all 200 frames.
        for (int i = 0; i < 200 && battle.respawnsPending() == 0 && !pContext->isFinished(); ++i)
            app.frame();
        app.frames(2);
        ASSERT_FALSE(pContext->isFinished()) << "chaos's wizard comes back once";
        killChaos();
        for (int i = 0; i < 600 && !pContext->isFinished(); ++i)
            app.frame();
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiQBSPInGameContext::GAME_OVER);
        // Read before the next context is created, while the finished context still holds the
        // campaign.
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::VICTORY);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(std::string(pNext->name().c_str()), "VLGuiQBSPGameOverMenuContext");
        pNext.reset();
        pContext.reset();
        forgetRaces();
    });
}
