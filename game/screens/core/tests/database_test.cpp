// The game data base and its scenarios: the demo's "data/db.dat" with its cache, read again in a
// fresh process, and small broken copies of the test's own. The test's folder is the game root:
// the demo's data base, strings, campaign, scenario files and planet are copied into it.

#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "game/data/stringidtable.hpp"

#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "render/device.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/texturedirectorypreloader.hpp"
#include "render/textureset.hpp"
#include "render/texturesetmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The tests' own scenario blocks name this planet. The path is relative, so it resolves in the
// test's folder once the demo's planet folder has been copied there; a scenario whose planet file
// does not exist is in error.
const char* const planet = "models/planets/greenvale/greenvale.psf";

// The game root of the test: what the demo's data base names.
void copyDemoGameRoot()
{
    // Sources are taken from the demo folder and targets are relative to the working directory, so
    // the same relative path names both. Overwriting brings back a "data/db.dat" that an earlier
    // test replaced. The copy removes nothing, so files beyond the demo's own stay where they are.
    const fs::path demo = testsupport::demoDir();
    for (const char* file : {"data/db.dat", "data/strings.dat", "data/campaign.dat"})
    {
        fs::create_directories(fs::path(file).parent_path());
        fs::copy_file(demo / file, file, fs::copy_options::overwrite_existing);
    }
    for (const char* folder : {"data/environments", "data/scenarios/greenvale", "data/scenarios/broadfield",
                               "models/planets/greenvale", "models/planets/broadfield"})
    {
        fs::create_directories(folder);
        fs::copy(demo / folder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

// Paths as the tests write them: SysPathName separates its components by "\".
std::string slashed(const SysPathName& path)
{
    std::string text = path.pathname().c_str();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Gives the bare file names of a texture set, in the order of its preloaders and their textures. A
// name without a set gives an empty list, and a null texture gives "(none)", so a missing picture
// still shows up in a comparison.
std::vector<std::string> textureFilesOf(const string& setName)
{
    std::vector<std::string> names;
    if (const RenTextureSet* pSet = RenTexManager::instance().textureSetManager().set(setName))
        pSet->forEachPreloader([&names](const RenTextureDirectoryPreloader& preloader) {
            for (const RenTexture& texture : preloader.textures())
                names.push_back(texture.isNull() ? "(none)"
                                                 : fs::path(slashed(SysPathName(texture.fileName()))).filename().string());
        });
    return names;
}

// Everything the screens can ask of a data base, with the preview sets its scenarios made.
std::string summaryOf(const VLGuiDataBase& dataBase)
{
    // Writes everything into one text so that data bases of two processes, or one from the text
    // file and one from the cache, can be compared as strings. The preview sets are looked up in
    // the texture manager, not in the data base, so the text also depends on which sets exist at
    // the time of the call.
    std::ostringstream out;
    const RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    const auto scenario = [&](const char* kind, const VLGuiScenarioData& data) {
        out << kind << " " << data.name() << " planet " << data.planetFile() << " environment "
            << data.environmentFile() << "\n";
        // The four slots are the levels apprentice, initiate, adept and wizard, in that order.
        // They are asked for whatever the file count is, so a scenario without any scn_file line
        // is asked for them too; the counts are printed separately below.
        for (std::size_t i = 0; i < 4; ++i)
            out << "  " << i << " " << data.scnFile(i) << " | " << data.conditionsFile(i) << "\n";
        out << "  files " << data.scnFileCount() << " " << data.conditionsFileCount() << " strings "
            << data.displayStringId() << " " << data.descriptionStringId() << " button " << data.buttonPreviewTexture()
            << " share " << data.previewTexturesVramShare() << " preview " << data.previewGroupName()
            << (sets.isDefined(data.previewGroupName()) ? " defined" : "")
            << (sets.isLoaded(data.previewGroupName()) ? " loaded" : "");
        for (const std::string& texture : textureFilesOf(data.previewGroupName()))
            out << " " << texture;
        out << "\n  found by name " << dataBase.findSinglePlayerScenario(data.name().view()) << "\n";
    };
    for (std::size_t i = 0; i < dataBase.multiplayerScenarioCount(); ++i)
        scenario("multiplayer", dataBase.multiplayerScenario(i));
    for (std::size_t i = 0; i < dataBase.singlePlayerScenarioCount(); ++i)
        scenario("singleplayer", dataBase.singlePlayerScenario(i));
    for (std::size_t i = 0; i < dataBase.skirmishScenarioCount(); ++i)
        scenario("skirmish", dataBase.skirmishScenario(i));
    for (std::size_t i = 0; i < dataBase.campaignDefinitionCount(); ++i)
        out << "campaign " << dataBase.campaignDefinition(i) << "\n";
    // The size of the name index and the preview counter are internal to the data base. Printing
    // them makes a cache that restores the lists but not this state fail the comparison.
    out << "index " << dataBase.impl().nameIndex().size() << " counter " << dataBase.impl().previewCounter() << "\n";
    return out.str();
}

// Fixture that gives each test a game root with the demo's data and no cache, and collects what
// the reading reports. Warnings arrive through BaseUserError and parser errors through std::cerr,
// so the two are kept in separate streams and can be checked apart.
class DataBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        // A child process works in its parent's game root.
        if (!testsupport::inTestChild())
        {
            // Only the parent prepares the root. A child that did the same would delete the cache
            // and restore the "data/db.dat" its parent set up for it to find. Both places for a
            // cache are emptied, the user's and the shipped one in "pdata", so the first data base
            // of a test has to read the text file.
            copyDemoGameRoot();
            fs::remove(VLGuiDataBase::cacheFile());
            fs::remove_all("pdata");
        }
        BaseUserError::instance().setStream(&warnings_);
        // The parser writes its errors to std::cerr, so the buffer of that stream is exchanged.
        // The old buffer is kept because TearDown must put it back.
        pOldError_ = std::cerr.rdbuf(parserErrors_.rdbuf());
    }
    void TearDown() override
    {
        // Both redirections end here, while the fixture's streams still exist; std::cerr would
        // otherwise keep a pointer to the buffer of a destroyed stream.
        std::cerr.rdbuf(pOldError_);
        BaseUserError::instance().setStream(nullptr);
        // Each data base numbers its preview sets from 0 again, so sets left in the manager would
        // carry names the next test uses too.
        RenTexManager::instance().deleteTextureSetManager();
    }

    // A data base of a text of the test's own, as "data/test.dat".
    std::unique_ptr<VLGuiDataBase> read(const std::string& text)
    {
        // Each call overwrites the same file, so a loop over cases can call this repeatedly. The
        // cases depend on this constructor reading the text anew each time instead of answering
        // from a cache of an earlier one.
        testsupport::writeFile("data/test.dat", text);
        return std::make_unique<VLGuiDataBase>(SysPathName("data/test.dat"));
    }

    // Textures load only on a device.
    void makeDevice() { pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48); }

    static std::uint32_t idOf(const char* name)
    {
        return static_cast<std::uint32_t>(VLPhysStringIdTable::instance().id(name));
    }

    std::ostringstream warnings_;
    std::ostringstream parserErrors_;
    std::streambuf* pOldError_ = nullptr;
    // Stays null in tests that need no loaded textures. As a member it is destroyed after TearDown
    // has run, so the texture set manager goes before the device.
    std::unique_ptr<RenDevice> pDevice_;
};

// A scenario block of a valid scenario on the demo planet, with lines of the case added.
std::string scenarioBlock(const std::string& name, const std::string& lines, bool withShare = true)
{
    // The number of lines matters, because the expected messages quote line numbers. With no added
    // lines a block has five: the name, the brace, the planet, the share and the closing brace.
    // The added lines stand just before the closing brace, and each must end with a line break of
    // its own.
    return "scenario " + name + "\n{\nplanet " + planet + "\n" + (withShare ? "preview_textures_vram_share 10\n" : "") +
           lines + "}\n";
}

std::string section(const std::string& keyword, const std::string& body)
{
    return keyword + "\n{\n" + body + "}\n";
}

// The length follows the scenario's own file count, so the result tells "no entries at all" from
// "four empty entries". Both occur: without any line for them, the scn files are an empty list
// while the conditions files are four empty paths.
std::vector<std::string> pathsOf(const VLGuiScenarioData& scenario, bool conditions)
{
    std::vector<std::string> paths;
    const std::size_t n = conditions ? scenario.conditionsFileCount() : scenario.scnFileCount();
    for (std::size_t i = 0; i < n; ++i)
        paths.push_back(slashed(conditions ? scenario.conditionsFile(i) : scenario.scnFile(i)));
    return paths;
}
} // namespace

