// The single-player quick battle's loading screen and context: the character's statistics on
// entry, the load of the first frame (the open slots' races, lives and wizards, the game data, the
// rule of the record's win conditions), the weighted load steps kept for the next load and saved
// at shutdown, and the battle handed to its context.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/data/race.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "persistence/persistence.hpp"
#include "platform/system/userfolders.hpp"
#include "simulation/conditionsmanager.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
constexpr int DUEL8 = 1; // the skirmish list's second map, "greenvale_duel8"
constexpr const char* STEPS[] = {"Create_IngameScaffold",       "Create_Terrain", "Create_Environment",
                                 "Play_CD",                     "CreateScenarioFromData",
                                 "Parse_Actions_And_Conditions", "Create_Scroller_And_Overlay"};

std::unique_ptr<VLLogCharacterData> newCharacter()
{
    return std::make_unique<VLLogCharacterData>(VLLogCharacterLabel("r1", "wizard_law"));
}

// Slots 0, 2 and 5 open with races 1, 3 and 5 and the wizards law, chaos and law.
VLGuiQBSPOptions threeSlots()
{
    VLGuiQBSPOptions options;
    for (VLGuiQBSPSlotSelection& slot : options.slots_)
        slot = VLGuiQBSPSlotSelection();
    options.slots_[0] = {false, 0, 1};
    options.slots_[2] = {false, 1, 3};
    options.slots_[5] = {false, 0, 5};
    options.whichScenario_ = DUEL8;
    options.statisticsAndTalisman_ = 0;
    options.winConditions_ = 0;
    options.lives_ = 3;
    options.gameTime_ = 15;
    return options;
}

// Runs frames until the context has finished, at most the bound.
bool runUntilFinished(ScreenApp& app, const VLGuiQBSPGameLoadingContext& context, int bound = 50)
{
    for (int i = 0; i < bound && !context.isFinished(); ++i)
        app.frame();
    return context.isFinished();
}

// The loaded battle's context, made as the sequencer makes it.
std::unique_ptr<GuiContext> load(ScreenApp& app, const VLGuiQBSPOptions& options, const char* picture = nullptr)
{
    ingametest::readModels();
    VLGuiQBSPGameLoadingContext context(newCharacter(), options);
    if (picture)
    {
        // The first frame draws the screen before its update runs the load; the indicator draws
        // the hoop during the load, and the picture shows its last drawing.
        app.frame();
        const rentest::Frame frame = screentest::picture(picture);
        const int lit = frame.count(240, 130, 400, 290, [](std::uint32_t p) { return rentest::near(p, 247, 190, 41); });
        EXPECT_GT(lit, 1500) << "more than the first segment lit";
    }
    EXPECT_TRUE(runUntilFinished(app, context));
    if (!context.isFinished())
        return nullptr;
    return std::unique_ptr<GuiContext>(context.createNextContext());
}

VLGuiCampaign& campaignOf(const GuiContext& context)
{
    return *static_cast<const VLGuiQBSPInGameContext&>(context).campaign();
}

std::string rules()
{
    std::ostringstream text;
    text << *SimManager::instance().pConditionsManager();
    return text.str();
}

std::string defaultRuleName(int race)
{
    std::ostringstream name;
    name << "all_enemies_dead" << static_cast<VLPhysRace>(race);
    return name.str();
}

void forgetBattle(std::unique_ptr<GuiContext>& pContext)
{
    pContext.reset();
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}
} // namespace

