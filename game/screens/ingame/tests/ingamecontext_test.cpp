// The campaign battle's context on the demo campaign's meadow (greenvale's single-player
// scenario): the portmanteau and escape requests and the way back, the local wizard's death, a
// completed campaign and a battle won by a rule.

#include "game/screens/campaign/ingamescrolldisplaycontext.hpp"
#include "game/screens/campaign/spportmanteaucontext.hpp"
#include "game/screens/campaign/tests/portmanteauscreens.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/campaignescapemenu.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingameconversationcontext.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/pauseicon.hpp"
#include "game/screens/ingame/resourcemanager.hpp"
#include "game/screens/ingame/rubberband.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/spells/wizard.hpp"

#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using screentest::ScreenApp;

namespace
{
// newCampaignBattle hands this to the clock as its longest frame time. The loop counter of the
// same name in the drag test hides it there.
constexpr double step = 1.0 / 30.0;

// The demo campaign's first battle, as the region's entry starts it.
VLGuiCampaign* newCampaignBattle()
{
    ingametest::readModels();
    VLGuiCampaign* pCampaign = VLGuiCampaign::newCampaign();
    // A function that returns a value cannot use ASSERT_TRUE, so a failed preparation is recorded
    // here and startBattle is still called.
    EXPECT_TRUE(pCampaign->prepareRegionGameData(1));
    pCampaign->startBattle();
    SimTime& clock = SimManager::instance().simTime();
    // The clock belongs to the SimManager singleton, so these settings outlive this function and
    // govern the frames a test runs afterwards.
    clock.rate(1000.0);
    clock.maxFrameTime(step);
    return pCampaign;
}

// The scenario is a singleton shared by the tests, so race names and cast would otherwise stay for
// the next one. It is called last, once the contexts are gone. A failing ASSERT returns from the
// test's lambda early and skips it.
void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// Gives the manager's own variable, not a copy, so value(1) on the result changes what the game
// reads. An unknown name throws with that name in the message instead of leading to a null
// dereference.
SimMetaVariable& variable(const string& name)
{
    SimMetaVariable* pVariable = SimManager::instance().variable(name);
    if (!pVariable)
        throw std::runtime_error("no variable " + std::string(name.view()));
    return *pVariable;
}

// The cast is unchecked: the local controller must have a wizard, and that actor must really be a
// VLLogWizard. Calling it afresh each time avoids holding a reference across a change of context.
VLLogWizard& localWizard()
{
    return *static_cast<VLLogWizard*>(VLLogScenario::instance().localController().wizard());
}

// Looks at the command group's resource manager, a state apart from the clock's pause. The tests
// check the two separately.
bool suspended(const VLGuiIngame& battle)
{
    return battle.ingameScaffold().commandGroup().resourceManager().isSuspended();
}

// Copies the name into a std::string so that it compares with a literal and prints readably on
// failure. An ASSERT_EQ on it ahead of a static_cast stops the test before a context is cast to
// the wrong class.
std::string nameOf(const GuiContext& context)
{
    return std::string(context.name().view());
}

// Frames until the context has finished, at most the given number.
bool finishes(ScreenApp& app, const VLGuiInGameContext& context, int frames = 600)
{
    for (int i = 0; i < frames && !context.isFinished(); ++i)
        app.frame();
    return context.isFinished();
}

// The local wizard killed by the raiders.
void killLocalWizard()
{
    VLLogActor& wizard = *VLLogScenario::instance().localController().wizard();
    wizard.takeDamage(wizard.hitPoints(), VLPhysRace(2), true);
}
} // namespace