// The root has no cache here, so the default constructor reads "data/db.dat" and writes the cache.
// The test checks the lists, the lookup by name and then the order of the lists in the cache file.
TEST_F(DataBase, TheDemoFileFillsEachListAndIsCachedInTheCacheFolder)
{
    const VLGuiDataBase dataBase;
    EXPECT_EQ(warnings_.str(), "");
    EXPECT_EQ(parserErrors_.str(), "");
    ASSERT_EQ(dataBase.multiplayerScenarioCount(), 3u);
    ASSERT_EQ(dataBase.skirmishScenarioCount(), 3u);
    ASSERT_EQ(dataBase.singlePlayerScenarioCount(), 2u);

    const VLGuiScenarioData& multiplayer = dataBase.multiplayerScenario(0);
    EXPECT_EQ(multiplayer.name(), "greenvale_mp");
    EXPECT_EQ(multiplayer.planetFile(), SysPathName(planet));
    EXPECT_EQ(multiplayer.environmentFile(), SysPathName("data/environments/greenvale.env"));
    // A single path stands for all four levels, so it is expected four times. The scenario has no
    // conditions files, which shows as four empty paths.
    EXPECT_EQ(pathsOf(multiplayer, false), std::vector<std::string>(4, "data/scenarios/greenvale/multiplayer.scn"));
    EXPECT_EQ(pathsOf(multiplayer, true), std::vector<std::string>(4, ""));
    EXPECT_DOUBLE_EQ(multiplayer.previewTexturesVramShare(), 0.1);
    EXPECT_EQ(multiplayer.buttonPreviewTexture(), "greenvale_places.tga");
    EXPECT_EQ(multiplayer.displayStringId(), idOf("IDS_SCN_GREENVALE_MP"));
    EXPECT_EQ(multiplayer.descriptionStringId(), idOf("IDS_SCN_GREENVALE_MP_D"));
    EXPECT_EQ(multiplayer.previewGroupName(), "Scenario_Preview_0");
    const VLGuiScenarioData& secondMultiplayer = dataBase.multiplayerScenario(1);
    EXPECT_EQ(secondMultiplayer.name(), "greenvale_mp2");
    EXPECT_EQ(secondMultiplayer.displayStringId(), idOf("IDS_SCN_GREENVALE_MP2"));
    EXPECT_EQ(secondMultiplayer.buttonPreviewTexture(), "greenvale_map.tga");
    EXPECT_EQ(secondMultiplayer.previewGroupName(), "Scenario_Preview_1");
    // Broadfield, last in each list, is the set-up's default (the general data's default map index).
    const VLGuiScenarioData& broadMultiplayer = dataBase.multiplayerScenario(2);
    EXPECT_EQ(broadMultiplayer.name(), "broadfield_mp");
    EXPECT_EQ(broadMultiplayer.planetFile(), SysPathName("models/planets/broadfield/broadfield.psf"));
    EXPECT_EQ(broadMultiplayer.environmentFile(), SysPathName("data/environments/broadfield.env"));
    EXPECT_EQ(pathsOf(broadMultiplayer, false), std::vector<std::string>(4, "data/scenarios/broadfield/multiplayer.scn"));
    EXPECT_EQ(broadMultiplayer.displayStringId(), idOf("IDS_SCN_BROADFIELD_MP"));
    EXPECT_EQ(broadMultiplayer.previewGroupName(), "Scenario_Preview_2");

    const VLGuiScenarioData& skirmish = dataBase.skirmishScenario(0);
    EXPECT_EQ(skirmish.name(), "greenvale");
    EXPECT_EQ(pathsOf(skirmish, false), std::vector<std::string>(4, "data/scenarios/greenvale/skirmish.scn"));
    EXPECT_EQ(skirmish.previewGroupName(), "Scenario_Preview_3");
    const VLGuiScenarioData& skirmishForEight = dataBase.skirmishScenario(1);
    EXPECT_EQ(skirmishForEight.name(), "greenvale_duel8");
    EXPECT_EQ(pathsOf(skirmishForEight, true), std::vector<std::string>(4, "data/scenarios/greenvale/greenvale_duel8.act"));
    EXPECT_EQ(skirmishForEight.buttonPreviewTexture(), "greenvale_duel8_starts.tga");
    EXPECT_EQ(skirmishForEight.previewGroupName(), "Scenario_Preview_4");
    const VLGuiScenarioData& broadSkirmish = dataBase.skirmishScenario(2);
    EXPECT_EQ(broadSkirmish.name(), "broadfield");
    EXPECT_EQ(pathsOf(broadSkirmish, false), std::vector<std::string>(4, "data/scenarios/broadfield/skirmish.scn"));
    EXPECT_EQ(broadSkirmish.buttonPreviewTexture(), "broadfield_places.tga");
    EXPECT_EQ(broadSkirmish.displayStringId(), idOf("IDS_SCN_BROADFIELD"));
    EXPECT_EQ(broadSkirmish.previewGroupName(), "Scenario_Preview_5");

    const VLGuiScenarioData& singlePlayer = dataBase.singlePlayerScenario(0);
    EXPECT_EQ(singlePlayer.name(), "sp_greenvale");
    EXPECT_EQ(pathsOf(singlePlayer, false), std::vector<std::string>(4, "data/scenarios/greenvale/sp_greenvale.scn"));
    EXPECT_EQ(pathsOf(singlePlayer, true), std::vector<std::string>(4, "data/scenarios/greenvale/sp_greenvale.act"));
    EXPECT_DOUBLE_EQ(singlePlayer.previewTexturesVramShare(), 0.05);
    EXPECT_EQ(singlePlayer.displayStringId(), idOf("IDS_SCN_SP_GREENVALE"));
    // One counter numbers the preview sets of all the lists in the order of reading: multiplayer
    // has 0 to 2, skirmish 3 to 5, and the single-player list starts at 6. The cache stores
    // single-player before skirmish, so numbering anew in the cache's order would give this
    // scenario 3.
    EXPECT_EQ(singlePlayer.previewGroupName(), "Scenario_Preview_6");
    // The campaign's ridge, a battle of its own.
    const VLGuiScenarioData& ridge = dataBase.singlePlayerScenario(1);
    EXPECT_EQ(ridge.name(), "sp_ridge");
    EXPECT_EQ(pathsOf(ridge, false), std::vector<std::string>(4, "data/scenarios/greenvale/sp_ridge.scn"));
    EXPECT_EQ(pathsOf(ridge, true), std::vector<std::string>(4, "data/scenarios/greenvale/sp_ridge.act"));
    EXPECT_EQ(ridge.displayStringId(), idOf("IDS_SCN_SP_RIDGE"));

    // The campaign screens find the single-player scenario of a region by its name.
    ASSERT_TRUE(dataBase.findSinglePlayerScenario("sp_greenvale"));
    // Comparing addresses shows that the index leads to the entry in the list and not to a copy.
    // The index spans all the lists: the lookup by name finds a multiplayer scenario as well.
    EXPECT_EQ(&dataBase.singlePlayerScenario("sp_greenvale"), &singlePlayer);
    EXPECT_EQ(&dataBase.singlePlayerScenario("greenvale_mp"), &multiplayer);
    EXPECT_FALSE(dataBase.findSinglePlayerScenario("nowhere"));
    ASSERT_EQ(dataBase.campaignDefinitionCount(), 1u);
    EXPECT_EQ(dataBase.campaignDefinition(0), SysPathName("data/campaign.dat"));

    // The cache: the campaigns, then the multiplayer, single-player and skirmish lists.
    ASSERT_EQ(VLGuiDataBase::cacheFile(), fs::path(std::getenv("VELMORA2_CACHE_DIR")) / "db.bin");
    const std::string cache = testsupport::readFile(VLGuiDataBase::cacheFile());
    const std::size_t campaign = cache.find("campaign.dat");
    const std::size_t mp = cache.find("multiplayer.scn");
    const std::size_t sp = cache.find("sp_greenvale.scn");
    const std::size_t sk = cache.find("skirmish.scn");
    // Only the last position needs this check. string::npos is the largest value of its type, so
    // once the last one is found, the strict comparisons below fail for any earlier name that is
    // missing.
    ASSERT_NE(sk, std::string::npos);
    EXPECT_LT(campaign, mp);
    EXPECT_LT(mp, sp);
    EXPECT_LT(sp, sk);
    EXPECT_FALSE(fs::exists("pdata")) << "the game root is only read";
}