TEST(VLGuiQBSPGameLoadingContext, CommitsConfigurableStatisticsOnEntryAndLeavesFixedOnesAlone)
{
    screentest::runScreen([](ScreenApp&) {
        for (const int statistics : {1, 0})
        {
            std::unique_ptr<VLLogCharacterData> pCharacter = newCharacter();
            VLLogCharacterData* pSeen = pCharacter.get();
            pCharacter->experiencePot().setPoints(100000);
            for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT, TALISMANS})
            {
                ASSERT_TRUE(pCharacter->canBuyUpgrade(which, pCharacter->experiencePot())) << which;
                pCharacter->buyUpgrade(which, pCharacter->experiencePot());
                ASSERT_TRUE(pCharacter->isUpgraded(which));
            }
            VLGuiQBSPOptions options = threeSlots();
            options.statisticsAndTalisman_ = statistics;
            VLGuiQBSPGameLoadingContext context(std::move(pCharacter), options);
            EXPECT_EQ(std::string(context.name().c_str()), "VLGuiQBSPGameLoadingContext");
            EXPECT_FALSE(context.isFinished());
            ASSERT_NE(context.screen(), nullptr);
            EXPECT_FALSE(context.screen()->isFinished()) << "nothing loads before the first frame";
            EXPECT_NE(context.screen()->hoop(), nullptr);
            for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT, TALISMANS})
                EXPECT_EQ(pSeen->isUpgraded(which), statistics == 0) << "statistics " << statistics << ", " << which;
        }
    });
}

TEST(VLGuiQBSPGameLoadingContext, LoadsTheOpenSlotsRacesAndKeepsItsStepTimesForTheNextLoadAndTheNextRun)
{
    screentest::runScreen([](ScreenApp& app) {
        BaseProgressTaskRepository& repository = VLGuiManager::instance().progressData();
        ASSERT_FALSE(repository.hasSequence("Load_QBSP_Game", 1));
        // A drawing for every millisecond of the load, so that its last one shows late progress.
        SysRegistry::instance().setIntegerValue("ProgressIndicators", "Min Frame Time (ms)", 1, SysRegistry::CURRENT_USER);
        std::unique_ptr<GuiContext> pBattle = load(app, threeSlots(), "qbsp_game_loading");
        ASSERT_TRUE(pBattle);
        EXPECT_EQ(std::string(pBattle->name().c_str()), "VLGuiQBSPInGameContext");

        // The race list: the player's slot first.
        const ctl_pvector<VLLogRaceData>& races = VLLogScenarioImpl::instance().logicalRaces();
        struct Race
        {
            VLLogRaceType type;
            std::uint32_t number;
            const char* name;
        };
        const Race expected[] = {{VLLogRaceType::PC, 1, "r1"}, {VLLogRaceType::AI, 3, "r3"}, {VLLogRaceType::AI, 5, "r5"}};
        ASSERT_EQ(races.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(races[i]->raceType(), expected[i].type) << i;
            EXPECT_EQ(races[i]->raceNumber(), expected[i].number) << i;
            EXPECT_EQ(std::string(races[i]->name().c_str()), expected[i].name) << i;
        }

        // The game data: each open slot's race with the record's lives and the slot's wizard.
        VLGuiCampaign& campaign = campaignOf(*pBattle);
        const VLLogGameData& data = campaign.gameData();
        EXPECT_EQ(data.gameType(), VLLogGameType::SKIRMISH_GAME);
        EXPECT_EQ(data.scenarioPath(), SysPathName("data/scenarios/greenvale/greenvale_duel8.scn"));
        for (int race = 1; race <= 8; ++race)
        {
            const bool open = race == 1 || race == 3 || race == 5;
            EXPECT_EQ(data.lives(race), open ? 3 : 0) << "race " << race;
            const char* wizard = race == 3 ? "wizard_chaos" : open ? "wizard_law" : "";
            EXPECT_EQ(std::string(data.raceWizardClass(race).c_str()), wizard) << "race " << race;
        }
        EXPECT_TRUE(campaign.hasIngame());
        EXPECT_TRUE(campaign.hasScoreSheet());
        EXPECT_TRUE(campaign.castOfCharacters().hasPcCharacter());
        EXPECT_EQ(campaign.castOfCharacters().pcCharacter().label(), VLLogCharacterLabel("r1", "wizard_law"));

        // Last wizard standing: the local race's default victory rule, no time limit.
        const std::string text = rules();
        EXPECT_NE(text.find(defaultRuleName(1)), std::string::npos) << text;
        EXPECT_EQ(text.find("SP_Timed_Game"), std::string::npos) << text;
        // The map's own rules are read too: its battle music among them.
        EXPECT_NE(text.find("VLGuiIActionPlayMusic"), std::string::npos) << text;

        // The sequence was made and stored, in the battle's order of steps, its times measured.
        ASSERT_TRUE(repository.hasSequence("Load_QBSP_Game", 1));
        BaseProgressTaskSequence* pSequence = repository.sequence("Load_QBSP_Game", 1);
        ASSERT_EQ(pSequence->taskCount(), 7u);
        for (std::size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ(std::string(pSequence->task(i)->name().c_str()), STEPS[i]);
            EXPECT_GT(pSequence->task(i)->adjustmentsMade(), 0.0) << STEPS[i] << " measured";
        }
        forgetBattle(pBattle);

        // The second load of the run goes on from the measured sequence.
        pBattle = load(app, threeSlots());
        ASSERT_TRUE(pBattle);
        EXPECT_EQ(repository.sequence("Load_QBSP_Game", 1), pSequence) << "taken from the repository, not rebuilt";
        EXPECT_GT(pSequence->task(0)->adjustmentsMade(), 1.0) << "measured twice";
        forgetBattle(pBattle);

        // The loads write nothing; the shutdown's write puts the timings into the cache folder. (A
        // shutdown inside the fixture's application would leave it nothing to end.)
        const std::filesystem::path timings = platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
        EXPECT_FALSE(std::filesystem::exists(timings));
        VLGuiManager::instance().writeProgressData();
        ASSERT_TRUE(std::filesystem::is_regular_file(timings));
        std::ifstream file(timings, std::ios::binary);
        PerIstream in(file);
        BaseProgressTaskRepository* pRead = nullptr;
        in >> pRead;
        ASSERT_FALSE(in.failed()) << in.errorText();
        ASSERT_NE(pRead, nullptr);
        std::unique_ptr<BaseProgressTaskRepository> read(pRead);
        ASSERT_TRUE(read->hasSequence("Load_QBSP_Game", 1));
        const BaseProgressTaskSequence& saved = *read->sequence("Load_QBSP_Game", 1);
        ASSERT_EQ(saved.taskCount(), 7u);
        for (std::size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ(std::string(saved.task(i)->name().c_str()), STEPS[i]);
            EXPECT_GT(saved.task(i)->adjustmentsMade(), 1.0) << STEPS[i];
        }
    });
}