// Two marks are set before each departure: an AI state machine on the local wizard and a visible
// pause icon on the overlay. After the portmanteau both must be gone, after the escape menu both
// must still be there.
TEST(VLGuiInGameContext, ThePortmanteausReturnRebuildsTheOverlayAndClearsTheAIButTheEscapeMenusDoesNot)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        EXPECT_TRUE(battle.isScaffoldActive());
        // Taken before the ten frames so that the comparison shows the clock moving; without it
        // the later pause checks would say little.
        const double before = SimManager::instance().simTime().time();
        app.frames(10);
        EXPECT_GT(SimManager::instance().simTime().time(), before) << "the battle runs";
        screentest::picture("campaign_battle_running");

        // Thinking once gives the wizard a state machine. The null check after the portmanteau
        // proves something only because one existed here.
        localWizard().aiThink();
        ASSERT_NE(localWizard().aiStateMachine(), nullptr);
        // A mark on the overlay that a new one does not have.
        ASSERT_NE(battle.overlay(), nullptr);
        ASSERT_NE(battle.overlay()->pauseIcon(), nullptr);
        battle.overlay()->showPauseIcon();

        // The portmanteau: exit 6, paused, its screen over the battle; Proceed comes back.
        battle.requestPortmanteau(true);
        // The request merely sets a wish on the battle; the context acts on it while frames run.
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::PORTMANTEAU);
        EXPECT_TRUE(SimManager::instance().simTime().isPaused());
        // The caller owns the returned context. It has to be made before the old one is destroyed,
        // because this call moves the campaign across: the old context's campaign() is null
        // afterwards, and the battle reference stays usable.
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(pContext->campaign(), nullptr);
        ASSERT_EQ(nameOf(*pNext), "VLGuiSPPortmanteauContext");
        pContext.reset();
        app.frames(2);
        screentest::picture("campaign_portmanteau_over_the_battle");
        auto& portmanteau = static_cast<VLGuiSPPortmanteauContext&>(*pNext);
        // Proceed, at the screen's top right.
        pmscreentest::clickAt(app, 575, 30);
        // The click need not end the screen in the same frame, so up to 30 are allowed. The ASSERT
        // behind the loop tells a finished screen from a spent limit.
        for (int i = 0; i < 30 && !portmanteau.isFinished(); ++i)
            app.frame();
        ASSERT_TRUE(portmanteau.isFinished());
        // The portmanteau reference points into pNext, so the way back is created first and pNext
        // is released after it.
        std::unique_ptr<GuiContext> pBack(portmanteau.createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiInGameContext");
        EXPECT_FALSE(battle.portmanteauRequested());
        EXPECT_FALSE(SimManager::instance().simTime().isPaused());
        EXPECT_EQ(localWizard().aiStateMachine(), nullptr) << "the AI state cleared";
        ASSERT_NE(battle.overlay(), nullptr);
        EXPECT_FALSE(battle.overlay()->pauseIcon()->visible()) << "the overlay rebuilt";
        app.frames(3);
        screentest::picture("campaign_battle_after_the_portmanteau");
        // This reference lives only as long as pBack, which is reset once the escape menu's
        // context has been made.
        auto& again = static_cast<VLGuiInGameContext&>(*pBack);
        EXPECT_FALSE(again.isFinished());

        // The escape key: exit 1, paused, the campaign's escape menu; its Return comes back with
        // the overlay and the AI state as they were.
        localWizard().aiThink();
        // The first return cleared both marks, so they are set again before the second departure.
        ASSERT_NE(localWizard().aiStateMachine(), nullptr);
        battle.overlay()->showPauseIcon();
        app.tap(SDL_SCANCODE_ESCAPE);
        app.frames(2);
        ASSERT_TRUE(again.isFinished());
        EXPECT_EQ(again.exitCode(), VLGuiInGameContext::ESCAPE_MENU);
        EXPECT_TRUE(SimManager::instance().simTime().isPaused());
        EXPECT_TRUE(suspended(battle));
        pNext.reset(again.createNextContext());
        pBack.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiCampaignEscapeMenuContext");
        auto& escape = static_cast<VLGuiCampaignEscapeMenuContext&>(*pNext);
        EXPECT_FALSE(escape.menu()->returnButton().isDisabled());
        app.frames(2);
        screentest::picture("campaign_escape_menu");
        // The pointer is moved and a frame run before the click, so that the menu has had a frame
        // with the pointer over its button.
        app.moveMouse(160, 206);
        app.frames(1);
        app.click(160, 206);
        for (int i = 0; i < 30 && !escape.isFinished(); ++i)
            app.frame();
        ASSERT_TRUE(escape.isFinished());
        pBack.reset(escape.createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiInGameContext");
        EXPECT_FALSE(SimManager::instance().simTime().isPaused());
        EXPECT_FALSE(suspended(battle));
        // The counterpart of the null check after the portmanteau: the same call is expected to
        // give the opposite answer on this way back.
        EXPECT_NE(localWizard().aiStateMachine(), nullptr) << "the AI state kept";
        ASSERT_NE(battle.overlay(), nullptr);
        EXPECT_TRUE(battle.overlay()->pauseIcon()->visible()) << "the overlay kept";
        pBack.reset();
        forgetRaces();
    });
}