// This test runs in two roles. The parent reads the text file, leaves a cache and starts this same
// test in a child process; the child takes the first branch, writes the summary of its data base
// to a file and returns. The parent then compares that file with its own summary, in three rounds:
// unchanged, with a changed text file, and with the cache deleted.
TEST_F(DataBase, AFreshProcessReadsTheCacheUntilItIsDeleted)
{
    const fs::path childSummary = testsupport::testRoot() / "child-summary.txt";
    if (testsupport::inTestChild())
    {
        makeDevice();
        const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
        // The warnings are appended to the summary. The parent's text has none, so a child that
        // had to complain about the cache fails the comparison even if its lists are right.
        testsupport::writeFile(childSummary, summaryOf(dataBase) + warnings_.str());
        return;
    }
    // The device comes before the data base, as in the child: the preview sets are loaded during
    // construction, and the summary says whether they are loaded and with which textures.
    makeDevice();
    std::string original;
    {
        const VLGuiDataBase dataBase;
        original = summaryOf(dataBase);
    }
    // The demo planet's three pictures, in its Preview folder's texture set.
    EXPECT_NE(original.find("Scenario_Preview_0 defined loaded greenvale_duel8_starts.tga greenvale_map.tga "
                            "greenvale_places.tga"),
              std::string::npos)
        << original;
    EXPECT_NE(original.find("Scenario_Preview_6 defined loaded greenvale_duel8_starts.tga greenvale_map.tga "
                            "greenvale_places.tga"),
              std::string::npos)
        << original;
    EXPECT_NE(original.find("Scenario_Preview_2 defined loaded broadfield_map.tga broadfield_places.tga"), std::string::npos)
        << original;
    const std::string withoutChanges = "the same lists, counts, names, campaigns and preview sets";
    ASSERT_TRUE(testsupport::passesInChild("DataBase.AFreshProcessReadsTheCache*"));
    EXPECT_EQ(testsupport::readFile(childSummary), original) << withoutChanges;

    // The cache from the parent's data base is still there, so the child should not see this text.
    // The summary file is written anew by each child, which makes the comparison below one of this
    // round.
    testsupport::writeFile("data/db.dat", section("skirmish", scenarioBlock("changed", "")));
    ASSERT_TRUE(testsupport::passesInChild("DataBase.AFreshProcessReadsTheCache*"));
    EXPECT_EQ(testsupport::readFile(childSummary), original) << "a change of data/db.dat counts only without a cache";

    // With no cache left, the child has to read the changed text, where "changed" is the only
    // scenario, and to write a new cache. The demo's names must then be gone.
    fs::remove(VLGuiDataBase::cacheFile());
    ASSERT_TRUE(testsupport::passesInChild("DataBase.AFreshProcessReadsTheCache*"));
    const std::string changed = testsupport::readFile(childSummary);
    EXPECT_NE(changed.find("skirmish changed"), std::string::npos) << changed;
    EXPECT_EQ(changed.find("greenvale_mp"), std::string::npos) << changed;
    EXPECT_TRUE(fs::exists(VLGuiDataBase::cacheFile()));
}

