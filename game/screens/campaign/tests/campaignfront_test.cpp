// The way into a campaign, driven through the window: New Game through the introduction film to
// the start screen and its battle, the region screens' buttons, the unknown scenario, and the
// campaign select menu from the main menu.

#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaignenterregionscreencontext.hpp"
#include "game/screens/campaign/campaignselectmenu.hpp"
#include "game/screens/campaign/campaignselectmenucontext.hpp"
#include "game/screens/campaign/regionpreviewscreen.hpp"
#include "game/screens/campaign/startcampaignscreencontext.hpp"
#include "game/screens/campaign/tests/campaigntest.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/frontend/filmcontext.hpp"
#include "game/screens/frontend/mainmenucontext.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/logic/scenario/gamedata.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "gui/resourcestring.hpp"
#include "libdev/base/tests/recordingreporter.hpp"
#include "platform/system/userfolders.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using campaigntest::clickAt;
using campaigntest::nameOf;
using frontendtest::Flow;
using screentest::ScreenApp;

namespace
{
// The region screens' buttons (tools/gui/campaign.py), beside their captions.
constexpr int CANCEL_X = 90, ENTER_X = 390, BUTTONS_Y = 40;
// The select menu's buttons, and its list's first row.
constexpr int OK_X = 70, SELECT_CANCEL_X = 330, SELECT_BUTTONS_Y = 70;

// Looks a caption up by its resource number, so an expectation follows the string table instead of
// a spelled out wording. The copy into std::string is made while the temporary GuiResourceString
// still exists; a returned view could outlive it.
std::string text(std::uint32_t id)
{
    return std::string(GuiResourceString(id).text().view());
}

// The same for a resource with a place for an argument: text(10207, "The Meadow") gives the whole
// prompt with the region's name filled in.
std::string text(std::uint32_t id, const char* pArgument)
{
    return std::string(GuiResourceString(id, string(pArgument)).text().view());
}

std::string shown(const VLGuiDialogText& item)
{
    return std::string(item.text().view());
}

// Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves this helper alone:
// the test that called it runs on with the failure recorded.
void startTheMusic()
{
    SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 2, SysRegistry::CURRENT_USER);
    RecordingReporter reporter;
    VLGuiManager::instance().initSound(reporter);
    ASSERT_NE(VLGuiManager::instance().musicPlayer(), nullptr);
}

// Gives a reference so that the tests can go on without a null check of their own; a context
// without a preview screen throws here instead of being dereferenced. The reference must not be
// used once the context is destroyed.
const VLGuiRegionPreviewScreen& previewOf(const VLGuiRegionPreviewContext& context)
{
    const VLGuiRegionPreviewScreen* pScreen = context.previewScreen();
    if (!pScreen)
        throw std::runtime_error("no preview screen");
    return *pScreen;
}
} // namespace

