// The quick battle's game over menu over a running battle of greenvale's duel for eight: the
// ranking and its texts, the titles and Return of each state, the statistics, and the ways out
// driven through the window.

#include "game/screens/frontend/gameoverentry.hpp"
#include "game/screens/frontend/gameovermenu.hpp"
#include "game/screens/frontend/qbspgameloadingcontext.hpp"
#include "game/screens/frontend/qbspgameovermenucontext.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/tests/frontendtest.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/messagepopup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/ingame/countdowntimer.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/qbspingamecontext.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/scoringoption.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "game/data/race.hpp"
#include "gui/resourcestring.hpp"
#include "libdev/base/tests/recordingreporter.hpp"
#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/registry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using frontendtest::Flow;
using frontendtest::Spot;
using screentest::ScreenApp;
namespace ft = frontendtest;

namespace
{
// The cap on how much simulation time one frame may add. With the clock's rate raised to 1000,
// even a frame of 1 ms would ask for a whole second, so the cap sets the pace and not the
// machine's speed: a bound of 300 frames is about 10 s of battle, 900 about 30 s.
constexpr double step = 1.0 / 30.0;
// The menu's buttons and portraits in window pixels (the dialog's y runs up).
constexpr Spot EXIT{90, 456}, RETURN{240, 456};
// The portmanteau's Proceed (tools/gui/campaign.py).
constexpr Spot PROCEED{575, 450};
// Indexed in the order of the ranking: PORTRAIT[0] is where entries()[0] is drawn. The row at y 66
// is the upper one, since window pixels run down.
constexpr Spot PORTRAIT[] = {{80, 66}, {240, 66}, {400, 66}, {560, 66}, {80, 170}, {240, 170}, {400, 170}, {560, 170}};

// Expected texts are looked up by their id in the same string resources the menu uses, so the
// tests depend on which string is chosen and not on its wording.
std::string text(std::uint32_t id)
{
    return GuiResourceString(id).text().c_str();
}

// The form for strings with a place to fill in: text(10224, "3") is the lives line for three
// lives.
std::string text(std::uint32_t id, const std::string& argument)
{
    return GuiResourceString(id, string(argument)).text().c_str();
}

// The quick battle's load calls for a battle of the duel for eight, made here so that a test may
// set the state or give a timed battle seconds rather than minutes: the record's map and rules
// applied, the races of the first slots declared (the player's first, law and chaos by turns),
// the campaign given the game data and a cast, the battle started and its rule added.
VLGuiCampaign* newQuickBattle(int races, int lives, double timeLimit = 0.0)
{
    ingametest::readModels();
    VLGuiQBSPOptions options;
    options.whichScenario_ = 1;
    // This choice and the rule added after startBattle must agree: both go by whether timeLimit is
    // above zero.
    options.winConditions_ = timeLimit > 0.0 ? 1 : 0;
    options.lives_ = lives;
    VLLogGameData data;
    options.applyToGameData(data);
    // Set after applyToGameData, so that the times applied from the options do not replace them.
    // Limit and time remaining start equal, as nothing of the battle has been played yet.
    data.timeLimit_ = data.timeRemaining_ = timeLimit;
    ctl_pvector<VLLogRaceData> list;
    for (int race = 1; race <= races; ++race)
    {
        // Races count from 1. With four races, 1 and 3 are law, 2 and 4 chaos, and race 1 alone is
        // the human player's.
        data.setLives(race, lives);
        data.setRaceWizardClass(race, race % 2 == 1 ? "wizard_law" : "wizard_chaos");
        list.push_back(new VLLogRaceData(race == 1 ? VLLogRaceType::PC : VLLogRaceType::AI, std::uint32_t(race),
                                         raceShortName(VLPhysRace(race))));
    }
    VLLogScenario::instance().setRaceNames(list);
    // The player's character, made by the set-up screens, is the cast's player character.
    auto* pCast = new VLLogCastOfCharacters();
    // A character is found by its race name and class together, so the class here has to be the
    // one race 1 was given in the loop above.
    const VLLogCharacterLabel player(raceShortName(VLPhysRace(1)), string("wizard_law"));
    pCast->add(new VLLogCharacterData(player));
    pCast->setPcCharacter(player);
    auto* pCampaign = new VLGuiCampaign();
    pCampaign->setGameData(data);
    pCampaign->setCastOfCharacters(pCast);
    pCampaign->startBattle();
    // The victory rule is added to the started battle: the timed one when there is a limit,
    // otherwise the default one.
    if (timeLimit > 0.0)
        startSinglePlayerTimedGame(timeLimit);
    else
        addDefaultVictoryRule();
    // The same clock settings as enterBattle makes, repeated here because the tests that use this
    // function do not go through the loading context.
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1000.0);
    clock.maxFrameTime(step);
    // The caller takes the campaign over: the menu tests hold it in a unique_ptr, the timed test
    // hands it to the in-game context.
    return pCampaign;
}