TEST_F(DataBase, TheShippedCacheServesWithoutTheUsersAndACacheThatDoesNotReadGivesWayToTheTextFile)
{
    {
        // Built only for its side effect: it reads the demo's text file and writes the user's
        // cache, which is then moved.
        const VLGuiDataBase dataBase;
    }
    // The game root's copy, when the cache folder has none.
    fs::create_directories("pdata");
    // Moving instead of copying leaves the cache folder empty. A rename works only within one file
    // system, so the cache folder and the game root have to share one.
    fs::rename(VLGuiDataBase::cacheFile(), "pdata/db.bin");
    // With an empty text file, the three scenarios and the campaign expected below can come only
    // from the shipped cache.
    testsupport::writeFile("data/db.dat", "");
    {
        const VLGuiDataBase dataBase;
        EXPECT_EQ(dataBase.multiplayerScenarioCount(), 3u);
        EXPECT_EQ(dataBase.campaignDefinitionCount(), 1u);
    }
    EXPECT_FALSE(fs::exists(VLGuiDataBase::cacheFile())) << "a cache that reads is not written again";
    EXPECT_EQ(warnings_.str(), "");

    // A damaged copy (the shipped one here) is reported; the text file is read and cached.
    std::string bytes = testsupport::readFile("pdata/db.bin");
    // Half of the file keeps a valid beginning but ends too early. The data base may therefore
    // have read some entries before it fails, and the zero multiplayer scenarios expected below
    // show that none of them remain beside those of the text file.
    bytes.resize(bytes.size() / 2);
    testsupport::writeFile("pdata/db.bin", bytes);
    testsupport::writeFile("data/db.dat", section("skirmish", scenarioBlock("fallback", "")));
    {
        const VLGuiDataBase dataBase;
        EXPECT_EQ(dataBase.multiplayerScenarioCount(), 0u);
        ASSERT_EQ(dataBase.skirmishScenarioCount(), 1u);
        EXPECT_EQ(dataBase.skirmishScenario(0).name(), "fallback");
    }
    EXPECT_NE(warnings_.str().find("db.bin: the cache of the game data base cannot be read"), std::string::npos)
        << warnings_.str();
    EXPECT_NE(warnings_.str().find("data/db.dat is read instead"), std::string::npos) << warnings_.str();
    ASSERT_TRUE(fs::exists(VLGuiDataBase::cacheFile()));

    // The user's cache goes before the shipped one.
    const VLGuiDataBase dataBase;
    ASSERT_EQ(dataBase.skirmishScenarioCount(), 1u);
    EXPECT_EQ(dataBase.skirmishScenario(0).name(), "fallback");
}

