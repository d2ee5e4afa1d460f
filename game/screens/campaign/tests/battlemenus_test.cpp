// The campaign's battle lost and won menus over the demo campaign and its copies with a party:
// the party's slots, classes and states, the ways on from a defeat through the saved-game store,
// a battle won by its rules with its milestones and experience, and the released characters.

#include "game/screens/campaign/campaignbattlelostmenu.hpp"
#include "game/screens/campaign/campaignbattlelostmenucontext.hpp"
#include "game/screens/campaign/campaignbattlewonmenu.hpp"
#include "game/screens/campaign/campaignbattlewonmenucontext.hpp"
#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/tests/campaignscreens.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/frontend/campaignescapemenucontext.hpp"
#include "game/screens/frontend/gameloadingcontext.hpp"
#include "game/screens/frontend/loadsavedgamemenucontext.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/actionsandconditions.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"
#include "gui/stringtable.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using campaigntest::clickAt;
using campaigntest::finishes;
using campaigntest::nameOf;
using screentest::ScreenApp;

namespace
{
// Dialog points of the demo's dialogs (tools/gui/campaignscreens.py), y up.
constexpr float MAIN_MENU_X = 110, LOAD_X = 320, RETRY_X = 530, BUTTONS_Y = 24;
constexpr float CONTINUE_X = 540;
constexpr float LOAD_MENU_CANCEL_X = 410, LOAD_MENU_CANCEL_Y = 70;
constexpr float POPUP_OK_X = 320, POPUP_OK_Y = 190;

std::string text(std::uint32_t id)
{
    return GuiResourceString(id).text().c_str();
}

std::string text(std::uint32_t id, const std::string& first, const std::string& second)
{
    ctl_vector<string> arguments;
    arguments.push_back(string(first));
    arguments.push_back(string(second));
    return GuiResourceString(id, arguments).text().c_str();
}

SimMetaVariable& variable(const string& name)
{
    SimMetaVariable* pVariable = SimManager::instance().variable(name);
    if (!pVariable)
        throw std::runtime_error("no variable " + std::string(name.view()));
    return *pVariable;
}

// The portrait's place in the dialog.
MexPoint2d placeOf(const VLGuiDialogScaffold& scaffold, const VLGuiPortraitModel& portrait)
{
    return scaffold.root().scaffoldPoint(portrait.localTransform().position());
}

// The demo's string library with the law wizard's class named at length, installed in place of
// the game GUI's while it lives.
class LongClassNames
{
public:
    LongClassNames()
    {
        std::ifstream in("vl2strings.txt");
        std::ofstream out("vl2strings_long.txt");
        std::string line;
        while (std::getline(in, line))
            out << (line.starts_with("1100\t") ? "1100\tArchwizard of the Everlasting Law of Greenvale" : line) << "\n";
        out.close();
        pPrevious_ = installedGuiStringTable();
        pTable_ = std::make_unique<GuiStringTable>(SysPathName("vl2strings_long.dll"));
        installGuiStringTable(pTable_.get());
    }
    ~LongClassNames() { installGuiStringTable(pPrevious_); }

private:
    GuiStringTable* pPrevious_;
    std::unique_ptr<GuiStringTable> pTable_;
};
} // namespace