// The quick battle's loading context for the duel for eight: the first slots open (the player's
// law, then chaos and law by turns), each race with the lives, the last wizard standing wins.
GuiContext* loadingContext(int races, int lives)
{
    ingametest::readModels();
    VLGuiQBSPOptions options;
    options.whichScenario_ = 1;
    options.winConditions_ = 0;
    options.lives_ = lives;
    // Every slot is written, so none keeps a default. The first value closes a slot: with three
    // races, slots 0 to 2 are open and the rest closed. The second alternates 0 for law and 1 for
    // chaos, and the third numbers the slots from 1.
    for (int slot = 0; slot < VLGuiQBSPOptions::nSlots; ++slot)
        options.slots_[std::size_t(slot)] = {slot >= races, slot % 2, slot + 1};
    // The player's class matches slot 0, which the loop made law.
    const VLLogCharacterLabel player(raceShortName(VLPhysRace(1)), string("wizard_law"));
    return new VLGuiQBSPGameLoadingContext(std::make_unique<VLLogCharacterData>(player), options);
}

// Frames until the battle runs, at a raised rate.
bool enterBattle(Flow& flow)
{
    // Also used to come back to the battle after the portmanteau, a save and a load. False means
    // the battle was not reached in 20 frames, and the callers stop the test on it.
    if (!flow.runUntil("VLGuiQBSPInGameContext", 20))
        return false;
    // Set at each entry rather than once, so that the frame bounds that follow mean the same
    // simulation time in a new, resumed or loaded battle.
    SimTime& clock = SimManager::instance().simTime();
    clock.rate(1000.0);
    clock.maxFrameTime(step);
    return true;
}

// The race names and the cast are kept by the scenario singleton, which outlives a test. Each test
// that starts a battle calls this last, so that the next one does not begin with its races.
void forgetRaces()
{
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

// A reference to the running battle's own data: what a test writes through it is what the next
// menu it builds will read.
VLLogGameData& gameData()
{
    return VLLogScenario::instance().gameData();
}

// The pointer is followed without a check, so this may be called only while a battle with a score
// sheet is set up.
VLLogScoreSheet& sheet()
{
    return *VLLogScenario::instance().scoreSheet();
}

// The first living wizard of the race, or null when it has none. Dead ones are passed over, which
// lets a test tell a new wizard from the one it has just killed.
VLLogActor* wizardOf(int race)
{
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (pActor->isWizard() && !pActor->isDead())
            return pActor;
    return nullptr;
}

// The race's wizard, or all its mobile actors, killed by the other side's damage.
void kill(int race, bool wholeArmy)
{
    // Damage equal to the remaining hit points kills in one blow. Race 1's losses are put down to
    // race 2 and those of any other race to race 1, so no race is its own killer. Skipping the
    // dead makes repeated calls on the same race harmless.
    for (VLLogActor* pActor : VLLogScenario::instance().raceActors(race))
        if (!pActor->isDead() && pActor->isMobile() && (wholeArmy || pActor->isWizard()))
            pActor->takeDamage(pActor->hitPoints(), VLPhysRace(race == 1 ? 2 : 1), true);
}

// The race loses its last life at the simulation time.
void dieAt(int race, double seconds)
{
    // The clock is set before the life is lost, because the time of death is taken from it.
    // Setting one life first makes the loss the last one, whatever the race had. Calls need not be
    // in order of time, as the clock may be put back.
    SimManager::instance().simTime().time(seconds);
    gameData().setLives(race, 1);
    gameData().loseLife(race);
}

// Frames until the battle hands over to the game over menu, whose picture is taken; null when it
// does not within the bound.
const VLGuiGameOverMenu* reachMenu(Flow& flow, ScreenApp& app, int bound, const std::string& picture)
{
    if (!flow.runUntil("VLGuiQBSPGameOverMenuContext", bound))
        return nullptr;
    // The pointer is parked away from the buttons and portraits, so that none of them is pictured
    // as if pointed at.
    app.moveMouse(620, 300);
    app.frames(3);
    screentest::picture(picture);
    // The cast holds because runUntil has just confirmed the context's name. The menu belongs to
    // that context, so the pointer is good only until the flow moves on; a later visit needs a new
    // call.
    return static_cast<const VLGuiQBSPGameOverMenuContext*>(flow.sequencer().context())->menu();
}

// The selected entry's score is wrapped in a colour tag, so the colour is read from the markup.
// The search from position 0 only accepts the tag at the very start.
bool isGreen(const VLGuiGameOverEntry& entry)
{
    return std::string(entry.scoreText()->text().c_str()).rfind("<colour:green>", 0) == 0;
}

// Each statistics line's label and value, the widest the values come, stand apart in the frame.
void expectLabelsClearOfValues(const VLGuiGameOverMenu& menu)
{
    // Starts with one line, so an empty text counts as one empty line and a final newline adds
    // another. Labels and values are split alike, which lets them be paired by index.
    const auto split = [](const string& text) {
        std::vector<std::string> lines(1);
        for (const char c : text.view())
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back() += c;
        return lines;
    };
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Game_Over_Menu");
    const VLGuiDialogItemData& labelsItem = dialog.itemData("Stats_Labels_Text");
    const VLGuiDialogItemData& valuesItem = dialog.itemData("Stats_Values_Text");
    const VLGuiScaffoldRoot root(dialog);
    // One text made from the labels' item measures both columns, so the widths compared are in the
    // same font.
    const VLGuiDialogText probe(labelsItem, root, "");
    const double span = valuesItem.position().position().x() - labelsItem.position().position().x();
    const std::vector<std::string> labels = split(menu.statisticsLabelsText());
    const std::vector<std::string> values = split(menu.statisticsValuesText());
    // The loop below indexes both lists with one counter, so a differing count has to stop the
    // check here.
    ASSERT_EQ(labels.size(), values.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        float labelWidth = 0.0f, valueWidth = 0.0f, height = 0.0f;
        probe.measure(labels[i], &labelWidth, &height);
        probe.measure(values[i], &valueWidth, &height);
        // Labels are taken to run right from their item's x and values left from theirs, so the
        // two widths and a gap of 8 pixels must fit between the two positions. The check is made
        // line by line, since a long label may stand beside a short value.
        EXPECT_LE(labelWidth + 8.0 + valueWidth, span) << labels[i] << " | " << values[i];
    }
}
} // namespace

