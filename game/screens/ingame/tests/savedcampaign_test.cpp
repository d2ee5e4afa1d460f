// Campaigns saved by the saved-game store and loaded in fresh processes: bodies without a battle,
// with one left through a portal and with one in progress; the retry saves of a campaign holding a
// battle; a save cut anywhere loads nothing and leaves the next load whole.

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guipersistence.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/tests/savedworld.hpp"
#include "game/screens/ingame/tests/skirmish.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/characterlabel.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/experiencepot.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/progressreporter.hpp"
#include "simulation/manager.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/simtime.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ingametest::runPhase;

namespace
{
// Campaigns are built by campaignWithParty or campaignWithBattle, saved through the saved-game
// store, and loaded again in later phases that share the saved-game folder and the test root.
// describe and describeWithBattle turn a campaign into text, so a phase can compare what it loaded
// with what an earlier one wrote. folderContents and changed compare the whole folder before and
// after a step, which shows files that appeared, vanished or were altered. A campaign is taken
// down with endCampaign before the next one is loaded, since the scenario, the persistence and the
// simulation are shared by the process.
fs::path file(const std::string& name)
{
    return testsupport::testRoot() / name;
}

fs::path fileOf(const VLGuiCampaignDescriptor& descriptor)
{
    return VLGuiSavedGameFiles::fileOf(descriptor.path());
}

// Reads the files whole and keys them by name. The folder is not searched recursively, so it must
// hold plain files.
std::map<std::string, std::string> folderContents()
{
    std::map<std::string, std::string> contents;
    for (const fs::directory_entry& entry : fs::directory_iterator(VLGuiSavedGameFiles::folder()))
        contents[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return contents;
}

// The names of the files that differ, or are in one folder only.
std::string changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    // An empty result means that both folders are the same, byte for byte. With a and b before,
    // and an altered b and a new c after, it is "a b c ".
    std::string names;
    for (const auto& [name, bytes] : before)
        if (!after.count(name) || after.at(name) != bytes)
            names += name + ' ';
    for (const auto& entry : after)
        if (!before.count(entry.first))
            names += entry.first + ' ';
    return names;
}

std::string ticks(const VLGuiTimePoint& point)
{
    // Joins the two 32 bit halves into one number, the high half in front: high 1 and low 5 give
    // 4294967301. As text it can be left in a file for another process, which finds the same save
    // by it.
    return std::to_string(std::uint64_t(point.fileTime().high) << 32 | point.fileTime().low);
}

// The pointer leads into the store's own list. A caller that goes on to load or delete saves
// should copy the descriptor first, as the tests below do.
const VLGuiCampaignDescriptor* listed(const VLGuiSavedGameStore::Descriptors& list, const std::string& name)
{
    for (const auto& entry : list)
        if (entry.second->name() == string(name))
            return entry.second.get();
    return nullptr;
}

const VLGuiCampaignDescriptor* listedAt(const VLGuiSavedGameStore::Descriptors& list, const std::string& ticksText)
{
    // Compares by time, which also tells apart retry saves, where the tests have no name to go by.
    for (const auto& entry : list)
        if (ticks(entry.first) == ticksText)
            return entry.second.get();
    return nullptr;
}

// The campaign's own state: game data, cast, pot, its variables and whether it has a score sheet.
std::string describe(const VLGuiCampaign& campaign)
{
    std::ostringstream out;
    out << ingametest::describe(campaign.gameData()) << campaign.castOfCharacters() << "pot "
        << campaign.experiencePot().points() << " sheet " << campaign.hasScoreSheet() << '\n';
    // These variables live in the SimManager and not in the campaign object, so they are looked up
    // by name. A missing one is written as "missing" and shows up as a difference in the text
    // instead of stopping the test.
    for (const string* pName : {&VLGuiCampaign::releasedForSkirmishCharacterNameListVariable(),
                                &VLGuiCampaign::wantsToSpendXpsVariable(), &VLGuiCampaign::wantsAutoSaveVariable()})
    {
        const SimMetaVariable* pVariable = SimManager::instance().variable(*pName);
        out << pName->c_str() << ' ';
        if (pVariable)
            out << pVariable->value() << " '" << pVariable->stringValue().c_str() << "'\n";
        else
            out << "missing\n";
    }
    return out.str();
}

// And its battle's game data and world.
std::string describeWithBattle(const VLGuiCampaign& campaign)
{
    // Needs a campaign that holds a battle, since ingame() is dereferenced. The campaign's game
    // data and the battle's are both written, because the save keeps them separately.
    return describe(campaign) + ingametest::describe(campaign.ingame()->gameData()) + ingametest::describeWorld();
}

// A campaign between battles: a set-up, a party, points in the pot and its variables changed. Its
// game data keeps what their own saved form holds (the first three settings words and the died
// flags are the battle's GUI state's alone).
std::unique_ptr<VLGuiCampaign> campaignWithParty()
{
    auto pCampaign = std::make_unique<VLGuiCampaign>();
    VLLogGameData data = ingametest::savedBattleData();
    data.food_ = data.manaSprites_ = data.enchantedItems_ = 0;
    data.setWizardDied(3, false);
    pCampaign->setGameData(data);
    VLLogCastOfCharacters& cast = pCampaign->castOfCharacters();
    cast.add(new VLLogCharacterData(VLLogCharacterLabel("mira", "wizard_law")));
    cast.add(new VLLogCharacterData(VLLogCharacterLabel("tolle", "goblin")));
    // The label repeats that of the first character added above, so the player's character is one
    // that is in the cast.
    cast.setPcCharacter(VLLogCharacterLabel("mira", "wizard_law"));
    pCampaign->experiencePot().add(250);
    SimManager& kernel = SimManager::instance();
    // The variables are set to a text, 1 and 0, so a load that leaves them at one common default
    // cannot match the description.
    kernel.variable(VLGuiCampaign::releasedForSkirmishCharacterNameListVariable())->value(string("tolle"));
    kernel.variable(VLGuiCampaign::wantsToSpendXpsVariable())->value(1);
    kernel.variable(VLGuiCampaign::wantsAutoSaveVariable())->value(0);
    return pCampaign;
}

// Greenvale's single-player battle started by the campaign and run to the simulated time.
std::unique_ptr<VLGuiCampaign> campaignWithBattle(double seconds)
{
    // The models are read before the battle starts, as in the phases that load one.
    ingametest::readModels();
    std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithParty();
    pCampaign->startBattle();
    EXPECT_FALSE(pCampaign->ingame()->mainMenuRequested());
    SimTime& clock = SimManager::instance().simTime();
    // With the rate this high, the cap of 0.25 seconds decides the step: 2 seconds take about 8
    // updates and 20 seconds about 80. The frame limit below keeps a clock that stands still from
    // hanging the test.
    clock.rate(1000.0);
    clock.maxFrameTime(0.25);
    for (long frames = 0; frames < 10000000 && clock.time() < seconds; ++frames)
        pCampaign->ingame()->update();
    EXPECT_GE(clock.time(), seconds);
    return pCampaign;
}

// The campaign goes with its battle; the scenario forgets the cast.
void endCampaign(std::unique_ptr<VLGuiCampaign>& pCampaign)
{
    // The pointer is passed by reference and is null afterwards, so the caller can use it again
    // for the next load. The battle must be gone before the scenario loses the cast it was played
    // with.
    pCampaign.reset();
    VLLogScenario::instance().setCastOfCharacters(nullptr);
}

std::string saveOf(const VLGuiCampaignDescriptor& descriptor)
{
    return testsupport::readFile(fileOf(descriptor));
}

// The battle's GUI state names the scenario again after the campaign's game data.
bool holdsBattleState(const std::string& bytes)
{
    // One mention comes from the campaign's game data, which is saved with or without a battle. A
    // second one, searched from the next byte on, is there only when the battle's GUI state
    // follows.
    const std::size_t first = bytes.find("sp_greenvale.scn");
    return first != std::string::npos && bytes.find("sp_greenvale.scn", first + 1) != std::string::npos;
}
} // namespace