TEST_F(DataBase, WithoutTheTextFileTheDataBaseIsEmptyAndCached)
{
    // A missing text file counts as an empty data base, not as an error: no warning is given and
    // the empty result is cached like any other. This holds only because SetUp removed the caches;
    // a cache would be used first.
    fs::remove("data/db.dat");
    const VLGuiDataBase dataBase;
    EXPECT_EQ(dataBase.multiplayerScenarioCount() + dataBase.singlePlayerScenarioCount() +
                  dataBase.skirmishScenarioCount() + dataBase.campaignDefinitionCount(),
              0u);
    EXPECT_TRUE(fs::exists(VLGuiDataBase::cacheFile()));
    EXPECT_EQ(warnings_.str(), "");
}

// Each case is one scenario block in a skirmish section, read into a data base of its own.
// Validity shows in three places at once: the entry in the list, the preview set name and the
// absence of a warning.
TEST_F(DataBase, ScenarioBlocks)
{
    struct Case
    {
        const char* what;
        std::string block;
        bool valid;
        // The paths are listed in slot order, four for each line or block that adds files,
        // whatever order the block names the levels in.
        std::vector<std::string> scnFiles;
        std::vector<std::string> conditionsFiles;
    };
    const std::vector<std::string> noPaths(4, "");
    // Traced by slot: "apprentice a.act" fills slot 0 and "wizard w.act" slot 3, leaving 1 and 2
    // empty. The scn_file block is written from wizard down to apprentice and still gives 1, 2, 3,
    // 4. Two scn_file lines give eight entries, the first path four times and then the second. The
    // share is accepted at 100 and refused at 0 and 101.
    const std::vector<Case> cases = {
        {"one scn_file path", scenarioBlock("a", "scn_file x.scn\n"), true, std::vector<std::string>(4, "x.scn"),
         noPaths},
        {"a conditions block of two", scenarioBlock("a", "conditions\n{\napprentice a.act\nwizard w.act\n}\n"), true, {},
         {"a.act", "", "", "w.act"}},
        {"a scn_file block of four",
         scenarioBlock("a", "scn_file\n{\nwizard 4.scn\nadept 3.scn\ninitiate 2.scn\napprentice 1.scn\n}\n"), true,
         {"1.scn", "2.scn", "3.scn", "4.scn"}, noPaths},
        {"repeated lines append", scenarioBlock("a", "scn_file x.scn\nscn_file y.scn\n"), true,
         {"x.scn", "x.scn", "x.scn", "x.scn", "y.scn", "y.scn", "y.scn", "y.scn"}, noPaths},
        {"three tokens change nothing", scenarioBlock("a", "scn_file x.scn y.scn\nconditions a b\n"), true, {},
         noPaths},
        {"cd_tracks are ignored", scenarioBlock("a", "cd_tracks 1 2\ncd_tracks\n"), true, {}, noPaths},
        {"a share of 100", scenarioBlock("a", "preview_textures_vram_share 100\n", false), true, {}, noPaths},
        {"a share of 0", scenarioBlock("a", "preview_textures_vram_share 0\n", false), false, {}, noPaths},
        {"a share of 101", scenarioBlock("a", "preview_textures_vram_share 101\n", false), false, {}, noPaths},
        {"no share", scenarioBlock("a", "", false), false, {}, noPaths},
        {"an unknown keyword", scenarioBlock("a", "bogus 1\n"), false, {}, noPaths},
        {"a keyword without its value", scenarioBlock("a", "environment\n"), false, {}, noPaths},
        {"a planet that does not exist", "scenario a\n{\nplanet none.psf\npreview_textures_vram_share 10\n}\n", false,
         {}, noPaths},
        {"no planet", "scenario a\n{\npreview_textures_vram_share 10\n}\n", false, {}, noPaths},
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<VLGuiDataBase> pDataBase = read(section("skirmish", c.block));
        // A named scenario is in the index, valid or not; only a valid one is in its list.
        ASSERT_TRUE(pDataBase->findSinglePlayerScenario("a")) << c.what;
        const VLGuiScenarioData& scenario = pDataBase->singlePlayerScenario("a");
        EXPECT_EQ(pDataBase->skirmishScenarioCount(), c.valid ? 1u : 0u) << c.what;
        EXPECT_EQ(pathsOf(scenario, false), c.scnFiles) << c.what;
        EXPECT_EQ(pathsOf(scenario, true), c.conditionsFiles) << c.what;
        EXPECT_EQ(scenario.previewGroupName(), c.valid ? "Scenario_Preview_0" : "") << c.what;
        EXPECT_EQ(warnings_.str().empty(), c.valid) << c.what << ": " << warnings_.str();
        // The stream belongs to the fixture and keeps its text from case to case. Without this,
        // the warning of one invalid case would satisfy the check of the next one, even if that
        // gave none.
        warnings_.str("");
    }
}