TEST(VLGuiGameOverMenu, LivesRankAboveDeathsAndLivesAboveTheMaximumRankAsTheMaximum)
{
    // The largest 32-bit signed value is the key of a wizard with the maximum of lives. Keys for
    // the living count down from it, which keeps them far above any death time in seconds.
    constexpr std::int32_t top = 2147483647;
    struct Case
    {
        std::int32_t lives;
        double deathTime;
        std::int32_t key;
    };
    // With a maximum of 5, three lives give top - (5 - 3) = top - 2, and one life gives top - 4.
    // Five, seven or 2147483647 lives all give top, without overflowing. With no lives the key is
    // the death time in whole seconds, the fraction dropped: 300.2 gives 300, so whoever died
    // later ranks higher.
    for (const Case c : {Case{3, 0.0, top - 2}, Case{1, 50.0, top - 4}, Case{5, 0.0, top}, Case{7, 0.0, top},
                         Case{2147483647, 0.0, top}, Case{0, 300.2, 300}, Case{0, 125.7, 125}, Case{0, 0.0, 0}})
        EXPECT_EQ(VLGuiGameOverMenu::livesKey(c.lives, 5, c.deathTime), c.key) << c.lives << " " << c.deathTime;
}

// One battle serves several rankings. The state is changed first and a new menu is then built in
// its own block, so each menu ranks what it finds when it is made and is gone before the next
// change.
TEST(VLGuiGameOverMenu, ShowsTheWizardsRankedWithTheirLivesOrTheTimeOfTheirLastDeath)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign(newQuickBattle(4, 3));
        gameData().setLives(2, 1);
        dieAt(4, 125.7);
        dieAt(3, 300.2);
        gameData().setLives(1, 3);
        {
            VLGuiGameOverMenu menu;
            app.moveMouse(620, 240);
            app.frames(3);
            screentest::picture("ranked_for_lives");
            // The lives are measured against 5, not against the 3 this battle started with: race 1
            // has 2147483647 - 2 and race 2 has 2147483647 - 4. Races 3 and 4 follow with their
            // death times in whole seconds.
            const std::vector<std::int32_t> keys{2147483645, 2147483643, 300, 125};
            EXPECT_EQ(menu.keys(), keys);
            const std::vector<int> races{1, 2, 3, 4};
            // The dead show the time of death as hours, minutes and seconds: 300 s is 0:05:00 and
            // 125 s is 0:02:05.
            const std::vector<std::string> texts{text(10224, "3"), text(10224, "1"), "0:05:00", "0:02:05"};
            ASSERT_EQ(menu.entries().size(), 4u);
            for (std::size_t i = 0; i < 4; ++i)
            {
                const VLGuiGameOverEntry& entry = *menu.entries()[i];
                EXPECT_EQ(entry.race(), races[i]) << i;
                std::string shown = entry.scoreText()->text().c_str();
                // Cuts the colour markup from the selected entry, 14 characters in front and 12
                // behind, so that its bare text can be compared like the others'.
                if (i == 0)
                    shown = shown.substr(14, shown.size() - 14 - 12);
                EXPECT_EQ(shown, texts[i]) << i;
                EXPECT_EQ(isGreen(entry), i == 0) << "the local player's entry is selected";
            }
            EXPECT_EQ(menu.selectedEntry(), menu.entries()[0].get());
            EXPECT_EQ(menu.entries()[0]->ringRace(), 3) << "the selected ring shows race 3's";
            EXPECT_EQ(menu.entries()[1]->ringRace(), 2);
            EXPECT_EQ(std::string(menu.wizardNameText().c_str()), text(1100));
            EXPECT_EQ(std::string(menu.livesText().c_str()), text(10224, "3"));
        }
        gameData().setLives(1, 7);
        {
            VLGuiGameOverMenu menu;
            EXPECT_EQ(menu.keys()[0], 2147483647) << "7 lives rank as 5";
        }

        // Eleven characters for eight portrait groups: the last three are ranked, not shown. The
        // player, out of lives since the start, ranks after the others that never had lives.
        VLLogCastOfCharacters& cast = *VLLogScenario::instance().castOfCharacters();
        for (int i = 1; i <= 7; ++i)
            cast.add(new VLLogCharacterData(VLLogCharacterLabel(string("extra" + std::to_string(i)), string("wizard_chaos"))));
        // With no lives and a death at time 0 the player's key is 0, the lowest there is. This
        // also puts the simulation clock back to 0.
        dieAt(1, 0.0);
        {
            VLGuiGameOverMenu menu;
            app.frames(3);
            screentest::picture("more_wizards_than_portraits");
            // The second row's scores stand clear of the statistics frame under them.
            const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Game_Over_Menu");
            const VLGuiDialogItemData& score = dialog.itemData("Portrait_Label_Score_Text_5");
            const VLGuiDialogItemData& stats = dialog.itemData("Stats_Frame_Art");
            const VLGuiScaffoldRoot root(dialog);
            const VLGuiDialogText probe(score, root, "");
            float width = 0.0f, height = 0.0f, frameHeight = 0.0f;
            probe.measure("0:00:00", &width, &height);
            ASSERT_TRUE(vlGuiFirstNumber(stats, "Height", &frameHeight));
            // The dialog's y runs up. The frame's position is its centre, so adding half the
            // height gives its top edge, which must not be above the foot of the score text, its
            // position less one line's height.
            EXPECT_LE(stats.position().position().y() + frameHeight / 2, score.position().position().y() - height);
            ASSERT_EQ(menu.entries().size(), 11u);
            for (std::size_t i = 0; i < 11; ++i)
                EXPECT_EQ(menu.entries()[i]->isShown(), i < 8) << i;
            ASSERT_NE(menu.selectedEntry(), nullptr);
            EXPECT_EQ(menu.selectedEntry(), menu.entries()[10].get());
            EXPECT_EQ(std::string(menu.wizardNameText().c_str()), text(1100)) << "its record is shown all the same";
            EXPECT_EQ(std::string(menu.livesText().c_str()), text(10224, "0"));
        }
        // The labels are built again exactly as they were added, since they are what the cast is
        // searched by. Without this the timed rankings below would have eleven entries instead of
        // four.
        for (int i = 1; i <= 7; ++i)
            cast.remove(VLLogCharacterLabel(string("extra" + std::to_string(i)), string("wizard_chaos")));

        // Timed: equal totals keep the cast's order (r1 to r4); a higher total goes first.
        gameData().winConditions_ = 1;
        gameData().timeRemaining_ = 100.0;
        {
            VLGuiGameOverMenu menu;
            const std::vector<std::int32_t> keys{0, 0, 0, 0};
            EXPECT_EQ(menu.keys(), keys);
            for (std::size_t i = 0; i < 4; ++i)
                EXPECT_EQ(menu.entries()[i]->race(), int(i) + 1);
        }
        // With the scoring system on, one FOOD pick-up is worth 5 points, so race 3's total
        // becomes 5 against 0 for the others and it moves from third place to first.
        setScoringSystemOption(1);
        VLLogScenario::instance().raceScore(3).countPickUp(VLLogScore::FOOD);
        {
            VLGuiGameOverMenu menu;
            EXPECT_EQ(menu.entries()[0]->race(), 3);
            EXPECT_EQ(menu.keys()[0], 5);
            EXPECT_EQ(std::string(menu.livesText().c_str()), "") << "no lives in a timed game";
            app.frames(2);
            screentest::picture("ranked_by_score");
        }
        // The campaign, and the battle with it, goes before the race names and the cast it was
        // played with are cleared.
        pCampaign.reset();
        forgetRaces();
    });
}

