// The duel of greenvale run as the game will: two computer wizards to the rules' outcome, recorded,
// played back in a new process with and without its save at 5 simulated seconds, and loaded by
// fresh processes, each load played back alike; and its short form played by two processes on
// 127.0.0.1 in real time.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct DuelRun
{
    int code = -1;
    std::string out;
    fs::path folder;

    std::string state() const { return readAll(folder / "state.bin"); }
    std::string summary() const { return readAll(folder / "summary.txt"); }
    // The output's lines that match the pattern whole.
    std::vector<std::string> lines(const std::string& pattern) const
    {
        std::vector<std::string> found;
        const std::regex line(pattern);
        std::istringstream in(out);
        for (std::string text; std::getline(in, text);)
            if (std::regex_match(text, line))
                found.push_back(text);
        return found;
    }
    // The summary printed after the save: the actor lines that follow "saved whole".
    std::string atSave() const { return actorsAfter(" saved whole\n"); }
    // The summary printed on loading, before the first frame.
    std::string atLoad() const { return actorsAfter(" actors\n"); }
    // The actor lines that follow the first line ending in the mark.
    std::string actorsAfter(const std::string& mark) const
    {
        const std::size_t from = out.find(mark);
        if (from == std::string::npos)
            return {};
        std::istringstream in(out.substr(from + mark.size()));
        std::string actors;
        for (std::string text; std::getline(in, text) && text.rfind("actor ", 0) == 0;)
            actors += text + '\n';
        return actors;
    }
    // The actor lines of the summary.
    std::string actors() const
    {
        std::istringstream in(summary());
        std::string actors;
        for (std::string text; std::getline(in, text);)
            if (text.rfind("actor ", 0) == 0)
                actors += text + '\n';
        return actors;
    }
};

DuelRun duel(const std::string& name, const std::vector<std::string>& extra)
{
    DuelRun run;
    run.folder = testsupport::workDir() / name;
    fs::create_directories(run.folder);
    std::vector<std::string> argv = {VL2_DUEL_PROGRAM,
                                     "--demo",
                                     testsupport::demoDir().string(),
                                     "--work",
                                     run.folder.string(),
                                     "--summary",
                                     (run.folder / "summary.txt").string(),
                                     "--state",
                                     (run.folder / "state.bin").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    run.code = testsupport::runProgram(argv, {}, &run.out);
    return run;
}

// The summary's lines, the actors' positions left out.
std::vector<std::string> withoutPositions(const std::string& summary)
{
    std::vector<std::string> lines;
    std::istringstream in(summary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find(" position ")));
    return lines;
}

// A run ends with an outcome (0) or at its time limit (3); anything else is a failure.
bool ended(const DuelRun& run)
{
    return run.code == 0 || run.code == 3;
}

// What a battle of computer wizards shows on the way: each wizard summons, one hunts, a tactic is cast.
bool showsTheWizardsAtWork(const DuelRun& run)
{
    return !run.lines("at [0-9.]+ added [0-9]+ goblin race 1 .*").empty() &&
           !run.lines("at [0-9.]+ added [0-9]+ goblin race 2 .*").empty() &&
           !run.lines("at [0-9.]+ race [12] state HuntEnemy").empty() &&
           !run.lines("at [0-9.]+ tactic (blast_foes|heal_friends) cast").empty();
}
} // namespace