TEST(VLGuiCampaignBattleLostMenu, ThePartyStandsOnTheSlotsOfItsSizeEachWithItsClassAndItsState)
{
    screentest::runScreen([](ScreenApp& app) {
        struct Case
        {
            std::string file;
            // In the party's order: the hero, then the members by name.
            std::vector<std::string> slots;
            std::vector<std::string> names;
        };
        const std::vector<Case> cases = {
            {"campaign", {"No_Party_Portrait"}, {"hero"}},
            {"party_one", {"Portrait_2", "Portrait_4"}, {"hero", "ranger"}},
            {"party_two", {"Portrait_2", "Portrait_1", "Portrait_3"}, {"hero", "outrider", "ranger"}},
            // The fourth member has no slot.
            {"party_four", {"Portrait_2", "Portrait_1", "Portrait_3", "Portrait_4"},
             {"hero", "herald", "outrider", "ranger"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.file);
            std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign(c.file);
            VLGuiCampaign& campaign = *pCampaign;
            campaign.scoreSheet()->setOutcome(VLLogScoreSheet::DEFEAT);
            campaign.scoreSheet()->setConclusionString(1900);
            const bool withDead = c.file == "party_four";
            if (withDead)
                campaigntest::member(campaign, "outrider").setDead(true);
            auto pContext = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
            const VLGuiCampaignBattleLostMenu& menu = *pContext->menu();
            ASSERT_EQ(menu.portraits().size(), c.slots.size());
            for (std::size_t i = 0; i < c.slots.size(); ++i)
            {
                const VLGuiPartyPortrait& portrait = *menu.portraits()[i];
                const bool dead = portrait.character().isDead();
                const bool law = portrait.character().label().className == string("wizard_law");
                EXPECT_EQ(portrait.portraitItem(), string(c.slots[i])) << i;
                EXPECT_EQ(portrait.character().label().name, string(c.names[i])) << i;
                EXPECT_EQ(std::string(portrait.texture().c_str()),
                          std::string(law ? "wizard_law" : "wizard_chaos") + (dead ? "_injured.tga" : "_healthy.tga"))
                    << i;
                EXPECT_EQ(portrait.race(), law ? 1 : 2) << i;
                EXPECT_EQ(portrait.label().text(), GuiResourceString(law ? 1100 : 1101).text()) << i;
                EXPECT_EQ(menu.statusTexts()[i]->text().c_str(), text(dead ? 10269 : 10268)) << i;
            }
            EXPECT_EQ(withDead, menu.portraits()[2 % menu.portraits().size()]->character().isDead());
            ASSERT_NE(menu.conclusion(), nullptr);
            EXPECT_EQ(menu.conclusion()->text().c_str(), text(1900));
            app.moveMouse(600, 240);
            app.frames(3);
            screentest::picture("battle_lost_" + c.file);
            pContext.reset();
            app.frames(1);
        }

        // A class name wider than the dialog's limit is cut and ends with the ending.
        LongClassNames names;
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        auto pContext = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
        const VLGuiCampaignBattleLostMenu& menu = *pContext->menu();
        VLGuiDialogText& label = menu.portraits()[0]->label();
        const std::string shown = label.text().c_str();
        EXPECT_EQ(menu.truncation().ending, string("..."));
        EXPECT_DOUBLE_EQ(menu.truncation().maxWidth, 124.0);
        EXPECT_TRUE(shown.ends_with("...")) << shown;
        EXPECT_TRUE(std::string("Archwizard of the Everlasting Law of Greenvale").starts_with(shown.substr(0, shown.size() - 3)))
            << shown;
        EXPECT_LE(label.width(), 124.0);
        EXPECT_GT(shown.size(), 3u);
        app.frames(3);
        screentest::picture("battle_lost_long_class_name");
        pContext.reset();
    });
}

TEST(VLGuiCampaignBattleLostMenu, OffersTheLoadMenuWhileSavesAreListedAndTheRetryWhileItsSaveExists)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();

        // A quick save alone, no retry point: the main menu only.
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("party_one");
        ASSERT_TRUE(store.quickSave(*pCampaign));
        ASSERT_TRUE(store.hasQuickSave());
        ASSERT_TRUE(store.savedGames().empty());
        auto pLost = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
        EXPECT_EQ(pLost->menu()->loadGameButton(), nullptr);
        EXPECT_EQ(pLost->menu()->retryButton(), nullptr);
        app.frames(3);
        screentest::picture("battle_lost_main_menu_only");
        pLost.reset();

        // A listed save and a retry point: all three.
        pCampaign = campaigntest::campaign("party_one");
        VLGuiCampaign* pKept = pCampaign.get();
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        ASSERT_TRUE(store.newSave(*pCampaign, string("Before the meadow")));
        const VLGuiCampaignDescriptor firstRetry = pCampaign->retryDescriptor();
        ASSERT_TRUE(firstRetry.fileExists());
        pLost = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
        ASSERT_NE(pLost->menu()->loadGameButton(), nullptr);
        ASSERT_NE(pLost->menu()->retryButton(), nullptr);
        app.moveMouse(600, 240);
        app.frames(3);
        screentest::picture("battle_lost_all_ways_on");

        // Load Game: the load menu of origin 3 with the campaign; its Cancel comes back here.
        clickAt(app, LOAD_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, *pLost));
        std::unique_ptr<GuiContext> pNext(pLost->createNextContext());
        pLost.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiLoadSavedGameMenuContext");
        auto& load = static_cast<VLGuiLoadSavedGameMenuContext&>(*pNext);
        EXPECT_EQ(load.origin(), VLGuiLoadSavedGameMenuContext::BATTLE_LOST_MENU);
        EXPECT_EQ(load.campaign(), pKept);
        clickAt(app, LOAD_MENU_CANCEL_X, LOAD_MENU_CANCEL_Y);
        ASSERT_TRUE(finishes(app, load));
        std::unique_ptr<GuiContext> pBack(load.createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiCampaignBattleLostMenuContext");
        auto& again = static_cast<VLGuiCampaignBattleLostMenuContext&>(*pBack);
        EXPECT_EQ(again.campaign(), pKept);

        // Retry: the retry save loaded, deleted and replaced by a fresh retry point.
        app.frames(2);
        clickAt(app, RETRY_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, again));
        pNext.reset(again.createNextContext());
        pBack.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiGameLoadingContext");
        auto& loading = static_cast<VLGuiGameLoadingContext&>(*pNext);
        EXPECT_TRUE(loading.loaded());
        EXPECT_EQ(loading.campaign(), nullptr) << "the campaign left goes once the save has loaded";
        EXPECT_FALSE(firstRetry.fileExists());
        EXPECT_EQ(store.retrySaves().count(firstRetry.timePoint()), 0u);
        const VLGuiCampaignDescriptor& fresh = loading.loadedCampaign()->retryDescriptor();
        EXPECT_FALSE(fresh.timePoint() == firstRetry.timePoint());
        EXPECT_EQ(store.retrySaves().count(fresh.timePoint()), 1u);
        EXPECT_TRUE(fresh.fileExists());
        pNext.reset();

        // Main Menu: the campaign goes, its retry save with it.
        pCampaign = campaigntest::campaign("party_one");
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        const VLGuiCampaignDescriptor retry = pCampaign->retryDescriptor();
        pLost = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
        app.frames(2);
        clickAt(app, MAIN_MENU_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, *pLost));
        pNext.reset(pLost->createNextContext());
        EXPECT_EQ(pLost->campaign(), nullptr);
        pLost.reset();
        EXPECT_EQ(nameOf(*pNext), "VLGuiMainMenuContext");
        EXPECT_FALSE(retry.fileExists());
        pNext.reset();
    });
}