// Each row sets up one state of the same battle, builds a menu over it and, where there is a
// Return button, presses it.
TEST(VLGuiGameOverMenu, TheTitleAndReturnFollowTheOutcomeLivesAndTimeLeft)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign(newQuickBattle(3, 2));
        struct Row
        {
            const char* name;
            bool timed;
            std::int32_t lives[3]; // races 1 to 3
            VLLogScoreSheet::ScenarioOutcome outcome;
            // Written to both the time limit and the time remaining; 0 in the untimed rows and in
            // those where the time is up.
            double timeLeft;
            std::uint32_t title;
            std::uint32_t returnText; // 0: none
            // Checked only in rows with a Return text. Code 1 goes with going on watching without
            // lives, code 2 with coming back to play; the other rows hold 0.
            int exitCode;
        };
        const auto V = VLLogScoreSheet::VICTORY, D = VLLogScoreSheet::DEFEAT, N = VLLogScoreSheet::NOT_CONCLUDED,
                   DRAW = VLLogScoreSheet::DRAW;
        // A victory or a draw is final, even with 300 s left. After an untimed defeat, lives left
        // offer Return with code 2; without lives, Return needs at least two others alive to go on
        // fighting, so one opponent left makes it final. A timed defeat ignores the lives and
        // offers Return while time is left.
        const Row rows[] = {
            {"victory", false, {2, 0, 0}, V, 0, 10397, 0, 0},
            {"out_one_other_alive", false, {0, 1, 0}, D, 0, 10214, 0, 0},
            {"out_two_others_alive", false, {0, 1, 2}, D, 0, 10214, 10226, 1},
            {"still_has_lives", false, {1, 2, 2}, D, 0, 10215, 10228, 2},
            {"timed_victory", true, {0, 0, 0}, V, 300, 10397, 0, 0},
            {"timed_time_left", true, {0, 0, 0}, D, 600, 10479, 10228, 2},
            {"timed_draw", true, {0, 0, 0}, DRAW, 0, 18515, 0, 0},
            {"timed_over", true, {0, 0, 0}, N, 0, 10214, 0, 0},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            gameData().winConditions_ = row.timed ? 1 : 0;
            gameData().timeRemaining_ = gameData().timeLimit_ = row.timeLeft;
            for (int race = 1; race <= 3; ++race)
                gameData().setLives(race, row.lives[race - 1]);
            // Has to be set for every row, because pressing Return in an earlier one puts the
            // outcome back to not concluded.
            sheet().setOutcome(row.outcome);
            VLGuiGameOverMenu menu;
            app.moveMouse(620, 300);
            app.frames(3);
            screentest::picture(std::string("title_") + row.name);
            EXPECT_EQ(menu.titleString(), row.title);
            EXPECT_EQ(std::string(menu.titleText().c_str()), text(row.title));
            EXPECT_EQ(menu.returnString(), row.returnText);
            EXPECT_EQ(menu.returnButton() != nullptr, row.returnText != 0);
            EXPECT_EQ(menu.battleGoesOn(), row.returnText != 0);
            // Of these rows only timed_time_left has a countdown: the timed games that are over
            // have nothing left to count.
            EXPECT_EQ(menu.countdownTimer() != nullptr, row.timed && row.returnText != 0);
            if (menu.countdownTimer())
            {
                // A second of tolerance, as frames have run since the time was set.
                EXPECT_NEAR(menu.countdownTimer()->remainingTime(), row.timeLeft, 1.0);
            }
            if (!row.returnText)
                continue;
            app.click(RETURN.x, RETURN.y);
            app.frames(2);
            // The exit code has a meaning only once the menu is finished, so the row stops here if
            // the click did not end it.
            ASSERT_TRUE(menu.isFinished());
            EXPECT_EQ(menu.exitCode(), row.exitCode);
            EXPECT_EQ(sheet().outcome(), VLLogScoreSheet::NOT_CONCLUDED) << "Return takes the outcome back";
            EXPECT_NEAR(gameData().timeRemaining_, row.timed ? row.timeLeft : 0.0, 1.0);
        }
        pCampaign.reset();
        forgetRaces();
    });
}