TEST_F(DataBase, NamesAreKeptInLowerCaseAndTheFirstOfANameIsFound)
{
    // "Greenvale_X" becomes "greenvale_x" when it is read, so it shares its name with the
    // single-player scenario that follows. The multiplayer section comes first in the text and
    // therefore keeps the name in the index; the later scenario is only in its list.
    const std::unique_ptr<VLGuiDataBase> pDataBase =
        read(section("multiplayer", scenarioBlock("Greenvale_X", "display_string IDS_SCN_GREENVALE\n")) +
             section("singleplayer", scenarioBlock("greenvale_x", "") + scenarioBlock("", "")));
    EXPECT_TRUE(pDataBase->findSinglePlayerScenario("greenvale_x"));
    // The lookup does not convert its argument: callers must pass the name in lower case.
    EXPECT_FALSE(pDataBase->findSinglePlayerScenario("Greenvale_X"));
    ASSERT_EQ(pDataBase->multiplayerScenarioCount(), 1u);
    ASSERT_EQ(pDataBase->singlePlayerScenarioCount(), 2u);
    EXPECT_EQ(&pDataBase->singlePlayerScenario("greenvale_x"), &pDataBase->multiplayerScenario(0));
    EXPECT_EQ(pDataBase->multiplayerScenario(0).displayStringId(), idOf("IDS_SCN_GREENVALE"));
    // A scenario without a name is listed only.
    EXPECT_EQ(pDataBase->singlePlayerScenario(1).name(), "");
    // Three scenarios were read, but the repeated name and the empty one add nothing to the index.
    EXPECT_EQ(pDataBase->impl().nameIndex().size(), 1u);
}

