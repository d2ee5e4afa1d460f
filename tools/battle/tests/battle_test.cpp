// The battle driver run as the game would: greenvale's battle fought to a wizard's death with the
// recorder on, played back in a new process, and fought again by two processes on 127.0.0.1.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct BattleRun
{
    int code = -1;
    std::string out;
    fs::path folder;

    // The number on the output's line that starts with the words, -1 when there is none.
    int count(const std::string& words) const
    {
        const std::regex line("(^|\n| )" + words + " (-?[0-9]+)");
        std::smatch match;
        return std::regex_search(out, match, line) ? std::stoi(match[2]) : -1;
    }
    std::string summary() const { return readAll(folder / "summary.txt"); }
    std::string state() const { return readAll(folder / "state.bin"); }
};

// The driver in a folder of its own below the test's.
BattleRun battle(const std::string& name, const std::vector<std::string>& extra)
{
    BattleRun run;
    run.folder = testsupport::workDir() / name;
    fs::create_directories(run.folder);
    std::vector<std::string> argv = {VL2_BATTLE_PROGRAM,
                                     "--demo",
                                     testsupport::demoDir().string(),
                                     "--summary",
                                     (run.folder / "summary.txt").string(),
                                     "--state",
                                     (run.folder / "state.bin").string(),
                                     "--work",
                                     run.folder.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    run.code = testsupport::runProgram(argv, {}, &run.out);
    return run;
}

// The summary's live actors ("actor <id> <class> <race> hp <n>").
std::vector<std::string> liveActors(const std::string& summary)
{
    std::vector<std::string> actors;
    std::istringstream in(summary);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("actor ", 0) == 0)
            actors.push_back(line);
    return actors;
}

// The winner is the race whose wizard lives at the end: its wizard is among the live actors with
// hit points left, and none when no wizard is.
testing::AssertionResult winnerLives(const std::string& summary)
{
    std::smatch match;
    if (!std::regex_search(summary, match, std::regex("(^|\n)winner (law|chaos|none)\n")))
        return testing::AssertionFailure() << "no winner line:\n" << summary;
    const std::string winner = match[2];
    const std::regex wizard("actor [0-9]+ wizard_([a-z]+) [0-9]+ hp ([0-9]+)");
    std::vector<std::string> live;
    for (const std::string& actor : liveActors(summary))
        if (std::smatch found; std::regex_match(actor, found, wizard) && std::stoi(found[2]) > 0)
            live.push_back(found[1]);
    if (winner == "none" ? live.empty() : live == std::vector<std::string>{winner})
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "winner " << winner << " with live wizards " << testing::PrintToString(live)
                                       << ":\n" << summary;
}
} // namespace

TEST(Battle, FoughtToAWizardsDeathThenPlayedBackInANewProcessEndsByteForByteAlike)
{
    const std::string scenario = "models/planets/greenvale/battle.scn";
    const fs::path recording = testsupport::workDir() / "battle.rec";
    const BattleRun recorded = battle("recorded", {"--scenario", scenario, "--record", recording.string()});
    ASSERT_EQ(recorded.code, 0) << recorded.out;
    const std::string summary = recorded.summary();
    // Live runs differ (the kernel shares real time among its processes): either side may win, or
    // both wizards die.
    EXPECT_TRUE(winnerLives(summary));
    // Claws and bites struck, arrows flew, firebolts were cast and healing healed, one goblin was
    // summoned.
    EXPECT_GT(recorded.count("attacks claw"), 0) << recorded.out;
    EXPECT_GT(recorded.count("attacks bite"), 0) << recorded.out;
    EXPECT_GT(recorded.count("attacks bow"), 0) << recorded.out;
    EXPECT_GT(recorded.count("casts firebolt"), 0) << recorded.out;
    EXPECT_GT(recorded.count("hits"), 0) << recorded.out;
    EXPECT_GT(recorded.count("heals"), 0) << recorded.out;
    EXPECT_EQ(recorded.count("summoned"), 1) << recorded.out;

    const BattleRun played = battle("played", {"--scenario", scenario, "--play", recording.string()});
    ASSERT_EQ(played.code, 0) << played.out;
    EXPECT_EQ(played.summary(), summary);
    EXPECT_EQ(played.state(), recorded.state());
    EXPECT_FALSE(recorded.state().empty());
    // Every record used, none refused.
    EXPECT_NE(played.out.find("recorder state 0 failed 0"), std::string::npos) << played.out;
}

TEST(Battle, TwoComputersOnLoopbackEndWithTheSameActorsAndWinner)
{
    const fs::path meeting = testsupport::workDir() / "meeting";
    fs::create_directories(meeting);
    const std::string scenario = "models/planets/greenvale/battle_mp.scn";
    auto joiner = std::async(std::launch::async, [&] {
        return battle("joiner", {"--scenario", scenario, "--join", "--meeting", meeting.string()});
    });
    const BattleRun host = battle("host", {"--scenario", scenario, "--host", "--meeting", meeting.string()});
    const BattleRun joined = joiner.get();
    const std::string both = "host " + std::to_string(host.code) + ":\n" + host.out + host.summary() + "----\njoiner " +
                             std::to_string(joined.code) + ":\n" + joined.out + joined.summary();
    ASSERT_EQ(host.code, 0) << both;
    ASSERT_EQ(joined.code, 0) << both;
    EXPECT_EQ(host.count("dropped"), 0) << both;
    EXPECT_EQ(joined.count("dropped"), 0) << both;
    // Each side's end waits for all the other sent: the same live actors with the same hit points,
    // the winner's wizard among them.
    const std::vector<std::string> actors = liveActors(host.summary());
    EXPECT_FALSE(actors.empty()) << both;
    EXPECT_EQ(actors, liveActors(joined.summary())) << both;
    EXPECT_TRUE(winnerLives(host.summary())) << both;
    EXPECT_EQ(host.summary(), joined.summary()) << both;
}