// The death alone must lead out of the battle. The context finishes with BATTLE_OVER, and the
// battle is found gone and the score sheet settled once the next context has been made.
TEST(VLGuiInGameContext, TheLocalWizardsDeathEndsTheBattleInTheBattleLostMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(3);
        killLocalWizard();
        ASSERT_TRUE(finishes(app, *pContext));
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::BATTLE_OVER);
        EXPECT_FALSE(SimManager::instance().simTime().isPaused()) << "the battle's end does not pause";
        screentest::picture("campaign_wizard_dead");
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_FALSE(pCampaign->hasIngame()) << "the battle ended";
        // The campaign is read before the contexts are reset, while one of them still holds it.
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::DEFEAT);
        EXPECT_EQ(nameOf(*pNext), "VLGuiCampaignBattleLostMenuContext");
        pContext.reset();
        pNext.reset();
        forgetRaces();
    });
}

// The wizard dies just as in the battle lost test. The one difference is campaign_complete, so
// that variable is what turns the battle lost menu into the outro.
TEST(VLGuiInGameContext, ACompletedCampaignEndsInTheOutro)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(3);
        // Set ahead of the kill, so that it already holds when the battle's end is evaluated.
        variable(string("campaign_complete")).value(1);
        killLocalWizard();
        ASSERT_TRUE(finishes(app, *pContext));
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::BATTLE_OVER);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(nameOf(*pNext), "VLGuiCampaignOutroContext");
        pContext.reset();
        pNext.reset();
        forgetRaces();
    });
}

TEST(VLGuiInGameContext, TheLocalRacesAchievementSetByARuleWinsTheBattle)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        // Cleared first so that the 1 expected at the end must have been set in the course of this
        // battle and its end.
        variable(VLGuiCampaign::wantsAutoSaveVariable()).value(0);
        app.frames(3);
        ASSERT_FALSE(pContext->isFinished());

        // A rule records the hero's race's achievement; then the wizard goes through a portal,
        // and the battle's end reads the achievement as a victory.
        SysMetaFile::setUseMetaFile(false);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it. Giving the stream a name would leave it open during
        // the read.
        std::ofstream("won.act") << "actions_and_conditions\n{\nconditions\n{\ntrue now\n}\nactions\n{\n"
                                    "update_race_achievement achieved now\n{\nrace hero\nachievement succeeded\n}\n"
                                    "}\n}\n";
        actionsAndConditionsRead(SysPathName("won.act"), &battle);
        SysMetaFile::setUseMetaFile(true);
        app.frames(3);
        // The rule has had three frames to run by now. This shows that the achievement by itself
        // does not end the battle; leaving through the portal does.
        ASSERT_FALSE(pContext->isFinished());
        battle.setLeftViaPortal(true);
        ASSERT_TRUE(finishes(app, *pContext));
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::BATTLE_OVER);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(pCampaign->scoreSheet()->outcome(), VLLogScoreSheet::VICTORY);
        EXPECT_EQ(nameOf(*pNext), "VLGuiCampaignBattleWonMenuContext");
        EXPECT_EQ(variable(VLGuiCampaign::wantsAutoSaveVariable()).value(), 1);
        EXPECT_EQ(variable(VLGuiCampaign::wantsToSpendXpsVariable()).value(), 0) << "an empty pot";
        pContext.reset();
        pNext.reset();
        forgetRaces();
    });
}