TEST(VLGuiGameOverMenu, TheStatisticsShowCountsAndPointsWithTheScoringSystemOnAndCountsAloneOff)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign(newQuickBattle(2, 2));
        setScoringSystemOption(1);
        VLLogScore& score = VLLogScenario::instance().raceScore(1);
        // The same wizard is counted as killed twice below; it serves only as the kind of victim
        // that earns a wizard kill.
        VLLogActor& victim = *wizardOf(2);
        score.countKill(victim);
        score.countKill(victim);
        score.countWizardSelfKill();
        score.addManaGained(457);
        score.countLordUpgrade();
        for (int i = 0; i < 3; ++i)
            score.countChiefUpgrade();
        for (const auto& [kind, n] : {std::pair{VLLogScore::ENCHANTED_ITEM, 2}, std::pair{VLLogScore::MANA_SPRITE, 4},
                                      std::pair{VLLogScore::FOOD, 5}})
            for (int i = 0; i < n; ++i)
                score.countPickUp(kind);
        score.addGross(70);
        // These figures are read from the score instead of being written out, so that anything the
        // start of the battle has already counted is part of what is expected.
        const std::string kills = std::to_string(score.killsTotal()), gross = std::to_string(score.gross());
        const std::string spells = std::to_string(score.spellsCast()), created = std::to_string(score.created()),
                          lost = std::to_string(score.destroyed()), deaths = std::to_string(score.wizardDeaths());
        // Joins the values two by two into the menu's lines, so the list must have an even count:
        // 2, 2000, 1, -1000 becomes "2 / 2000" and "1 / -1000" on two lines.
        const auto lines = [](const std::vector<std::string>& values) {
            std::string joined;
            for (std::size_t i = 0; i < values.size(); i += 2)
                joined += (i ? "\n" : "") + values[i] + " / " + values[i + 1];
            return joined;
        };
        // The text shown in the points column of lines that earn no points: spells, created, lost
        // and wizard deaths.
        const std::string unscored = text(10543);
        {
            VLGuiGameOverMenu menu;
            app.frames(3);
            screentest::picture("statistics_scored");
            EXPECT_EQ(std::string(menu.statisticsLabelsText().c_str()), text(10572));
            // Each count is followed by its points: 2 wizard kills at 1000, one self kill at
            // -1000, 457 mana at a tenth rounded down to 45, a lord upgrade at 250, 3 chief
            // upgrades at 50, 2 enchanted items at 20, 4 mana sprites at 10 and 5 food at 5.
            EXPECT_EQ(std::string(menu.statisticsValuesText().c_str()),
                      lines({"2", "2000", kills, gross, "1", "-1000", "457", "45", "1", "250", "3", "150", "2", "40", "4",
                             "40", "5", "25", spells, unscored, created, unscored, lost, unscored, deaths, unscored}));
            EXPECT_EQ(std::string(menu.scoreText().c_str()), text(10218, std::to_string(score.total())));
            expectLabelsClearOfValues(menu);
        }
        setScoringSystemOption(0);
        {
            VLGuiGameOverMenu menu;
            app.frames(3);
            screentest::picture("statistics_counted");
            EXPECT_EQ(std::string(menu.statisticsLabelsText().c_str()), text(18513));
            // Without the scoring system only wizard kills and self kills still have a second
            // figure, 2 and -1. Their sum is the score of 1 checked below; the other lines show a
            // dash.
            EXPECT_EQ(std::string(menu.statisticsValuesText().c_str()),
                      lines({"2", "2", kills, "-", "1", "-1", "457", "-", "1", "-", "3", "-", "2", "-", "4", "-", "5", "-",
                             spells, "-", created, "-", lost, "-", deaths, "-"}));
            EXPECT_EQ(std::string(menu.scoreText().c_str()), text(10218, "1"));
        }
        pCampaign.reset();
        forgetRaces();
    });
}