TEST(VLGuiCampaignSave, BodiesWithoutABattleWithOneLeftAndWithOneInProgressReadBackInAFreshProcess)
{
    runPhase("between battles", "", [](screentest::ScreenApp&) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithParty();
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(*pCampaign, "between"));
        // newSave makes the new file the campaign's save descriptor, which is how the tests find
        // the bytes they have just written.
        const std::string bytes = saveOf(pCampaign->saveDescriptor());
        ASSERT_FALSE(bytes.empty());
        // The first byte of the file is 0 for a save without a battle to resume and 1 for one with
        // a battle.
        EXPECT_EQ(bytes[0], '\0') << "the header's battle flag";
        EXPECT_FALSE(holdsBattleState(bytes));
        testsupport::writeFile(file("between.txt"), describe(*pCampaign));
    });

    runPhase("left", "", [](screentest::ScreenApp&) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithBattle(2.0);
        VLLogScenario& scenario = VLLogScenario::instance();
        ASSERT_TRUE(scenario.hasEntryExitPortal("east_gate"));
        ASSERT_TRUE(scenario.localController().hasWizard());
        // The wizard's leaving is reported to the scenario directly instead of being played out,
        // which ends the battle while the campaign still holds it.
        scenario.notifyActorLeftViaPortal(&scenario.entryExitPortal("east_gate"), scenario.localController().wizard(),
                                          0.2);
        ASSERT_TRUE(pCampaign->ingame()->hasEnded());
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(*pCampaign, "left"));
        EXPECT_TRUE(pCampaign->hasIngame()) << "saving ends no battle";
        const std::string bytes = saveOf(pCampaign->saveDescriptor());
        // An ended battle is not saved even though the campaign still has it, so this save looks
        // like the one made between battles.
        EXPECT_EQ(bytes[0], '\0');
        EXPECT_FALSE(holdsBattleState(bytes)) << "nothing follows the campaign's flag";
        // Without the battle's part, because the loaded campaign will have no battle to describe.
        testsupport::writeFile(file("left.txt"), describe(*pCampaign));
        endCampaign(pCampaign);
    });

    runPhase("in progress", "", [](screentest::ScreenApp&) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithBattle(20.0);
        ASSERT_TRUE(VLGuiSavedGameStore::instance().newSave(*pCampaign, "in progress"));
        const std::string bytes = saveOf(pCampaign->saveDescriptor());
        EXPECT_EQ(bytes[0], '\1');
        EXPECT_TRUE(holdsBattleState(bytes));
        testsupport::writeFile(file("in-progress.txt"), describeWithBattle(*pCampaign));
        endCampaign(pCampaign);
    });

    runPhase("load", "", [](screentest::ScreenApp& app) {
        ingametest::readModels();
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        // The three phases before this one saved into the same folder, one save each.
        ASSERT_EQ(store.savedGames().size(), 3u);
        for (const char* name : {"between", "left"})
        {
            const VLGuiCampaignDescriptor* pSave = listed(store.savedGames(), name);
            ASSERT_NE(pSave, nullptr) << name;
            std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSave(*pSave);
            ASSERT_TRUE(pLoaded) << name;
            EXPECT_FALSE(pLoaded->hasIngame()) << name;
            EXPECT_EQ(describe(*pLoaded), testsupport::readFile(file(std::string(name) + ".txt"))) << name;
            // Taken down inside the loop, so the second load starts without the first campaign and
            // its cast.
            endCampaign(pLoaded);
        }
        const VLGuiCampaignDescriptor* pSave = listed(store.savedGames(), "in progress");
        ASSERT_NE(pSave, nullptr);
        std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSave(*pSave);
        ASSERT_TRUE(pLoaded);
        ASSERT_TRUE(pLoaded->hasIngame());
        // The persistence has to name the battle that the campaign now owns, not one of its own.
        EXPECT_EQ(VLGuiPersistence::instance().ingame(), pLoaded->ingame());
        EXPECT_FALSE(pLoaded->ingame()->hasEnded());
        EXPECT_EQ(describeWithBattle(*pLoaded), testsupport::readFile(file("in-progress.txt")));
        // The battle goes on on screen, seen through the restored camera.
        VLGuiIngame& battle = *pLoaded->ingame();
        battle.activateScaffold();
        {
            // Updates the battle for as long as it exists. Its scope closes before endCampaign,
            // because the function refers to a battle that is deleted there.
            const screentest::FrameResponder running([&battle] { battle.update(); });
            app.frames(3);
            const rentest::Frame frame = screentest::picture("restored_battle");
            const std::uint32_t corner = frame.at(5, 5);
            int differing = 0;
            // Samples every 16th pixel, 40 by 30 or 1200 points in all. More than 40 of them must
            // differ from the corner, so an empty screen of one colour fails.
            for (int y = 0; y < 480; y += 16)
                for (int x = 0; x < 640; x += 16)
                    differing += frame.at(x, y) != corner;
            EXPECT_GT(differing, 40) << "the level drawn, not one colour";
        }
        endCampaign(pLoaded);
    });
}