// The failed load, the good load and the quick save each start a battle of their own; the scroll
// goes on with the quick save's battle. The quick save's file is shared by them and is emptied or
// restored between steps.
TEST(VLGuiInGameContext, QuickLoadKeepsTheCampaignUntilTheSaveHasLoadedQuickSaveComesBackAndAScrollPauses)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        // The first step depends on an empty store: with a quick save present, F6 would lead
        // straight out of the battle.
        ASSERT_FALSE(store.hasQuickSave());
        app.frames(2);

        // Without a quick save the request stays raised and the battle goes on.
        app.tap(SDL_SCANCODE_F6);
        app.frames(2);
        EXPECT_TRUE(battle.quickLoadRequested());
        app.frames(3);
        EXPECT_FALSE(pContext->isFinished());

        // A quick save that cannot be read: the loading screen keeps the campaign and its battle.
        ASSERT_TRUE(store.quickSave(*pCampaign));
        const std::filesystem::path quick = VLGuiSavedGameFiles::fileOf(store.quickSaveDescriptor()->path());
        // The good contents are kept in memory for the second step, and the file is emptied before
        // another frame runs, so the load cannot meet the readable version.
        const std::string saved = testsupport::readFile(quick);
        testsupport::writeFile(quick, "");
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::QUICK_LOAD);
        EXPECT_FALSE(SimManager::instance().simTime().isPaused()) << "a quick load does not pause";
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_EQ(nameOf(*pNext), "VLGuiGameLoadingContext");
        const auto& failed = static_cast<const VLGuiGameLoadingContext&>(*pNext);
        // No frame runs between making the loading context and this check, so the load has been
        // tried by the time createNextContext returns.
        EXPECT_FALSE(failed.loaded());
        EXPECT_EQ(failed.campaign(), pCampaign) << "the same campaign, kept until a load succeeds";
        EXPECT_EQ(failed.campaign()->ingame(), &battle);
        // This ends the first battle. The battle reference from the top of the test belongs to it
        // and is not used again; later steps go through pCampaign.
        pContext.reset();
        pNext.reset();

        // The quick save whole: the loaded campaign's battle goes on in a campaign battle context.
        pCampaign = newCampaignBattle();
        pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(2);
        // The saved contents go back before the load is requested, so the same file that failed
        // above can now be read.
        testsupport::writeFile(quick, saved);
        pCampaign->ingame()->requestQuickLoad();
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        pNext.reset(pContext->createNextContext());
        pContext.reset();
        auto& loading = static_cast<VLGuiGameLoadingContext&>(*pNext);
        ASSERT_TRUE(loading.loaded());
        ASSERT_TRUE(loading.loadedCampaign()->hasIngame());
        std::unique_ptr<GuiContext> pBattle(loading.createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pBattle), "VLGuiInGameContext");
        app.frames(3);
        screentest::picture("campaign_battle_quick_loaded");
        pBattle.reset();

        // A quick save: exit 8, paused; the saving screen writes it and hands the battle back.
        pCampaign = newCampaignBattle();
        pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(2);
        pCampaign->ingame()->requestQuickSave(true);
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::QUICK_SAVE);
        EXPECT_TRUE(SimManager::instance().simTime().isPaused());
        pNext.reset(pContext->createNextContext());
        pContext.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiGameSavingContext");
        // Emptied after the saving context exists and just before it is asked for its successor.
        // Any contents found below must therefore have been written by that context, not left over
        // from earlier steps.
        testsupport::writeFile(quick, "");
        std::unique_ptr<GuiContext> pResumed(pNext->createNextContext());
        pNext.reset();
        EXPECT_NE(testsupport::readFile(quick), "") << "the quick save written";
        ASSERT_EQ(nameOf(*pResumed), "VLGuiInGameContext");
        // Ownership moves from the general pointer to the typed one: release gives it up, so the
        // context is not deleted twice. The name check just above is what makes the cast valid.
        pContext.reset(static_cast<VLGuiInGameContext*>(pResumed.release()));
        EXPECT_FALSE(pCampaign->ingame()->quickSaveRequested());
        EXPECT_FALSE(SimManager::instance().simTime().isPaused());
        app.frames(2);
        EXPECT_FALSE(pContext->isFinished());

        // A scroll to show: exit 3, paused, its screen holding the campaign.
        pCampaign->ingame()->setScrollToDisplay(SysPathName("data/scrolls/welcome.txt"));
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::SCROLL);
        EXPECT_TRUE(SimManager::instance().simTime().isPaused());
        EXPECT_TRUE(suspended(*pCampaign->ingame()));
        pNext.reset(pContext->createNextContext());
        ASSERT_EQ(nameOf(*pNext), "VLGuiIngameScrollDisplayContext");
        // Addresses are compared, so this asks for the very same campaign and not an equal one.
        EXPECT_EQ(&static_cast<VLGuiIngameScrollDisplayContext&>(*pNext).campaign(), pCampaign);
        pContext.reset();
        pNext.reset();
        forgetRaces();
    });
}