// The campaign file is moved away before the film starts and comes back while it plays. A start
// screen that names its region can therefore only have read the file after the film began. The
// second half cancels, holds a key before New Game is clicked and counts the frames in which the
// film is still current.
TEST(VLGuiCampaignIntroContext, NewGameStopsTheMusicReadsTheCampaignWhenTheFilmEndsAndAKeyHeldEndsItAtOnce)
{
    screentest::runScreen([](ScreenApp& app) {
        startTheMusic();
        VLGuiManager& manager = VLGuiManager::instance();
        // The campaign file read from disk; missing while the film starts.
        SysMetaFile::setUseMetaFile(false);
        std::filesystem::rename("data/campaign.dat", "campaign.away");

        Flow flow(new VLGuiMainMenuContext(), app);
        // Window pixels with y down, unlike the points given to clickAt: 460 lies 20 above the
        // bottom edge of the 480 high window.
        app.moveMouse(600, 460);
        app.frames(3);
        EXPECT_EQ(manager.musicState(), VLGuiManager::MENU_MUSIC);
        app.click(frontendtest::NEW_GAME.x, frontendtest::NEW_GAME.y);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignIntroContext", 10));
        EXPECT_EQ(manager.musicState(), VLGuiManager::NO_MUSIC) << "the film's sound plays alone";
        const auto* pFilm = dynamic_cast<const VLGuiFilmContext*>(flow.sequencer().context());
        ASSERT_NE(pFilm, nullptr);
        EXPECT_NE(pFilm->player(), nullptr);
        EXPECT_NE(pFilm->mixerLine(), nullptr) << "the introduction has sound";
        app.frames(10);
        screentest::picture("campaign_intro");
        // A campaign file written while the film plays is the one read at its end.
        std::filesystem::rename("campaign.away", "data/campaign.dat");
        // Pressed and kept down until the start screen is current, then released, so the key is
        // held across the change of contexts.
        app.key(SDL_SCANCODE_A, true);
        ASSERT_TRUE(flow.runUntil("VLGuiStartCampaignScreenContext", 10));
        app.key(SDL_SCANCODE_A, false);
        app.frames(2);
        EXPECT_EQ(manager.musicState(), VLGuiManager::MENU_MUSIC) << "the menu music again";
        screentest::picture("start_campaign_screen");
        {
            // The cast is unchecked and rests on runUntil having just found the context of this
            // name. The block ends before Cancel is clicked, because the references into the
            // context are no good after that.
            const auto& start = static_cast<const VLGuiStartCampaignScreenContext&>(*flow.sequencer().context());
            const VLGuiRegionPreviewScreen& screen = previewOf(start);
            ASSERT_NE(screen.promptText(), nullptr) << "the campaign read at the film's end knows its region";
            EXPECT_EQ(shown(*screen.promptText()), text(10207, "The Meadow"));
            EXPECT_EQ(shown(screen.titleText()), "A New Campaign");
            // Empty until Enter is pressed; the test of the entered screen expects resource 10237
            // in the same place.
            EXPECT_EQ(shown(screen.enterText()), "");
            ASSERT_NE(screen.difficultyList(), nullptr);
            // The list's four captions are the consecutive resources 10238 to 10241, so row i is
            // compared with 10238 + i. The size is asserted first because the loop reads rows 0 to
            // 3.
            const VLGuiListBox& list = *screen.difficultyList();
            ASSERT_EQ(list.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(std::string(list.itemText(i).view()), text(10238 + std::uint32_t(i))) << i;
            ASSERT_TRUE(list.hasSelection());
            // Indices count from 0, so this is the second row.
            EXPECT_EQ(list.selectedIndex(), 1u) << "a fresh game data's difficulty";
            EXPECT_FALSE(list.frame().visible());
            EXPECT_FALSE(screen.enterButton().isDisabled());
        }

        // Cancel: the main menu, and the campaign with its variables gone.
        ASSERT_NE(campaigntest::variable("current_realm"), nullptr);
        // clickAt turns the dialog point (90, 40) into the window pixel (90, 440). The variable
        // was found just before the click, so its absence afterwards shows that leaving the screen
        // removed it.
        clickAt(app, CANCEL_X, BUTTONS_Y);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 10));
        EXPECT_EQ(campaigntest::variable("current_realm"), nullptr) << "the campaign deleted";

        // New Game with a key held (a letter: Space would press the focused button): the film
        // ends in its first frame.
        app.frames(3);
        int filmFrames = 0;
        // The comparison's bool counts as 0 or 1, so each call made while the film's context is
        // current adds one to the counter.
        flow.onFrame = [&] { filmFrames += flow.current() == "VLGuiCampaignIntroContext"; };
        // Goes down before New Game is clicked, so the film finds the key already held when it
        // begins.
        app.key(SDL_SCANCODE_A, true);
        app.frames(2);
        app.click(frontendtest::NEW_GAME.x, frontendtest::NEW_GAME.y);
        ASSERT_TRUE(flow.runUntil("VLGuiStartCampaignScreenContext", 10)) << testing::PrintToString(flow.names);
        app.key(SDL_SCANCODE_A, false);
        // Built at the end of one frame, finished by the update of the next.
        EXPECT_LE(filmFrames, 2) << "the film ends in its first update";
        // The contexts replace one another and do not pile up: menu, film and start screen never
        // stand on the stack together.
        EXPECT_LE(flow.deepestStack, 1u);
        app.frames(2);
        EXPECT_EQ(flow.current(), "VLGuiStartCampaignScreenContext") << "the held key enters nothing";
    });
}