TEST(VLGuiCampaignSave, RetrySavesOfACampaignHoldingABattle)
{
    runPhase("save", "", [](screentest::ScreenApp&) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithBattle(10.0);
        ASSERT_TRUE(store.newSave(*pCampaign, "realm map"));
        // Copied, because each further newSave gives the campaign another save descriptor.
        const VLGuiCampaignDescriptor real = pCampaign->saveDescriptor();

        // The retry point: a retry file of the battle, the campaign's own descriptor unchanged.
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        const VLGuiCampaignDescriptor retry = pCampaign->retryDescriptor();
        ASSERT_TRUE(retry.fileExists());
        EXPECT_EQ(saveOf(retry)[0], '\1');
        EXPECT_TRUE(holdsBattleState(saveOf(retry)));
        EXPECT_EQ(pCampaign->saveDescriptor().path(), real.path());
        // Just the retry point itself: the save "realm map" was made before there was a retry save
        // to copy.
        EXPECT_EQ(store.retrySaves().size(), 1u);

        // Each save its own copy; deleting one deletes its copy alone.
        ASSERT_TRUE(store.newSave(*pCampaign, "one"));
        const VLGuiCampaignDescriptor one = pCampaign->saveDescriptor();
        ASSERT_TRUE(store.newSave(*pCampaign, "two"));
        // The retry point and one copy each for "one" and "two".
        ASSERT_EQ(store.retrySaves().size(), 3u);
        std::vector<VLGuiCampaignDescriptor> copies;
        // Leaves out the retry point by its time, so that the copies belonging to the two saves
        // remain.
        for (const auto& entry : store.retrySaves())
            if (!(entry.first == retry.timePoint()))
                copies.push_back(*entry.second);
        ASSERT_EQ(copies.size(), 2u);
        for (const VLGuiCampaignDescriptor& copy : copies)
        {
            EXPECT_NE(copy.path(), retry.path());
            EXPECT_TRUE(holdsBattleState(saveOf(copy)));
        }
        ASSERT_TRUE(store.deleteSave(one.timePoint()));
        EXPECT_FALSE(fs::exists(fileOf(one)));
        // The two flags add up to 1 when exactly one copy is left. The test need not know which
        // copy belonged to the deleted save.
        EXPECT_EQ(copies[0].fileExists() + copies[1].fileExists(), 1);
        EXPECT_TRUE(retry.fileExists());
        EXPECT_EQ(store.retrySaves().size(), 2u);

        // The times and the description go into files, since the loading phase runs in another
        // process and has to recognise the same saves.
        testsupport::writeFile(file("real.txt"), ticks(real.timePoint()));
        testsupport::writeFile(file("retry.txt"), ticks(retry.timePoint()));
        testsupport::writeFile(file("battle.txt"), describeWithBattle(*pCampaign));

        // Its retry descriptor taken out, the campaign goes and deletes no file.
        const std::map<std::string, std::string> before = folderContents();
        const VLGuiCampaignDescriptor taken = pCampaign->descriptor();
        EXPECT_EQ(taken.path(), retry.path());
        endCampaign(pCampaign);
        // Compares the contents too, so an index file rewritten with other bytes would show up as
        // well as a deleted save.
        EXPECT_EQ(changed(before, folderContents()), "");
    });

    runPhase("load", "", [](screentest::ScreenApp&) {
        ingametest::readModels();
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        const std::string battle = testsupport::readFile(file("battle.txt"));
        ASSERT_FALSE(battle.empty());
        // "realm map" and "two" are left, as "one" was deleted; the retry saves are the retry
        // point and the copy belonging to "two".
        ASSERT_EQ(store.savedGames().size(), 2u);
        ASSERT_EQ(store.retrySaves().size(), 2u);
        const std::map<std::string, std::string> start = folderContents();

        // The retry save: the battle as it was, the real descriptor its own, no retry save to own.
        const VLGuiCampaignDescriptor* pRetry = listedAt(store.retrySaves(), testsupport::readFile(file("retry.txt")));
        ASSERT_NE(pRetry, nullptr);
        std::unique_ptr<VLGuiCampaign> pRetried = store.loadRetryGame(pRetry->timePoint());
        ASSERT_TRUE(pRetried);
        ASSERT_TRUE(pRetried->hasIngame());
        EXPECT_EQ(describeWithBattle(*pRetried), battle);
        const VLGuiCampaignDescriptor* pReal = listed(store.savedGames(), "realm map");
        ASSERT_NE(pReal, nullptr);
        // First shows that the listed save is the very one made in the other process. The retried
        // campaign must then point to it, so that saving continues the real save and not the retry
        // file.
        EXPECT_EQ(ticks(pReal->timePoint()), testsupport::readFile(file("real.txt")));
        EXPECT_EQ(pRetried->saveDescriptor().path(), pReal->path());
        EXPECT_EQ(ticks(pRetried->saveDescriptor().timePoint()), ticks(pReal->timePoint()));
        // With no time set the campaign owns no retry file, so ending it below must leave the
        // folder as it was.
        EXPECT_FALSE(pRetried->retryDescriptor().timePoint().isSet());
        endCampaign(pRetried);
        EXPECT_EQ(changed(start, folderContents()), "");

        // A loaded save owns a copy of its own, which goes with it; the save's copy stays.
        const VLGuiCampaignDescriptor* pTwo = listed(store.savedGames(), "two");
        ASSERT_NE(pTwo, nullptr);
        // A copy, since loading and ending campaigns changes the store's lists and pTwo points
        // into one of them.
        const VLGuiCampaignDescriptor two = *pTwo;
        std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSave(two);
        ASSERT_TRUE(pLoaded);
        EXPECT_EQ(describeWithBattle(*pLoaded), battle);
        const VLGuiCampaignDescriptor own = pLoaded->retryDescriptor();
        ASSERT_TRUE(own.fileExists());
        // The two from the start and the copy made for the loaded campaign. Ending the campaign
        // takes the count back to 2.
        EXPECT_EQ(store.retrySaves().size(), 3u);
        endCampaign(pLoaded);
        EXPECT_FALSE(own.fileExists());
        EXPECT_EQ(store.retrySaves().size(), 2u);
        std::map<std::string, std::string> now = folderContents();
        std::map<std::string, std::string> expected = start;
        // The index is left out on both sides: it was rewritten when the copy came and went, so
        // its bytes are not compared. The other files must be unchanged.
        now.erase("retrys.bin");
        expected.erase("retrys.bin");
        EXPECT_EQ(changed(expected, now), "");

        // A set descriptor whose file is gone: destruction leaves the retry index untouched.
        pLoaded = store.loadSave(two);
        ASSERT_TRUE(pLoaded);
        ASSERT_TRUE(pLoaded->retryDescriptor().fileExists());
        // The file is removed behind the store's back, while the campaign's descriptor still names
        // it.
        fs::remove(fileOf(pLoaded->retryDescriptor()));
        const fs::path index = VLGuiSavedGameFiles::folder() / "retrys.bin";
        const std::string indexBytes = testsupport::readFile(index);
        const auto written = fs::last_write_time(index);
        endCampaign(pLoaded);
        EXPECT_EQ(testsupport::readFile(index), indexBytes);
        // Equal bytes alone would not reveal an index written again with the same content, so the
        // time of the last write is compared as well.
        EXPECT_EQ(fs::last_write_time(index), written);
    });
}