TEST(VLGuiQBSPGameOverMenuContext, AVictoryPlaysTheVictoryMusicAndExitLeavesAtOnceForTheMainMenu)
{
    screentest::runScreen([](ScreenApp& app) {
        SysRegistry::instance().setIntegerValue("options", "sound spatialisation quality", 3, SysRegistry::CURRENT_USER);
        RecordingReporter started;
        VLGuiManager::instance().initSound(started);
        // The music state checked after the victory means nothing without a player, so the test
        // stops here if the sound did not start.
        ASSERT_NE(VLGuiManager::instance().musicPlayer(), nullptr);
        Flow flow(loadingContext(2, 1), app);
        ASSERT_TRUE(enterBattle(flow));
        // Chaos, its wizard and its army, falls: the default rule gives the victory.
        for (int i = 0; i < 900 && flow.current() == "VLGuiQBSPInGameContext"; ++i)
        {
            // The army is struck down again every 30 frames, about once a second of battle, so
            // that actors which appear after the first blow fall too. The loop ends as soon as the
            // battle hands over.
            if (i % 30 == 0)
                kill(2, true);
            app.frame();
        }
        // Five frames suffice, as the loop above has normally seen the battle end already. If it
        // ran out of frames with the battle still on, this is where the test fails.
        const VLGuiGameOverMenu* pMenu = reachMenu(flow, app, 5, "victory");
        ASSERT_NE(pMenu, nullptr);
        const VLGuiGameOverMenu& menu = *pMenu;
        EXPECT_EQ(menu.titleString(), 10397u);
        EXPECT_EQ(VLGuiManager::instance().musicState(), VLGuiManager::VICTORY_MUSIC);
        EXPECT_FALSE(menu.battleGoesOn());
        EXPECT_EQ(menu.returnButton(), nullptr);

        app.click(EXIT.x, EXIT.y);
        // The menu's context has ended once this succeeds, so the menu reference must not be read
        // below.
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 5)) << "no question";
        EXPECT_FALSE(VLLogScenario::instance().hasLevel()) << "the battle is gone";
        const std::vector<std::string> expected{"VLGuiQBSPGameLoadingContext", "VLGuiQBSPInGameContext",
                                                "VLGuiQBSPGameOverMenuContext", "VLGuiMainMenuContext"};
        EXPECT_EQ(flow.names, expected);
        forgetRaces();
    });
}