TEST(Duel, ASavedAndLoadedDuelLosesNoActorAndEveryRunPlaysBackToTheSameBytes)
{
    const fs::path work = testsupport::workDir();
    const std::string save = (work / "duel.sav").string();
    const std::string until = "1200";

    // Run A, recorded, saved at 5 s: early, as on the small field a wizard can fall within 20 s.
    // The kernel shares real time among its processes, so no two live battles go alike; with the
    // duel's mana each wizard summons, hunts and casts in every one.
    const fs::path record = work / "a.rec";
    const DuelRun a = duel("a", {"--record", record.string(), "--save-at", "5", "--save", save, "--until", until});
    ASSERT_EQ(a.code, 0) << "no outcome within 20 simulated minutes\n" << a.out;
    EXPECT_TRUE(showsTheWizardsAtWork(a)) << a.out;
    ASSERT_FALSE(a.state().empty());
    // The rules end it: victory exactly when chaos's wizard died, defeat when law's did.
    const bool chaosDied = !a.lines("at [0-9.]+ wizard wizard_chaos of race 2 died").empty();
    const bool lawDied = !a.lines("at [0-9.]+ wizard wizard_law of race 1 died").empty();
    EXPECT_EQ(a.lines("at [0-9.]+ outcome victory").size(), chaosDied ? 1u : 0u) << a.out;
    EXPECT_EQ(a.lines("at [0-9.]+ outcome defeat").size(), chaosDied ? 0u : 1u) << a.out;
    EXPECT_TRUE(chaosDied || lawDied) << a.out;
    // The set-up as the quick-battle screen makes it: both wizards on the field, the rules' towers
    // beside them and the shrine made at the start, chaos on the warden's profile from 30 s.
    EXPECT_EQ(a.lines("at [0-9.]+ added [0-9]+ tower race [12] .*").size(), 2u) << a.out;
    EXPECT_EQ(a.lines("at [0-9.]+ added [0-9]+ shrine race 1 .*").size(), 1u) << a.out;
    EXPECT_EQ(a.lines("at [0-9.]+ race 1 profile qb_veteran").size(), 1u) << "the law class's profile, before the rules make it a duellist\n" << a.out;
    // The warden's profile comes at 30 s, when the battle lasts that long. The rules' conditions
    // are checked every 2 s of simulation time, each check at the first frame due.
    const double checkSpan = 2.0 + 0.1;
    const std::vector<std::string> outcome = a.lines("at ([0-9.]+) outcome (victory|defeat)");
    const double endedAt = std::stod(outcome.at(0).substr(3));
    const std::vector<std::string> warden = a.lines("at ([0-9.]+) race 2 profile warden");
    if (endedAt >= 30.0 + checkSpan)
    {
        ASSERT_EQ(warden.size(), 1u) << a.out;
        const double wardenAt = std::stod(warden[0].substr(3));
        EXPECT_GE(wardenAt, 30.0);
        EXPECT_LT(wardenAt, 30.0 + checkSpan);
    }
    // Three wolves join chaos at 60 s when the draw gave 3 reinforcements, none when it gave 2.
    const std::vector<std::string> wolves = a.lines("at ([0-9.]+) added [0-9]+ wolf race 2 .*");
    EXPECT_TRUE(wolves.empty() || wolves.size() == 3u) << a.out;
    for (const std::string& wolf : wolves)
    {
        EXPECT_GE(std::stod(wolf.substr(3)), 60.0) << wolf;
        EXPECT_LT(std::stod(wolf.substr(3)), 60.0 + checkSpan) << wolf;
    }
    const std::string atSave = a.atSave();
    ASSERT_FALSE(atSave.empty()) << a.out;
    const DuelRun saveOnly{0, atSave, a.folder};
    EXPECT_EQ(saveOnly.lines("actor [0-9]+ wizard_(law|chaos) race [12] hp [1-9][0-9]* .*").size(), 2u) << atSave;
    // No tower stands on a wizard (the two wizards may meet on the place of power).
    std::istringstream actors(atSave);
    std::vector<std::pair<float, float>> towers;
    std::vector<std::pair<float, float>> wizards;
    for (std::string line; std::getline(actors, line);)
    {
        float x = 0.0f, y = 0.0f;
        char name[32] = {};
        if (std::sscanf(line.c_str(), "actor %*u %31s race %*d hp %*d position %f %f", name, &x, &y) != 3)
            continue;
        if (std::string(name) == "tower")
            towers.emplace_back(x, y);
        else if (std::string(name).rfind("wizard_", 0) == 0)
            wizards.emplace_back(x, y);
    }
    EXPECT_EQ(towers.size(), 2u) << atSave;
    for (const auto& [tx, ty] : towers)
        for (const auto& [wx, wy] : wizards)
            EXPECT_GT(std::hypot(tx - wx, ty - wy), 1.0f) << atSave;

    // Its recording played back in a new process ends with the same saved world bytes.
    const DuelRun played = duel("played", {"--play", record.string(), "--save-at", "5", "--save",
                                           (work / "played.sav").string(), "--until", until});
    ASSERT_TRUE(ended(played)) << played.out;
    EXPECT_EQ(played.state(), a.state());
    EXPECT_EQ(played.summary(), a.summary());
    EXPECT_EQ(readAll(work / "played.sav"), readAll(save));
    EXPECT_NE(played.out.find("recorder state 0 failed 0"), std::string::npos) << played.out;
    // A save changes nothing: played back with the save left out, the battle ends in the same bytes.
    const DuelRun unsaved = duel("unsaved", {"--play", record.string(), "--until", until});
    ASSERT_TRUE(ended(unsaved)) << unsaved.out;
    EXPECT_EQ(unsaved.state(), a.state());
    EXPECT_EQ(unsaved.summary(), a.summary());
    EXPECT_NE(unsaved.out.find("recorder state 0 failed 0"), std::string::npos) << unsaved.out;

    // A fresh process loads the save: the same live actors, classes, races, hit points and
    // positions as run A had at the save; it plays on, recorded.
    const DuelRun loaded = duel("loaded", {"--load", save, "--record", (work / "load.rec").string(), "--save-at",
                                           "0", "--save", (work / "again.sav").string(), "--until", until});
    ASSERT_TRUE(ended(loaded)) << loaded.out;
    EXPECT_EQ(loaded.atLoad(), atSave) << loaded.out;
    // A second fresh load, playing that recording back, ends alike.
    const DuelRun reloaded = duel("reloaded", {"--load", save, "--play", (work / "load.rec").string(), "--save-at",
                                               "0", "--save", (work / "again2.sav").string(), "--until", until});
    ASSERT_TRUE(ended(reloaded)) << reloaded.out;
    EXPECT_EQ(reloaded.state(), loaded.state());
    EXPECT_EQ(reloaded.actors(), loaded.actors());
    EXPECT_NE(reloaded.out.find("recorder state 0 failed 0"), std::string::npos) << reloaded.out;
}