TEST(VLGuiCampaignBattleLostMenu, ARetrySaveThatCannotBeReadLeavesTheCampaignWithItsRetryForTheEscapeMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("party_one");
        VLGuiCampaign* pKept = pCampaign.get();
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        const VLGuiCampaignDescriptor retry = pCampaign->retryDescriptor();
        std::ofstream(VLGuiSavedGameFiles::fileOf(retry.path()), std::ios::binary | std::ios::trunc) << "damaged";
        auto pLost = std::make_unique<VLGuiCampaignBattleLostMenuContext>(pCampaign.release());
        ASSERT_NE(pLost->menu()->retryButton(), nullptr);
        app.frames(2);
        clickAt(app, RETRY_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, *pLost));
        std::unique_ptr<GuiContext> pNext(pLost->createNextContext());
        pLost.reset();
        auto& loading = static_cast<VLGuiGameLoadingContext&>(*pNext);
        ASSERT_FALSE(loading.loaded());
        ASSERT_NE(loading.popup(), nullptr);
        app.frames(2);
        screentest::picture("battle_lost_retry_unreadable");
        clickAt(app, POPUP_OK_X, POPUP_OK_Y);
        ASSERT_TRUE(finishes(app, loading));
        std::unique_ptr<GuiContext> pBack(loading.createNextContext());
        pNext.reset();
        // The escape menu between battles, as after any failed retry.
        ASSERT_EQ(nameOf(*pBack), "VLGuiCampaignEscapeMenuContext");
        auto& escape = static_cast<VLGuiCampaignEscapeMenuContext&>(*pBack);
        EXPECT_EQ(escape.campaign(), pKept);
        EXPECT_EQ(escape.campaign()->retryDescriptor().timePoint(), retry.timePoint()) << "the retry put back";
        pBack.reset();
    });
}