TEST(VLGuiQBSPGameOverMenuContext, OutOfLivesWithTwoOthersFightingExitAsksAndReturnWatchesTheWholeMap)
{
    screentest::runScreen([](ScreenApp& app) {
        Flow flow(loadingContext(3, 1), app);
        ASSERT_TRUE(enterBattle(flow));
        // Only the wizard is killed. With one life each, that puts race 1 out while races 2 and 3
        // fight on, the case in which Return offers to watch.
        kill(1, false);
        const VLGuiGameOverMenu* pMenu = reachMenu(flow, app, 300, "out_of_lives");
        ASSERT_NE(pMenu, nullptr);
        const VLGuiGameOverMenu& menu = *pMenu;
        EXPECT_EQ(menu.titleString(), 10214u);
        EXPECT_EQ(menu.returnString(), 10226u);
        EXPECT_TRUE(menu.battleGoesOn());
        ASSERT_NE(menu.selectedEntry(), nullptr);
        EXPECT_EQ(menu.selectedEntry()->race(), 1);
        EXPECT_EQ(menu.entries().back()->race(), 1) << "the only dead wizard ranks last";

        // Exit and the cancel key ask first; No keeps the menu.
        for (const bool key : {false, true})
        {
            if (key)
                app.tap(SDL_SCANCODE_ESCAPE);
            else
                app.click(EXIT.x, EXIT.y);
            app.frames(3);
            ASSERT_NE(menu.popup(), nullptr) << key;
            screentest::picture(key ? "leave_question_by_key" : "leave_question");
            app.click(ft::NO.x, ft::NO.y);
            app.frames(3);
            EXPECT_EQ(menu.popup(), nullptr);
            EXPECT_FALSE(menu.isFinished());
        }

        // A click on another portrait selects its wizard.
        const VLGuiGameOverEntry& other = *menu.entries()[0];
        app.click(PORTRAIT[0].x, PORTRAIT[0].y);
        app.frames(3);
        screentest::picture("other_selected");
        EXPECT_EQ(menu.selectedEntry(), &other);
        EXPECT_TRUE(isGreen(other));
        EXPECT_FALSE(isGreen(*menu.entries().back()));
        // The selected entry's ring shows race 3's whichever wizard it is, and an entry that loses
        // the selection goes back to its own race's ring, here race 1's.
        EXPECT_EQ(other.ringRace(), 3);
        EXPECT_EQ(menu.entries().back()->ringRace(), 1);
        EXPECT_EQ(std::string(menu.wizardNameText().c_str()), std::string(other.name().c_str()));

        const double before = SimManager::instance().simTime().time();
        app.frames(5);
        EXPECT_GT(SimManager::instance().simTime().time(), before) << "the battle goes on behind the menu";

        app.click(RETURN.x, RETURN.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPInGameContext", 5));
        app.frames(3);
        screentest::picture("watching_on");
        // Pressing Return takes the defeat back. Were it still set, the resumed battle would count
        // as decided.
        EXPECT_EQ(sheet().outcome(), VLLogScoreSheet::NOT_CONCLUDED);
        const NavRaceRelations& relations = VLLogScenario::instance().navigation().raceRelations();
        // Starts at race 0, which has relations of its own besides the three races that play.
        for (int race = 0; race <= 3; ++race)
            EXPECT_TRUE(relations.entry(race).contains(1)) << "race 1 sees what race " << race << " sees";
        EXPECT_FALSE(flow.sequencer().context()->isFinished()) << "two races still fight";
        forgetRaces();
    });
}

TEST(VLGuiQBSPGameOverMenuContext, ATimedGameEndingWhileShownTurnsTheMenuFinalAndTheBattleStandsStill)
{
    screentest::runScreen([](ScreenApp& app) {
        // Four seconds of battle, begun in the in-game context itself. The clock was already set
        // by newQuickBattle, so enterBattle is not needed.
        Flow flow(new VLGuiQBSPInGameContext(newQuickBattle(2, 1, 4.0)), app);
        app.frames(2);
        // The outcome the fall of the player's wizard settles, the clock still running.
        sheet().setOutcome(VLLogScoreSheet::DEFEAT);
        const VLGuiGameOverMenu* pMenu = reachMenu(flow, app, 300, "timed_time_left");
        ASSERT_NE(pMenu, nullptr);
        const VLGuiGameOverMenu& menu = *pMenu;
        ASSERT_EQ(menu.titleString(), 10479u) << "the clock still runs";
        ASSERT_NE(menu.countdownTimer(), nullptr);

        // Until the time is over the battle runs; then it stands.
        double last = SimManager::instance().simTime().time();
        bool grew = false;
        // The wait is bounded by real time, 60 s, so a battle whose time never runs out fails the
        // assertion below instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (menu.battleGoesOn() && std::chrono::steady_clock::now() < deadline)
        {
            app.frame();
            const double now = SimManager::instance().simTime().time();
            // Remembers whether the clock moved between any two frames, the proof that the battle
            // ran behind the menu before it stopped.
            grew = grew || now > last;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(menu.battleGoesOn());
        EXPECT_TRUE(grew);
        EXPECT_LE(gameData().timeRemaining_, 0.0);
        EXPECT_GT(menu.timedRefreshes(), 0) << "the scores were refreshed while the battle went on";
        const double stopped = SimManager::instance().simTime().time();
        app.frames(10);
        screentest::picture("timed_over");
        // Exact equality is right here: a battle that stands still adds nothing to the time, not
        // even a rounding error.
        EXPECT_EQ(SimManager::instance().simTime().time(), stopped);
        const std::uint32_t title = menu.titleString();
        const VLLogScoreSheet::ScenarioOutcome outcome = sheet().outcome();
        // Who wins on time is left to the battle, so the title is checked against the outcome it
        // settled: victory, draw, or the defeat title for anything else.
        EXPECT_EQ(title, outcome == VLLogScoreSheet::VICTORY ? 10397u : outcome == VLLogScoreSheet::DRAW ? 18515u : 10214u);
        // The menu was built while Return was possible, so the button stays and is only disabled.
        // A menu built after the time is up has no such button.
        ASSERT_NE(menu.returnButton(), nullptr);
        EXPECT_TRUE(menu.returnButton()->isDisabled());
        EXPECT_EQ(menu.countdownTimer(), nullptr) << "the expired countdown is gone";

        app.click(EXIT.x, EXIT.y);
        ASSERT_TRUE(flow.runUntil("VLGuiMainMenuContext", 5)) << "no question once the time is over";
        forgetRaces();
    });
}
// A quick save taken after one death with two of three lives left, loaded, and the wizard's next
// death: the menu's lives left and wizard deaths agree (one life left, two deaths).
TEST(VLGuiQBSPGameOverMenuContext, LivesLeftAndDeathsAgreeAfterAQuickSaveALoadAndADeath)
{
    screentest::runScreen([](ScreenApp& app) {
        // With the scoring system off the wizard deaths line reads as a count and a dash, the form
        // compared at the end.
        setScoringSystemOption(0);
        Flow flow(loadingContext(2, 3), app);
        ASSERT_TRUE(enterBattle(flow));
        kill(1, false);
        const VLGuiGameOverMenu* pMenu = reachMenu(flow, app, 300, "first_death");
        ASSERT_NE(pMenu, nullptr);
        // Two of the three lives are left, so this is the title for a wizard who can come back and
        // not the one for being out of the battle.
        EXPECT_EQ(pMenu->titleString(), 10215u);
        EXPECT_EQ(std::string(pMenu->livesText().c_str()), text(10224, "2"));

        // New Wizard, then Proceed on the portmanteau: the battle again with a new wizard.
        app.click(RETURN.x, RETURN.y);
        ASSERT_TRUE(flow.runUntil("VLGuiQBSPPortmanteauContext", 10));
        app.frames(2);
        app.click(PROCEED.x, PROCEED.y);
        ASSERT_TRUE(enterBattle(flow));
        app.frames(3);
        ASSERT_NE(wizardOf(1), nullptr) << "a new wizard";

        app.tap(SDL_SCANCODE_F5);
        // The save and the load each run as a context of their own and lead back to the battle.
        // Waiting for that context first matters: enterBattle would otherwise find the battle
        // still current and return at once.
        ASSERT_TRUE(flow.runUntil("VLGuiGameSavingContext", 10));
        ASSERT_TRUE(enterBattle(flow));
        app.tap(SDL_SCANCODE_F6);
        ASSERT_TRUE(flow.runUntil("VLGuiGameLoadingContext", 10));
        ASSERT_TRUE(enterBattle(flow));
        EXPECT_EQ(gameData().lives(1), 2) << "the lives as saved";

        ASSERT_NE(wizardOf(1), nullptr);
        kill(1, false);
        // The menu has to be fetched again, because the first one went with its context when
        // Return was pressed.
        pMenu = reachMenu(flow, app, 300, "death_after_the_load");
        ASSERT_NE(pMenu, nullptr);
        EXPECT_EQ(std::string(pMenu->livesText().c_str()), text(10224, "1"));
        const std::string values = pMenu->statisticsValuesText().c_str();
        // The wizard deaths are the last line of the values. The count of 2 takes in the death
        // before the save as well as the one after the load, matching the one life left of three.
        EXPECT_EQ(values.substr(values.rfind('\n') + 1), "2 / -") << "the wizard deaths";
        forgetRaces();
    });
}