// The same start is run twice because the progress sequence has two behaviours: the first run has
// to create and store it, the second has to find and reuse it. Each run checks the frozen screen
// first, then the battle's context, and last that nothing of the campaign stays behind for the
// next run.
TEST(VLGuiStartCampaignScreenContext, EnterFreezesTheScreenBuildsTheBattleUnderTheMeasuredStepsAndWritesOneRetrySave)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
        // Without this precondition a sequence stored earlier would let the first run pass without
        // having stored one itself.
        ASSERT_FALSE(repository.hasSequence("Load_Campaign_Game", 1));
        const BaseProgressTaskSequence* pSequence = nullptr;
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            auto pContext = std::make_unique<VLGuiStartCampaignScreenContext>(VLGuiCampaign::newCampaign());
            // Filled with a name beforehand so that the empty string expected after Enter shows a
            // list that was cleared, not one that was empty from the start.
            campaigntest::variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable().view())
                ->value(string("goblin archer"));
            app.moveMouse(600, 20);
            app.frames(3);
            clickAt(app, ENTER_X, BUTTONS_Y);
            ASSERT_TRUE(campaigntest::finishes(app, *pContext, 10));
            // The finished context is still alive and has to draw once more; this is the frozen
            // picture that the player sees while the battle is built.
            app.frames(1);
            if (run == 0)
                screentest::picture("start_campaign_entered");
            const VLGuiRegionPreviewScreen& screen = previewOf(*pContext);
            EXPECT_TRUE(screen.enterButton().isDisabled());
            EXPECT_TRUE(screen.cancelButton().isDisabled());
            ASSERT_NE(screen.difficultyList(), nullptr);
            EXPECT_TRUE(screen.difficultyList()->isDisabled());
            EXPECT_EQ(shown(screen.enterText()), text(10237));
            EXPECT_EQ(screen.hoop(), nullptr) << "handed to the loading indicator";
            EXPECT_FALSE(screen.scaffold().isCursorVisible());
            EXPECT_EQ(campaigntest::variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable().view())
                          ->stringValue(),
                      "");
            EXPECT_EQ(store.retrySaves().size(), 0u) << "the start screen writes its retry save on the way on";

            // Making the next context is what writes the retry save: the store holds 0 just before
            // this call and 1 just after it. The caller owns the context returned, hence the
            // unique_ptr.
            std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            ASSERT_NE(pNext, nullptr);
            EXPECT_EQ(nameOf(*pNext), "VLGuiInGameContext");
            EXPECT_EQ(store.retrySaves().size(), 1u);

            ASSERT_TRUE(repository.hasSequence("Load_Campaign_Game", 1));
            // A pointer into the repository, which keeps the sequence; the test does not delete
            // it. Its task count is asserted before task(1) is read.
            const BaseProgressTaskSequence* pStored = repository.sequence("Load_Campaign_Game", 1);
            ASSERT_EQ(pStored->taskCount(), 7u);
            // The bound is 0.5 in the first run and 1.5 in the second. One adjustment a run
            // passes, while a count that stays at 1 in the second run fails.
            EXPECT_GT(pStored->task(1)->adjustmentsMade(), run + 0.5) << "the terrain's step measured each run";
            if (run == 1)
            {
                // Compares addresses, not contents: an equal but newly built sequence would fail
                // here.
                EXPECT_EQ(pStored, pSequence) << "the second start takes the stored sequence";
            }
            pSequence = pStored;
            app.frames(2);
            if (run == 0)
                screentest::picture("start_campaign_battle");
            // The start context goes while the battle's context lives on with the campaign. The
            // retry save is therefore counted only after pNext has gone too.
            pContext.reset();
            // Leaving deletes the campaign and with it its retry save.
            pNext.reset();
            EXPECT_EQ(store.retrySaves().size(), 0u);
            // The scenario is a singleton that outlives the campaign, so the race names and the
            // cast are cleared before the next run.
            campaigntest::forgetRaces();
        }
        const std::filesystem::path timings = platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
        // Written on demand here so that the file can be checked within the test. It is then read
        // whole as bytes and searched for the sequence's name, which keeps the rest of its format
        // out of the test.
        VLGuiManager::instance().writeProgressData();
        std::ifstream file(timings, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find("Load_Campaign_Game"), std::string::npos) << "in " << timings;
    });
}