TEST(VLGuiCampaignBattleWonMenu, ABattleWonByItsRulesShowsItsMilestonesBooksTheirPointsAndGoesOnToSpendThem)
{
    screentest::runScreen([](ScreenApp& app) {
        ingametest::readModels();
        VLGuiCampaign* pCampaign = VLGuiCampaign::newCampaign();
        ASSERT_TRUE(pCampaign->prepareRegionGameData(1));
        pCampaign->startBattle();
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1000.0);
        clock.maxFrameTime(1.0 / 30.0);
        VLGuiIngame& battle = *pCampaign->ingame();
        // The meadow's two milestones of 50 (the shrine and the raiders), both achieved by the rules,
        // then the hero's race's success.
        auto pBattle = std::make_unique<VLGuiInGameContext>(pCampaign);
        app.frames(3);
        SysMetaFile::setUseMetaFile(false);
        std::ofstream("won.act") << "actions_and_conditions\n{\nconditions\n{\ntrue now\n}\nactions\n{\n"
                                    "milestone_achieved shrine now\n{\nidentifier keep_shrine\n}\n"
                                    "milestone_achieved raiders now\n{\nidentifier rout_raiders\n}\n"
                                    "update_race_achievement achieved now\n{\nrace hero\nachievement succeeded\n}\n"
                                    "}\n}\n";
        actionsAndConditionsRead(SysPathName("won.act"), &battle);
        SysMetaFile::setUseMetaFile(true);
        app.frames(3);
        battle.setLeftViaPortal(true);
        ASSERT_TRUE(finishes(app, *pBattle, 600));
        std::unique_ptr<GuiContext> pNext(pBattle->createNextContext());
        pBattle.reset();
        ASSERT_EQ(nameOf(*pNext), "VLGuiCampaignBattleWonMenuContext");
        auto& won = static_cast<VLGuiCampaignBattleWonMenuContext&>(*pNext);
        const VLGuiCampaignBattleWonMenu& menu = *won.menu();

        EXPECT_EQ(menu.milestoneDescriptions().text().c_str(),
                  "<colour:black>" + text(1900) + "\n" + text(1901) + "<colour:off>");
        EXPECT_EQ(menu.milestonePoints().text().c_str(), std::string("<colour:black>50\n50<colour:off>"));
        EXPECT_EQ(menu.experienceText().text().c_str(), text(10260, "100", "2"));
        ASSERT_EQ(menu.portraits().size(), 1u);
        EXPECT_EQ(menu.portraits()[0]->portraitItem(), string("Portrait_1_Of_3")) << "the hero alone";
        EXPECT_EQ(variable(VLGuiCampaign::wantsToSpendXpsVariable()).value(), 1);
        app.moveMouse(600, 300);
        app.frames(3);
        screentest::picture("battle_won_two_milestones");

        // Continue: the points into the pot, the cameos and the dead out of the cast.
        VLGuiCampaign& campaign = *won.campaign();
        VLLogCastOfCharacters& cast = campaign.castOfCharacters();
        const VLLogCharacterLabel visitor(string("visitor"), string("wizard_chaos"));
        const VLLogCharacterLabel fallen(string("fallen"), string("wizard_law"));
        cast.add(new VLLogCharacterData(visitor));
        cast.add(new VLLogCharacterData(fallen));
        cast.find(fallen).setDead(true);
        ASSERT_TRUE(cast.find(visitor).isCameo());
        const int before = campaign.experiencePot().points();
        clickAt(app, CONTINUE_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, won));
        EXPECT_EQ(campaign.experiencePot().points(), before + 100);
        EXPECT_FALSE(cast.contains(visitor));
        EXPECT_FALSE(cast.contains(fallen));
        EXPECT_TRUE(cast.hasPcCharacter());

        // "WantsToSpendXPS": the character screen with the points counted up.
        std::unique_ptr<GuiContext> pCharacter(won.createNextContext());
        pNext.reset();
        ASSERT_EQ(nameOf(*pCharacter), "VLGuiCampaignCharacterScreenContext");
        EXPECT_TRUE(VLGuiCampaignCharacterScreen::transferPending());
        // The points count up on the real clock, one step a frame at most: frames until they are all
        // shown, however slow the frames of a loaded machine are (two minutes at most).
        const auto& screen = *static_cast<VLGuiCampaignCharacterScreenContext&>(*pCharacter).characterScreen();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        app.frames(2);
        while (screen.pointsShown() != campaign.experiencePot().points() && std::chrono::steady_clock::now() < giveUp)
            app.frames(1);
        screentest::picture("character_screen_after_the_battle");
        EXPECT_EQ(screen.pointsShown(), campaign.experiencePot().points());
        pCharacter.reset();
        VLLogScenario::instance().setRaceNames({});
        VLLogScenario::instance().setCastOfCharacters(nullptr);
    });
}