// A name with a zero byte must be cut while the text is read. Otherwise the data base from the
// text would have two names where the one from the cache has one, and the two summaries would
// differ. The length 4 given to std::string keeps the zero byte, which would otherwise end the
// literal after "abc".
TEST_F(DataBase, ANameEndsBeforeAZeroByteAsItsCacheGivesItBack)
{
    // "abc" and "abc" with a zero byte: one name, the first of it staying in the index.
    testsupport::writeFile("data/db.dat", section("skirmish", scenarioBlock("abc", "display_string IDS_SCN_GREENVALE\n") +
                                                                  scenarioBlock(std::string("abc\0", 4), "")));
    std::string fromText;
    {
        const VLGuiDataBase dataBase;
        ASSERT_EQ(dataBase.skirmishScenarioCount(), 2u);
        EXPECT_EQ(dataBase.skirmishScenario(1).name(), "abc");
        EXPECT_EQ(dataBase.impl().nameIndex().size(), 1u);
        EXPECT_EQ(&dataBase.singlePlayerScenario("abc"), &dataBase.skirmishScenario(0));
        fromText = summaryOf(dataBase);
    }
    // The first data base defined its preview sets in the shared manager. Removing them makes sure
    // that the sets in the second summary were made while the cache was read.
    RenTexManager::instance().deleteTextureSetManager();
    // Only the cache can give the scenarios now.
    testsupport::writeFile("data/db.dat", "");
    const VLGuiDataBase fromCache;
    EXPECT_EQ(warnings_.str(), "") << "the cache reads back";
    EXPECT_EQ(summaryOf(fromCache), fromText);
}

// An error keeps what was read before it and drops the rest of the file, so most texts have a
// valid section after the faulty spot to show whether the reading went on.
TEST_F(DataBase, SectionsAppendAndAnErrorEndsTheReadingWithAWarning)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> skirmish;
        std::size_t campaigns;
        // An empty warning or parser error means that the stream must stay empty; any other text
        // has only to occur somewhere in it.
        std::string warning;
        std::string parserError;
    };
    const std::string one = section("skirmish", scenarioBlock("one", ""));
    const std::string two = section("skirmish", scenarioBlock("two", ""));
    const std::string campaign = section("campaigns", "data/campaign.dat\n");
    const std::vector<Case> cases = {
        {"two skirmish sections", one + two + campaign, {"one", "two"}, 1, "", ""},
        {"a line of another kind at the top", "bogus line\n" + one + "skirmish\n" + two, {"one", "two"}, 0, "", ""},
        {"a line of another kind in a section", section("skirmish", scenarioBlock("one", "") + "bogus\n") + two, {"one"},
         0, "test.dat(8): 'bogus' is no line of a skirmish section; the game data base is read no further", ""},
        {"another section's keyword in a section", section("skirmish", "multiplayer\n") + two, {}, 0,
         "test.dat(3): 'multiplayer' is no line of a skirmish section", ""},
        {"a scenario in error", section("skirmish", scenarioBlock("one", "") + scenarioBlock("bad", "bogus 1\n")) + two,
         {"one"}, 0, "test.dat(13): the scenario 'bad' is in error: unknown keyword 'bogus' (line 12)", ""},
        {"campaigns without a brace line", "campaigns\ndata/campaign.dat\n}\n" + one, {}, 0,
         "test.dat(2): the campaigns line is not followed", "test.dat(2): Line containing only '{' expected"},
        {"a campaign that does not exist", section("campaigns", "data/none.dat\ndata/campaign.dat more\n") + one,
         {"one"}, 1, "", "test.dat(3): Campaign definition file 'data/none.dat' does not exist"},
        {"the end of the file in the campaigns", one + "campaigns\n{\ndata/campaign.dat\n", {"one"}, 1,
         "the file ends inside the campaigns section", ""},
        {"the end of the file in a scenario", one + "skirmish\n{\nscenario two\n{\n", {"one"}, 0,
         "the scenario 'two' is in error: the file ends before the scenario's '}'", ""},
    };
    for (const Case& c : cases)
    {
        // Both streams are cleared before the reading, so each case is judged by its own messages
        // alone.
        warnings_.str("");
        parserErrors_.str("");
        const std::unique_ptr<VLGuiDataBase> pDataBase = read(c.text);
        std::vector<std::string> skirmish;
        for (std::size_t i = 0; i < pDataBase->skirmishScenarioCount(); ++i)
            skirmish.emplace_back(pDataBase->skirmishScenario(i).name().c_str());
        EXPECT_EQ(skirmish, c.skirmish) << c.what;
        EXPECT_EQ(pDataBase->campaignDefinitionCount(), c.campaigns) << c.what;
        if (c.warning.empty())
            EXPECT_EQ(warnings_.str(), "") << c.what;
        else
            EXPECT_NE(warnings_.str().find(c.warning), std::string::npos) << c.what << ": " << warnings_.str();
        if (c.parserError.empty())
            EXPECT_EQ(parserErrors_.str(), "") << c.what;
        else
            EXPECT_NE(parserErrors_.str().find(c.parserError), std::string::npos) << c.what << ": " << parserErrors_.str();
    }
}