TEST(VLGuiQBSPGameLoadingContext, ATimedScoreLimitsTheBattleAndALoneRaceGetsNoVictoryRule)
{
    screentest::runScreen([](ScreenApp& app) {
        VLGuiQBSPOptions timed = threeSlots();
        timed.winConditions_ = 1;
        timed.gameTime_ = 15;
        std::unique_ptr<GuiContext> pBattle = load(app, timed);
        ASSERT_TRUE(pBattle);
        const double now = pausableRealTimeSource().time();
        const std::string text = rules();
        EXPECT_EQ(text.find(defaultRuleName(1)), std::string::npos) << text;
        std::smatch due;
        ASSERT_TRUE(std::regex_search(text, due, std::regex("SP_Timed_Game[^]*?fireAtTime_ ([-0-9.e+]+)"))) << text;
        EXPECT_NEAR(std::stod(due[1].str()) - now, 900.0, 5.0) << "15 minutes";
        forgetBattle(pBattle);
        SimManager::instance().pConditionsManager()->clear();

        // The player alone: all enemies are dead already, so no rule is added.
        VLGuiQBSPOptions alone = threeSlots();
        alone.slots_[2] = VLGuiQBSPSlotSelection();
        alone.slots_[5] = VLGuiQBSPSlotSelection();
        pBattle = load(app, alone);
        ASSERT_TRUE(pBattle);
        EXPECT_EQ(VLLogScenarioImpl::instance().logicalRaces().size(), 1u);
        const std::string aloneText = rules();
        EXPECT_EQ(aloneText.find(defaultRuleName(1)), std::string::npos) << aloneText;
        EXPECT_EQ(aloneText.find("SP_Timed_Game"), std::string::npos) << aloneText;
        forgetBattle(pBattle);
    });
}
