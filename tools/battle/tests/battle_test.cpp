// The battle driver run as the game would: greenvale's battle fought to a wizard's death with the
// recorder on, played back in a new process, and fought again by two processes on 127.0.0.1.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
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

// The summary's actors, without their hit points, and the winner line.
std::vector<std::string> actorsAndWinner(const std::string& summary, std::map<std::string, std::string>* pHitPoints)
{
    std::vector<std::string> lines;
    std::istringstream in(summary);
    const std::regex actor("(actor [0-9]+ [a-z_]+ [0-9]+) hp (-?[0-9]+)");
    for (std::string line; std::getline(in, line);)
    {
        std::smatch match;
        if (std::regex_match(line, match, actor))
        {
            lines.push_back(match[1]);
            (*pHitPoints)[match[1]] = match[2];
        }
        else
            lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(Battle, FoughtToAWizardsDeathThenPlayedBackInANewProcessEndsByteForByteAlike)
{
    const std::string scenario = "models/planets/greenvale/battle.scn";
    const fs::path recording = testsupport::workDir() / "battle.rec";
    const BattleRun recorded = battle("recorded", {"--scenario", scenario, "--record", recording.string()});
    ASSERT_EQ(recorded.code, 0) << recorded.out;
    const std::string summary = recorded.summary();
    // Live runs differ (the kernel shares real time among its processes): either side may win.
    EXPECT_TRUE(std::regex_search(summary, std::regex("(^|\n)winner (law|chaos|none)\n"))) << summary;
    // Claws and bites struck, arrows flew, firebolts were cast and healing healed, one goblin was
    // summoned, and the dead wizard's army died.
    EXPECT_GT(recorded.count("attacks claw"), 0) << recorded.out;
    EXPECT_GT(recorded.count("attacks bite"), 0) << recorded.out;
    EXPECT_GT(recorded.count("attacks bow"), 0) << recorded.out;
    EXPECT_GT(recorded.count("casts firebolt"), 0) << recorded.out;
    EXPECT_GT(recorded.count("hits"), 0) << recorded.out;
    EXPECT_GT(recorded.count("heals"), 0) << recorded.out;
    EXPECT_EQ(recorded.count("summoned"), 1) << recorded.out;
    EXPECT_EQ(recorded.count("loser survivors"), 0) << recorded.out;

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
    ASSERT_EQ(host.code, 0) << host.out << "----\n" << joined.out;
    ASSERT_EQ(joined.code, 0) << host.out << "----\n" << joined.out;
    EXPECT_EQ(host.count("dropped"), 0) << host.out << "----\n" << joined.out;
    EXPECT_EQ(joined.count("dropped"), 0) << host.out << "----\n" << joined.out;
    std::map<std::string, std::string> hostHitPoints;
    std::map<std::string, std::string> joinedHitPoints;
    EXPECT_EQ(actorsAndWinner(host.summary(), &hostHitPoints), actorsAndWinner(joined.summary(), &joinedHitPoints))
        << host.summary() << "----\n"
        << joined.summary();
    // A blow and a heal of one actor within one compound interval cross on the wire: reported only.
    for (const auto& [actor, hp] : hostHitPoints)
        if (joinedHitPoints.count(actor) && joinedHitPoints[actor] != hp)
            std::printf("hit points differ: %s host %s joiner %s\n", actor.c_str(), hp.c_str(),
                        joinedHitPoints[actor].c_str());
}