// The planet "bare" has a folder but no Preview folder, "first" uses the demo planet, and "bad"
// lacks its share. Two sets and a counter of 2 are expected, since a scenario in error takes no
// number.
TEST_F(DataBase, ValidScenariosTakeTheNextPreviewSetOfTheirPlanetsPreviewFolder)
{
    makeDevice();
    fs::create_directories("models/planets/bare");
    // An empty file is enough: the scenario is accepted as long as its planet file exists.
    testsupport::writeFile("models/planets/bare/bare.psf", "");
    // The loading bar is set aside while the sets load, and back afterwards.
    struct Bar : BaseProgressReporter
    {
        float doReport(float) override { return 0; }
        void doRefresh() override {}
    } reporter;
    // The reporter is registered by its address, so it is unregistered further down while the
    // local object still exists.
    setCurrentProgressReporter(&reporter);
    const std::unique_ptr<VLGuiDataBase> pDataBase =
        read(section("multiplayer", "scenario bare\n{\nplanet models/planets/bare/bare.psf\n"
                                    "preview_textures_vram_share 50\n}\n" +
                                        scenarioBlock("first", "")) +
             section("skirmish", "scenario bad\n{\nplanet " + std::string(planet) + "\n}\n"));
    ASSERT_TRUE(hasCurrentProgressReporter());
    EXPECT_EQ(&currentProgressReporter(), &reporter);
    clearCurrentProgressReporter();
    ASSERT_EQ(pDataBase->multiplayerScenarioCount(), 2u);
    EXPECT_EQ(pDataBase->multiplayerScenario(0).previewGroupName(), "Scenario_Preview_0");
    EXPECT_EQ(pDataBase->multiplayerScenario(1).previewGroupName(), "Scenario_Preview_1");
    EXPECT_EQ(pDataBase->singlePlayerScenario("bad").previewGroupName(), "");
    EXPECT_EQ(pDataBase->impl().previewCounter(), 2);

    const RenTextureSetManager& sets = RenTexManager::instance().textureSetManager();
    EXPECT_EQ(sets.setCount(), 2u);
    // A planet without a Preview folder gives an empty set.
    ASSERT_TRUE(sets.isLoaded("Scenario_Preview_0"));
    // The set is defined and loaded although it holds no file, so a screen can name the preview
    // set of any valid scenario without asking whether the planet has pictures.
    EXPECT_EQ(sets.set("Scenario_Preview_0")->fileCount(), 0u);
    ASSERT_TRUE(sets.isLoaded("Scenario_Preview_1"));
    EXPECT_EQ(textureFilesOf("Scenario_Preview_1"),
              (std::vector<std::string>{"greenvale_duel8_starts.tga", "greenvale_map.tga", "greenvale_places.tga"}));
    // The screens name the pictures by their file names.
    for (const char* name : {"greenvale_map.tga", "greenvale_places.tga"})
    {
        // No folder is given: the picture is found by its bare file name, which the set
        // "Scenario_Preview_1" holds. The size shows that the real picture was loaded.
        const RenTexture texture = RenTexManager::instance().createTexture(name);
        EXPECT_EQ(texture.width(), 128u) << name;
        EXPECT_EQ(texture.height(), 96u) << name;
    }
}