TEST(VLGuiCampaignBattleWonMenu, WithoutMilestonesShowsNoneAndTheReleasedCharactersStandInARowRightOfTheirCaption)
{
    screentest::runScreen([](ScreenApp& app) {
        // No milestone, nothing released, the hero alone.
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        variable(VLGuiCampaign::wantsToSpendXpsVariable()).value(0);
        auto pWon = std::make_unique<VLGuiCampaignBattleWonMenuContext>(pCampaign.release());
        const VLGuiCampaignBattleWonMenu* pMenu = pWon->menu();
        EXPECT_EQ(pMenu->milestoneDescriptions().text(), string("<colour:off>"));
        EXPECT_EQ(pMenu->milestonePoints().text(), string("<colour:off>"));
        EXPECT_EQ(pMenu->experienceText().text().c_str(), text(10260, "0", "0"));
        EXPECT_EQ(pMenu->releasedCaption(), nullptr);
        EXPECT_TRUE(pMenu->releasedPortraits().empty());
        EXPECT_EQ(pMenu->portraits()[0]->portraitItem(), string("Portrait_1_Of_3"));
        app.frames(3);
        screentest::picture("battle_won_no_milestone");

        // Continue without points to spend: the realm map.
        clickAt(app, CONTINUE_X, BUTTONS_Y);
        ASSERT_TRUE(finishes(app, *pWon));
        std::unique_ptr<GuiContext> pNext(pWon->createNextContext());
        EXPECT_EQ(nameOf(*pNext), "VLGuiRealmMapContext");
        EXPECT_FALSE(VLGuiCampaignCharacterScreen::transferPending());
        pWon.reset();
        pNext.reset();

        // One member, two characters released: the portraits a displacement apart.
        pCampaign = campaigntest::campaign("party_one");
        variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable()).value(string("wizard_law,wizard_chaos"));
        EXPECT_EQ(VLGuiCampaignBattleWonMenu::releasedNames(string("a,,b,")).size(), 2u);
        pWon = std::make_unique<VLGuiCampaignBattleWonMenuContext>(pCampaign.release());
        pMenu = pWon->menu();
        ASSERT_EQ(pMenu->portraits().size(), 2u);
        EXPECT_EQ(pMenu->portraits()[0]->portraitItem(), string("Portrait_2_Of_4"));
        EXPECT_EQ(pMenu->portraits()[1]->portraitItem(), string("Portrait_3_Of_4"));
        ASSERT_NE(pMenu->releasedCaption(), nullptr);
        EXPECT_EQ(pMenu->releasedCaption()->text().c_str(), text(10500));
        ASSERT_EQ(pMenu->releasedPortraits().size(), 2u);
        const double captionWidth = const_cast<VLGuiDialogText*>(pMenu->releasedCaption())->width();
        const MexPoint2d first = placeOf(pMenu->scaffold(), *pMenu->releasedPortraits()[0]);
        const MexPoint2d second = placeOf(pMenu->scaffold(), *pMenu->releasedPortraits()[1]);
        EXPECT_NEAR(first.x(), 60 + captionWidth + 30, 0.01);
        EXPECT_NEAR(first.y(), 90 + 6, 0.01);
        EXPECT_NEAR(second.x() - first.x(), 46, 0.01);
        EXPECT_NEAR(second.y(), first.y(), 0.01);
        app.frames(3);
        screentest::picture("battle_won_released_two");
        pWon.reset();
    });
}