TEST(Duel, TwoComputersOnLoopbackEndWithTheSameActorsAndOutcomeAndTheHostDropsAForgedMessage)
{
    // The short duel: the timers at 10 and 20 s and health level 40, in real time.
    const fs::path meeting = testsupport::workDir() / "meeting";
    fs::create_directories(meeting);
    const std::vector<std::string> common = {"--rules", "data/scenarios/greenvale/greenvale_duel_short.act",
                                             "--health", "40", "--until", "240", "--meeting", meeting.string()};
    auto with = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        return extra;
    };
    auto joiner = std::async(std::launch::async, [&] { return duel("joiner", with({"--join", "--forge-at", "3"})); });
    const DuelRun host = duel("host", with({"--host"}));
    const DuelRun joined = joiner.get();
    const std::string both = "host " + std::to_string(host.code) + ":\n" + host.out + "----\njoiner " +
                             std::to_string(joined.code) + ":\n" + joined.out;
    ASSERT_TRUE(ended(host)) << both;
    ASSERT_TRUE(ended(joined)) << both;
    EXPECT_EQ(host.code, joined.code) << both;

    // The joiner's wizard came from the host's message and thinks as a computer wizard.
    EXPECT_EQ(joined.lines("at [0-9.]+ wizard [0-9]+ of race 2 thinks from quickbattle_default").size(), 1u) << both;
    EXPECT_FALSE(joined.lines("at [0-9.]+ race 2 state [A-Za-z]+").empty()) << both;
    EXPECT_FALSE(host.lines("at [0-9.]+ race 1 state [A-Za-z]+").empty()) << both;

    // The forged mana of law's wizard: dropped by the host and counted, one more than just before.
    const std::vector<std::string> forged = joined.lines("at [0-9.]+ forged the mana of [0-9]+ of race 1");
    ASSERT_EQ(forged.size(), 1u) << both;
    unsigned lawWizard = 0;
    ASSERT_EQ(std::sscanf(forged[0].c_str(), "at %*f forged the mana of %u", &lawWizard), 1) << forged[0];
    const std::vector<std::string> dropped = host.lines("at [0-9.]+ dropped a message of type 7 about " +
                                                        std::to_string(lawWizard) + " from player [0-9]+: .*");
    ASSERT_EQ(dropped.size(), 1u) << both;
    unsigned before = 0;
    unsigned after = 0;
    ASSERT_EQ(std::sscanf(dropped[0].c_str() + dropped[0].rfind(": ") + 2, "dropped %u before, %u after", &before,
                          &after),
              2)
        << dropped[0];
    EXPECT_EQ(after, before + 1) << dropped[0];

    // Nothing honest was dropped: the forged message is the only one, on either side.
    EXPECT_EQ(host.lines("at [0-9.]+ dropped a message .*").size(), 1u) << both;
    EXPECT_TRUE(joined.lines("at [0-9.]+ dropped a message .*").empty()) << both;

    // Each side's end waits for all the other sent: the same live actors by world id, classes,
    // races and hit points, and the same outcome (positions differ between two computers).
    const std::vector<std::string> hostActors = withoutPositions(host.summary());
    EXPECT_GT(hostActors.size(), 1u) << both;
    EXPECT_EQ(hostActors, withoutPositions(joined.summary())) << host.summary() << "----\n"
                                                               << joined.summary() << "----\n"
                                                               << both;
}
