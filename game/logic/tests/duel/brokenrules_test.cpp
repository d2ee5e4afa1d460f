// The duel of greenvale on a broken copy of its rules: an action guarded by a condition that no
// line defines, a condition of a keyword the reader does not know and a music action, which no
// headless battle can build. The reader warns with the file and the line, passes over the rest, and
// the battle runs on the rules it could build.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The lines of the text that match the pattern whole.
std::vector<std::string> matching(const std::string& text, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex line(pattern);
    std::istringstream in(text);
    for (std::string each; std::getline(in, each);)
        if (std::regex_match(each, line))
            found.push_back(each);
    return found;
}

// The number of the line that follows the first occurrence of the mark (which ends a line).
int lineAfter(const std::string& text, const std::string& mark)
{
    const std::size_t at = text.find(mark);
    EXPECT_NE(at, std::string::npos) << mark;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at + mark.size()), '\n'));
}

// Inserts the lines after the first occurrence of the mark.
void insertAfter(std::string& text, const std::string& mark, const std::string& lines)
{
    const std::size_t at = text.find(mark);
    ASSERT_NE(at, std::string::npos) << mark;
    text.insert(at + mark.size(), lines);
}
} // namespace

TEST(DuelOnBrokenRules, TheReaderWarnsWithFileAndLinePassesOverWhatItCannotBuildAndTheBattleRunsOn)
{
    const fs::path work = testsupport::workDir() / "broken";
    fs::create_directories(work);
    std::string rules = testsupport::readFile(testsupport::demoDir() / "data/scenarios/greenvale/greenvale_duel.act");
    ASSERT_FALSE(rules.empty());

    // First in the conditions, a keyword the reader does not know: passed over without a word, so
    // its name stays undefined.
    const std::string conditions = "  conditions\n  {\n";
    insertAfter(rules, conditions, "    weather storm_coming rain\n");
    // First in the actions, one guarded by that name and a music action, each with a block that
    // must not close the section: every action after them is still built.
    const std::string actions = "  actions\n  {\n";
    const int stormLine = lineAfter(rules, actions);
    insertAfter(rules, actions,
                "    create_actor storm_wolves storm_coming\n"
                "    {\n"
                "      actor_type wolf 3\n"
                "      race law\n"
                "      near_to\n"
                "      {\n"
                "        name wizard_law\n"
                "        race law\n"
                "      }\n"
                "    }\n"
                "    PLAY_MUSIC battle_music start\n"
                "    {\n"
                "      channel main\n"
                "      track_list music/battle.trk\n"
                "    }\n");
    const int musicLine = stormLine + 10;
    testsupport::writeFile(work / "broken_duel.act", rules);

    // The duel's own data folder, where its user-error log is written.
    const fs::path data = testsupport::workDir() / "broken-data";
    std::string out;
    const int code = testsupport::runProgram({VL2_DUEL_PROGRAM, "--demo", testsupport::demoDir().string(), "--work",
                                              work.string(), "--rules", "broken_duel.act", "--until", "1200"},
                                             {"VELMORA2_DATA_DIR=" + data.string()}, &out);
    // An outcome (0) or the time limit (3): the battle ran on.
    ASSERT_TRUE(code == 0 || code == 3) << code << "\n" << out;
    EXPECT_EQ(matching(out, "at [0-9.]+ (outcome (victory|defeat)|no outcome)").size(), 1u) << out;

    // The user-error log has the two warnings, and nothing else about the rules file.
    const std::string log = testsupport::readFile(data / "usererrs.log");
    EXPECT_EQ(matching(log, ".*broken_duel\\.act.*"),
              (std::vector<std::string>{
                  "broken_duel.act line " + std::to_string(stormLine) +
                      ": the 'create_actor' action names the condition 'storm_coming', which is not defined before "
                      "it; the line is skipped",
                  "broken_duel.act line " + std::to_string(musicLine) +
                      ": 'play_music' actions cannot be built yet; the line is skipped"}))
        << log;

    // The skipped actions did nothing; the rules after them did their work.
    EXPECT_TRUE(matching(out, "at [0-9.]+ added [0-9]+ wolf race 1 .*").empty()) << out;
    EXPECT_EQ(matching(out, "at [0-9.]+ added [0-9]+ tower race [12] .*").size(), 2u) << out;
    EXPECT_EQ(matching(out, "at [0-9.]+ added [0-9]+ shrine race 1 .*").size(), 1u) << out;
    // The outcome is the rules' own: victory exactly when chaos's wizard died.
    const bool chaosDied = !matching(out, "at [0-9.]+ wizard wizard_chaos of race 2 died").empty();
    const bool lawDied = !matching(out, "at [0-9.]+ wizard wizard_law of race 1 died").empty();
    EXPECT_EQ(matching(out, "at [0-9.]+ outcome victory").size(), chaosDied ? 1u : 0u) << out;
    EXPECT_EQ(matching(out, "at [0-9.]+ outcome defeat").size(), !chaosDied && lawDied ? 1u : 0u) << out;
    EXPECT_EQ(code == 0, chaosDied || lawDied) << out;
    // Chaos takes the warden's profile at 30 s when the battle lasts that long (the rules are
    // checked every 2 s of simulation time).
    const std::vector<std::string> last = matching(out, "at ([0-9.]+) (outcome .*|no outcome)");
    if (!last.empty() && std::stod(last[0].substr(3)) >= 32.1)
    {
        const std::vector<std::string> warden = matching(out, "at ([0-9.]+) race 2 profile warden");
        ASSERT_EQ(warden.size(), 1u) << out;
        EXPECT_GE(std::stod(warden[0].substr(3)), 30.0) << out;
        EXPECT_LT(std::stod(warden[0].substr(3)), 32.1) << out;
    }
}