// The mouse button stays down while the conversation arrives. The band must be ended by the
// context's leaving, not by the player letting go.
TEST(VLGuiInGameContext, AConversationPendingDuringADragEndsTheBandAndLeavesForTheConversation)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiCampaign* pCampaign = newCampaignBattle();
        VLGuiIngame& battle = *pCampaign->ingame();
        auto pContext = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(3);
        // A band dragged over open ground, the button still down.
        app.moveMouse(200, 330);
        // A frame with the pointer at rest comes before the press, so that the band starts from
        // 200, 330.
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        for (int step = 1; step <= 4; ++step)
        {
            // Moves in four strides with a frame after each, so that the band sees a drag and not
            // one jump: the first goes to 240, 345 and the last to 360, 390.
            app.moveMouse(200 + 40 * step, 330 + 15 * step);
            app.frames(1);
        }
        VLGuiRubberBand* pBand = battle.ingameScaffold().commandGroup().rubberBand();
        ASSERT_NE(pBand, nullptr);
        // Without a band in mid-drag the later check for IDLE would pass without showing anything.
        ASSERT_EQ(pBand->state(), VLGuiRubberBand::DRAGGING);
        screentest::picture("campaign_band_dragging");

        // Handed to the battle and later held by the conversation's context, so the test does not
        // delete it. The pointer is kept only to compare addresses.
        auto* pConversation = new VLGuiConversationDescriptorI();
        pConversation->setFileName(string("data/scenarios/greenvale/meeting.cnv"));
        battle.setPendingConversation(pConversation);
        app.frames(2);
        ASSERT_TRUE(pContext->isFinished());
        EXPECT_EQ(pContext->exitCode(), VLGuiInGameContext::CONVERSATION);
        EXPECT_EQ(pBand->state(), VLGuiRubberBand::IDLE) << "the band ended";
        EXPECT_FALSE(SimManager::instance().simTime().isPaused()) << "a conversation does not pause";
        // Released only after the band was found idle; an earlier release could have ended the
        // drag by itself and hidden a missing step in the context.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        pContext.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiIngameConversationContext");
        const auto& conversation = static_cast<const VLGuiIngameConversationContext&>(*pNext);
        EXPECT_EQ(&conversation.conversation(), pConversation) << "taken from the battle";
        // The battle must no longer report the conversation once the next context has it, or it
        // would be raised again on the return.
        EXPECT_FALSE(battle.conversationPending());
        EXPECT_EQ(&conversation.campaign(), pCampaign);
        pNext.reset();
        forgetRaces();
    });
}
