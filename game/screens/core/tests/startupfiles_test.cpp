// The game GUI manager's start-up files: the texture groups, the load-step timings in the user's
// cache folder (the game root's copy shipped as a fallback) and the global variables in the settings.

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/impl/guimanagerimpl.hpp"
#include "base/tests/capturedwarnings.hpp"

#include "base/tasks/progresstask.hpp"
#include "base/tasks/progresstaskrepository.hpp"
#include "base/tasks/progresstasksequence.hpp"
#include "render/texturegroups.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include "platform/system/userfolders.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Has to come before the first access to the settings. The timings test does without it, as it
// works on files only.
void nameTheSettings()
{
    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
}

// Only puts the path together and creates nothing, so the tests can check that the folder is
// absent before the first write.
fs::path cachedTimings()
{
    return platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
}

// Uses the plain read, which gives an empty string for a text beyond its length limit. An empty
// result therefore does not prove that nothing is stored.
std::string storedVariables()
{
    return SysRegistry::instance().queryStringValue("global variables", "variables", SysRegistry::CURRENT_USER).c_str();
}

// The task is handed to the sequence and the sequence to the manager's repository; nothing is
// deleted here. The addition is in memory only until writeProgressData or shutdown puts it into
// the file.
void addSequence(const char* name, unsigned int version)
{
    auto* pSequence = new BaseProgressTaskSequence(name, version);
    auto* pTask = new BaseProgressTask("Step", 0.5);
    pTask->addMeasurement(2.0, 1.0);
    pSequence->addTask(pTask);
    VLGuiManager::instance().progressData().addSequence(pSequence);
}
} // namespace

// A whole life of the manager in a child process: a start on a damaged timings file, a shutdown
// that replaces that file, and a second read to prove that the new one is good.
TEST(VLGuiStartupFiles, AStartReadsTheTextureGroupsInLowerCaseAndGoesOnPastTornTimings)
{
    if (!testsupport::inTestChild())
    {
        EXPECT_TRUE(testsupport::passesInChild("VLGuiStartupFiles.*"));
        return;
    }
    SysMetaFile::setUseMetaFile(false);
    nameTheSettings();
    fs::create_directories("data");
    fs::copy_file(testsupport::demoDir() / "data" / "Options.dat", "data/Options.dat");
    // The third group repeats the first's name: the reading stops there.
    testsupport::writeFile("data/texturegroups.dat", "Group Menu\n{\ngui/Menu\n}\nGROUP InGame extra\n{\n"
                                                     "gui/ingame\n}\nGroup MENU\n{\ngui/other\n}\n");
    // Half of a good timings file in the cache.
    const std::string timings = testsupport::readFile(testsupport::demoDir() / "PData" / "ProgressData.ppd");
    // Ensures that the half written below has at least ten bytes, so that it is a torn file and
    // not an almost empty one.
    ASSERT_GT(timings.size(), 20u);
    fs::create_directories(cachedTimings().parent_path());
    testsupport::writeFile(cachedTimings(), timings.substr(0, timings.size() / 2));

    // Set up before the start and kept to the end, so the final count of one also shows that
    // neither the shutdown nor the second read warned.
    CapturedWarnings warnings;
    VLGuiManager& manager = VLGuiManager::instance();
    manager.Startup();
    // "Group Menu" and "GROUP InGame extra" count: the keyword is taken in either case and the
    // extra word does no harm. "MENU" becomes "menu", which is already there, so it adds no third
    // group.
    EXPECT_EQ(manager.textureGroups().groupCount(), 2u);
    EXPECT_TRUE(manager.textureGroups().contains("menu"));
    EXPECT_TRUE(manager.textureGroups().contains("ingame"));
    // Only the stored names are lowered, not the name asked for, so a caller has to ask in lower
    // case.
    EXPECT_FALSE(manager.textureGroups().contains("Menu"));
    EXPECT_NE(warnings.text().find(cachedTimings().string() + ": the load-step timings cannot be read"),
              std::string::npos)
        << warnings.text();
    EXPECT_EQ(manager.progressData().sequenceCount(), 0u) << "an empty repository";

    // The shutdown writes the timings whole in its place.
    addSequence("Test_Load", 2);
    manager.shutdown();
    // A file with this ending beside the timings would be a write that was not completed.
    EXPECT_FALSE(fs::exists(cachedTimings().string() + ".writing"));
    // Reading replaces what the repository holds, so the sequence found next comes from the file
    // and not from the earlier addition in memory.
    manager.readProgressData();
    EXPECT_TRUE(manager.progressData().hasSequence("Test_Load", 2));
    EXPECT_EQ(warnings.count(), 1u) << warnings.text();
}