// Cancel is tried with two campaigns that differ in one setting, then Enter with the demo campaign
// as it is. Each campaign has to be gone before the next screen opens, since the store is expected
// to hold exactly one retry save each time.
TEST(VLGuiCampaignEnterRegionScreenContext, OpeningWritesARetrySaveCancelLeadsToThePortmanteauOrTheRealmMapEnterToTheBattle)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        struct Case
        {
            // Has to occur in the demo campaign, or campaignOf throws. The first case replaces the
            // line with itself, so both cases go through the same writing and reading.
            const char* pFrom;
            const char* pTo;
            // The context expected after Cancel. It also labels the case in failure messages and
            // picks the one that is pictured.
            const char* pNext;
        } cases[] = {{"has_portmanteau 1", "has_portmanteau 1", "VLGuiSPPortmanteauContext"},
                     {"has_portmanteau 1", "has_portmanteau 0", "VLGuiRealmMapContext"}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.pNext);
            // Both cases write the same region.dat; the second overwrites the first, whose
            // campaign has been read by then.
            auto pContext = std::make_unique<VLGuiCampaignEnterRegionScreenContext>(
                campaigntest::campaignOf("region.dat", c.pFrom, c.pTo));
            EXPECT_EQ(store.retrySaves().size(), 1u) << "written as the screen opens";
            app.moveMouse(600, 20);
            app.frames(3);
            const VLGuiRegionPreviewScreen& screen = previewOf(*pContext);
            EXPECT_EQ(shown(screen.titleText()), "Enter the Region");
            ASSERT_NE(screen.promptText(), nullptr);
            if (std::string(c.pNext) == "VLGuiRealmMapContext")
                screentest::picture("enter_region_screen");
            clickAt(app, CANCEL_X, BUTTONS_Y);
            ASSERT_TRUE(campaigntest::finishes(app, *pContext, 10));
            // Counted before the next screen: the realm map writes its own when the campaign asks.
            EXPECT_EQ(store.retrySaves().size(), 1u) << "a cancelled entry keeps its retry save";
            std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
            ASSERT_NE(pNext, nullptr);
            EXPECT_EQ(nameOf(*pNext), c.pNext);
            // The cancelled context goes first, and the next screen then has to run its frames
            // without it.
            pContext.reset();
            app.frames(2);
            // Ends this case's campaign, so that the next case starts its count of retry saves
            // from none.
            pNext.reset();
        }

        // Enter: the battle built, the campaign handed to the battle's context.
        ingametest::readModels();
        auto pContext = std::make_unique<VLGuiCampaignEnterRegionScreenContext>(VLGuiCampaign::newCampaign());
        app.frames(2);
        clickAt(app, ENTER_X, BUTTONS_Y);
        ASSERT_TRUE(campaigntest::finishes(app, *pContext, 10));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(nameOf(*pNext), "VLGuiInGameContext");
        pContext.reset();
        pNext.reset();
        campaigntest::forgetRaces();
    });
}

TEST(VLGuiRegionPreviewScreen, ARegionWhoseScenarioTheDataBaseLacksShowsNoPromptAndCannotBeEntered)
{
    screentest::runScreen([](ScreenApp& app) {
        // The pattern spans the line break and the twelve spaces of indentation, so it has to
        // match the demo file character for character. A scenario line without that visible line
        // beneath it is left alone.
        auto pContext = std::make_unique<VLGuiStartCampaignScreenContext>(
            campaigntest::campaignOf("nowhere.dat", "scenario sp_greenvale\n            visible true",
                                     "scenario sp_nowhere\n            visible true"));
        app.moveMouse(600, 20);
        app.frames(3);
        screentest::picture("start_campaign_unknown_scenario");
        const VLGuiRegionPreviewScreen& screen = previewOf(*pContext);
        EXPECT_FALSE(screen.scenarioKnown());
        EXPECT_EQ(screen.promptText(), nullptr);
        EXPECT_TRUE(screen.enterButton().isDisabled());
        clickAt(app, ENTER_X, BUTTONS_Y);
        // Frames for a click that must have no effect: checked at once, an unfinished context
        // would prove little. Cancel has to work afterwards all the same.
        app.frames(3);
        EXPECT_FALSE(pContext->isFinished()) << "no battle without the scenario's data";
        clickAt(app, CANCEL_X, BUTTONS_Y);
        ASSERT_TRUE(campaigntest::finishes(app, *pContext, 10));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(nameOf(*pNext), "VLGuiMainMenuContext");
    });
}