TEST(VLGuiCampaignSave, ASaveCutAnywhereLoadsNothingAndTheWholeSaveStillLoads)
{
    runPhase("save", "", [](screentest::ScreenApp&) {
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        std::unique_ptr<VLGuiCampaign> pCampaign = campaignWithBattle(10.0);
        // Made before the save, so the cut save is one that has a retry copy of its own.
        ASSERT_TRUE(store.saveRetryPoint(*pCampaign));
        ASSERT_TRUE(store.newSave(*pCampaign, "whole"));
        testsupport::writeFile(file("whole.txt"), describeWithBattle(*pCampaign));
        // A second copy of the bytes outside the saved-game folder. The loading phase overwrites
        // the real file with shortened versions and needs the whole one to put back.
        testsupport::writeFile(file("whole.cpn"), saveOf(pCampaign->saveDescriptor()));
        // The retry save stays for the load.
        (void)pCampaign->descriptor();
        endCampaign(pCampaign);
    });

    runPhase("load", "", [](screentest::ScreenApp&) {
        ingametest::readModels();
        VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
        const VLGuiCampaignDescriptor* pWhole = listed(store.savedGames(), "whole");
        ASSERT_NE(pWhole, nullptr);
        const VLGuiCampaignDescriptor whole = *pWhole;
        const std::string bytes = testsupport::readFile(file("whole.cpn"));
        const std::size_t size = bytes.size();
        // The campaign's game data, its variables and the battle's GUI state, by the texts they hold.
        const std::size_t campaign = bytes.find("models\\planets");
        // The places are found by text, so the cuts stay in the intended parts when lengths
        // change. The planet path appears first in the campaign's game data and again in the GUI
        // state, hence the search from one byte further on.
        const std::size_t variables = bytes.find("WantsAutoSave");
        const std::size_t gui = bytes.find("models\\planets", campaign + 1);
        ASSERT_LT(campaign, variables);
        ASSERT_LT(variables, gui);
        // Together with the two checks before it this also rules out a text that was not found, as
        // npos is not less than the size.
        ASSERT_LT(gui, size);
        const std::map<std::string, std::string> start = folderContents();
        const std::size_t retries = store.retrySaves().size();

        // In the header, in the campaign's fields, in the GUI state, across the world, its last byte.
        std::vector<std::size_t> cuts = {0,         1,           campaign - 1,  campaign + 20, variables + 20,
                                         gui - 1,   gui + 40,    gui + 400,     size / 4,      size / 3,
                                         size / 2,  size * 3 / 5, size * 3 / 4, size * 9 / 10, size - 2,
                                         size - 1};
        // The cuts are listed by the part they fall in and then run from shortest to longest, from
        // an empty file up to one that lacks a single byte.
        std::sort(cuts.begin(), cuts.end());
        for (const std::size_t cut : cuts)
        {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(size));
            // Written over the real file under its own name, so the store goes on using a
            // descriptor that it already knows.
            testsupport::writeFile(fileOf(whole), bytes.substr(0, cut));
            EXPECT_FALSE(store.loadSave(whole));
            EXPECT_EQ(VLGuiPersistence::instance().ingame(), nullptr);
            EXPECT_TRUE(VLLogScenario::instance().allActors().empty()) << "nothing of the battle stays";
            // A load that succeeds makes a retry copy for the campaign. A failed one must not
            // leave such a copy behind.
            EXPECT_EQ(store.retrySaves().size(), retries);
            // Clears the cast after each failed load, so that the next cut starts from the same
            // state.
            VLLogScenario::instance().setCastOfCharacters(nullptr);
        }
        testsupport::writeFile(fileOf(whole), bytes);
        // With the whole file back in place, the folder must equal the snapshot: sixteen failed
        // loads have altered neither another save nor the index.
        EXPECT_EQ(changed(start, folderContents()), "");

        // Loaded in the same process as the failures, so anything they left in the shared
        // singletons would show in this battle's description.
        std::unique_ptr<VLGuiCampaign> pLoaded = store.loadSave(whole);
        ASSERT_TRUE(pLoaded);
        ASSERT_TRUE(pLoaded->hasIngame());
        EXPECT_EQ(describeWithBattle(*pLoaded), testsupport::readFile(file("whole.txt")));
        endCampaign(pLoaded);
    });
}