// Goes through the sources in turn: no file at all, only the shipped copy, then the cache's copy.
// The order is essential, because a file in the cache hides the shipped one from then on.
TEST(VLGuiTimings, ComeFromTheCacheElseFromTheShippedCopyAndGoToTheCache)
{
    SysMetaFile::setUseMetaFile(false);
    VLGuiManager& manager = VLGuiManager::instance();
    CapturedWarnings warnings;

    manager.readProgressData();
    EXPECT_EQ(manager.progressData().sequenceCount(), 0u) << "neither exists";

    // Relative paths stand for the game root here, while the cache folder lies elsewhere.
    fs::create_directories("PData");
    fs::copy_file(testsupport::demoDir() / "PData" / "ProgressData.ppd", "PData/ProgressData.ppd");
    manager.readProgressData();
    EXPECT_TRUE(manager.progressData().hasSequence("Sample_Load", 1)) << "the shipped copy";

    // No "PData" in the cache yet: the write makes it.
    ASSERT_FALSE(fs::exists(cachedTimings().parent_path()));
    // Added to the sequences just read from the shipped copy, so the write carries both into the
    // cache. That is why "Sample_Load" is still found after the last good read.
    addSequence("Test_Load", 2);
    manager.writeProgressData();
    ASSERT_TRUE(fs::is_regular_file(cachedTimings()));
    EXPECT_EQ(testsupport::readFile("PData/ProgressData.ppd"),
              testsupport::readFile(testsupport::demoDir() / "PData" / "ProgressData.ppd"))
        << "the game root is left as shipped";
    manager.readProgressData();
    EXPECT_TRUE(manager.progressData().hasSequence("Test_Load", 2)) << "the cache's copy";
    EXPECT_TRUE(manager.progressData().hasSequence("Sample_Load", 1));

    // A foreign file in the cache is reported and passed over for an empty repository.
    testsupport::writeFile(cachedTimings(), "not a persistence stream");
    // The shipped copy still exists and is good, but a cache file that cannot be read does not
    // lead back to it: the count is 0, without "Sample_Load".
    manager.readProgressData();
    EXPECT_EQ(manager.progressData().sequenceCount(), 0u);
    EXPECT_NE(warnings.text().find(": the load-step timings cannot be read"), std::string::npos) << warnings.text();
}

// Each round stores the variables, drops them from memory and loads them again, so that the values
// checked can only have come from the settings.
TEST(VLGuiGlobalVariables, LiveInTheSettingsAsHexadecimalTextOfAnyLength)
{
    nameTheSettings();
    VLGuiManager& manager = VLGuiManager::instance();
    SimVariableHolder& variables = manager.globalVariables();
    const auto name = [](int i) { return string(("wizard_" + std::to_string(i) + "_available").c_str()); };
    // Taking a variable out of the holder does not delete it, so the caller does that, and only
    // after the removal, so that the holder never points at a deleted object. Names that are not
    // there are passed over.
    const auto forget = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (SimMetaVariable* pVariable = variables.variable(name(i)))
            {
                variables.remove(pVariable);
                delete pVariable;
            }
    };
    CapturedWarnings warnings;

    manager.loadGlobalVariables();
    EXPECT_EQ(variables.variable(name(0)), nullptr) << "nothing stored: nothing read";

    variables.add(new SimMetaVariable(name(0), 7));
    manager.saveGlobalVariables();
    const std::string stored = storedVariables();
    EXPECT_FALSE(stored.empty());
    // Two digits stand for each byte, so an odd length would mean a cut text. The next check
    // allows lower-case digits only.
    EXPECT_EQ(stored.size() % 2, 0u);
    EXPECT_EQ(stored.find_first_not_of("0123456789abcdef"), std::string::npos) << stored;
    forget(1);
    manager.loadGlobalVariables();
    ASSERT_NE(variables.variable(name(0)), nullptr);
    EXPECT_EQ(variables.variable(name(0))->value(), 7);

    // Sixty variables take more than the thousand characters of a setting's plain read.
    for (int i = 1; i < 60; ++i)
        variables.add(new SimMetaVariable(name(i), i));
    // Variable 0 is still there from the load above, so with 1 to 59 added there are sixty to
    // store.
    manager.saveGlobalVariables();
    // The text is stored all the same: the load below brings the variables back, so the manager
    // must read it by a way without this limit.
    EXPECT_EQ(storedVariables(), "") << "beyond the plain read";
    forget(60);
    manager.loadGlobalVariables();
    for (int i = 1; i < 60; ++i)
    {
        ASSERT_NE(variables.variable(name(i)), nullptr) << i;
        // The value equals the index, so variables that had been swapped or cut short would be
        // noticed.
        EXPECT_EQ(variables.variable(name(i))->value(), i);
    }
    EXPECT_EQ(warnings.count(), 0u) << warnings.text();

    // A damaged setting is reported and leaves the variables as they were.
    for (const char* damaged : {"abc", "zz", "0102ff", "00"})
    {
        // The texts fail at different stages: "abc" has an odd length, "zz" has no hexadecimal
        // digits, and the last two are proper hexadecimal whose bytes do not make up a set of
        // variables.
        SysRegistry::instance().setStringValue("global variables", "variables", damaged, SysRegistry::CURRENT_USER);
        // Taken anew for each text, so each has to add exactly one warning of its own.
        const std::uint32_t before = warnings.count();
        manager.loadGlobalVariables();
        EXPECT_EQ(warnings.count(), before + 1) << damaged;
        // The last of the sixty must survive each failed load, so the old variables may not be
        // dropped before the new text has proved readable.
        ASSERT_NE(variables.variable(name(59)), nullptr) << damaged;
    }
    EXPECT_NE(warnings.text().find("The global variables of the settings (\"global variables\"/\"variables\") "
                                   "cannot be read"),
              std::string::npos)
        << warnings.text();
}