// Follows the player's whole way: the main menu, the list, OK with nothing chosen, OK with the
// first row, and the realm map.
TEST(VLGuiCampaignSelectMenu, TheMainMenusButtonListsTheCampaignFilesAndOKStartsTheChosenOneOnItsRealmMap)
{
    screentest::runScreen([](ScreenApp& app) {
        // The flag is static and so is shared with whatever ran before. Cleared here, its true at
        // the end of the test comes from this start.
        VLGuiCampaignCharacterScreen::setTransferPending(false);
        Flow flow(new VLGuiMainMenuContext(), app);
        app.moveMouse(600, 460);
        app.frames(3);
        screentest::picture("main_menu_with_campaigns");
        clickAt(app, 220, 30);
        ASSERT_TRUE(flow.runUntil("VLGuiCampaignSelectMenuContext", 10));
        app.frames(2);
        // Two unchecked casts, from the context to a menu context and from its screen to the
        // select menu, both resting on the name that runUntil has just found. The reference is
        // used only while that menu is current.
        const auto& menu = static_cast<const VLGuiCampaignSelectMenu&>(
            *static_cast<const VLGuiMenuContext&>(*flow.sequencer().context()).screen());
        ASSERT_EQ(menu.list().size(), 1u);
        EXPECT_EQ(std::string(menu.list().itemText(0).view()), "data/campaign.dat");
        EXPECT_FALSE(menu.list().hasSelection());
        screentest::picture("campaign_select_menu");

        // OK without a selection: the notice, the menu stays.
        clickAt(app, OK_X, SELECT_BUTTONS_Y);
        app.frames(2);
        screentest::picture("campaign_select_none_chosen");
        EXPECT_EQ(flow.current(), "VLGuiCampaignSelectMenuContext");
        EXPECT_FALSE(menu.isFinished());
        // The notice's OK closes it.
        app.tap(SDL_SCANCODE_RETURN);
        app.frames(3);

        // The first row, then OK: the realm map with the campaign of that file.
        clickAt(app, 120, 345);
        app.frames(2);
        ASSERT_TRUE(menu.list().hasSelection());
        EXPECT_EQ(menu.list().selectedIndex(), 0u);
        screentest::picture("campaign_select_row_chosen");
        clickAt(app, OK_X, SELECT_BUTTONS_Y);
        ASSERT_TRUE(flow.runUntil("VLGuiRealmMapContext", 10));
        // The demo campaign leaves nothing to spend, hence 0; the test below adds 100 points and
        // expects 1.
        EXPECT_EQ(campaigntest::variable(VLGuiCampaign::wantsToSpendXpsVariable().view())->value(), 0);
        EXPECT_EQ(campaigntest::variable(VLGuiCampaign::wantsAutoSaveVariable().view())->value(), 0);
        EXPECT_TRUE(VLGuiCampaignCharacterScreen::transferPending());
        EXPECT_EQ(VLGuiSavedGameStore::instance().retrySaves().size(), 0u) << "no retry save";
        const std::vector<std::string> expected{"VLGuiMainMenuContext", "VLGuiCampaignSelectMenuContext",
                                                "VLGuiRealmMapContext"};
        // The notice leaves no name in the list, since it is shown over the menu and is not a
        // context of its own.
        EXPECT_EQ(flow.names, expected);
    });
}

TEST(VLGuiCampaignSelectMenuContext, ACampaignWithExperienceToSpendAsksForTheSpendingAndCancelReturns)
{
    screentest::runScreen([](ScreenApp& app) {
        // Only the file is wanted, so the campaign read from it is deleted at once. The empty
        // pattern skips the replacement, and the line with the 100 points is appended at the end.
        delete campaigntest::campaignOf("rich.dat", "", "", "\nadditionalxps 100\n");
        // campaignOf puts the archive setting back when it is done, so it has to be turned off
        // again for startCampaign to read rich.dat from disk.
        SysMetaFile::setUseMetaFile(false);
        std::unique_ptr<VLGuiCampaign> pStarted(VLGuiCampaignSelectMenuContext::startCampaign(SysPathName("rich.dat")));
        SysMetaFile::setUseMetaFile(true);
        EXPECT_EQ(campaigntest::variable(VLGuiCampaign::wantsToSpendXpsVariable().view())->value(), 1);
        EXPECT_EQ(campaigntest::variable(VLGuiCampaign::wantsAutoSaveVariable().view())->value(), 0);
        EXPECT_EQ(pStarted->gameData().gameType(), VLLogGameType::SINGLE_PLAYER_GAME);
        // The first campaign is deleted before the select menu opens, so the two do not exist side
        // by side.
        pStarted.reset();

        auto pContext = std::make_unique<VLGuiCampaignSelectMenuContext>();
        app.frames(2);
        clickAt(app, SELECT_CANCEL_X, SELECT_BUTTONS_Y);
        ASSERT_TRUE(campaigntest::finishes(app, *pContext, 10));
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        ASSERT_NE(pNext, nullptr);
        EXPECT_EQ(nameOf(*pNext), "VLGuiMainMenuContext");
    });
}
