// Recordings of greenvale's battle and duel, made by an earlier build and kept with their end
// states, played back by this build: the logic and navigation take the same decisions in the
// same order as they did then, to the byte. tools/record-replays.sh makes them again when the
// battle's behaviour is meant to change.

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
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

fs::path recordings() { return testsupport::sourceDir() / "tools/battle/tests/recordings"; }

struct Replay
{
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
};

void PrintTo(const Replay& replay, std::ostream* pOut)
{
    *pOut << replay.name;
}

class Replays : public testing::TestWithParam<Replay>
{
};

TEST_P(Replays, PlayBackToTheRecordedEndStateByteForByte)
{
    const Replay& replay = GetParam();
    const fs::path folder = testsupport::workDir() / replay.name;
    fs::create_directories(folder);
    const std::string expected = readAll(recordings() / (std::string(replay.name) + ".state"));
    ASSERT_FALSE(expected.empty()) << "no recorded end state in " << recordings();
    std::vector<std::string> argv = {replay.program,
                                     "--demo",
                                     testsupport::demoDir().string(),
                                     "--work",
                                     folder.string(),
                                     "--play",
                                     (recordings() / (std::string(replay.name) + ".rec")).string(),
                                     "--state",
                                     (folder / "state.bin").string()};
    argv.insert(argv.end(), replay.arguments.begin(), replay.arguments.end());
    std::string out;
    const int code = testsupport::runProgram(argv, {}, &out);
    ASSERT_EQ(code, 0) << out;
    EXPECT_NE(out.find("recorder state 0 failed 0"), std::string::npos) << "every record used, none refused:\n"
                                                                          << out;
    // A difference here is a change of behaviour: when it is meant, record again.
    EXPECT_TRUE(readAll(folder / "state.bin") == expected) << "the end state differs from the recorded one";
}

INSTANTIATE_TEST_SUITE_P(
    Greenvale, Replays,
    testing::Values(Replay{"battle", VL2_BATTLE_PROGRAM, {"--scenario", "models/planets/greenvale/battle.scn"}},
                    Replay{"duel", VL2_DUEL_PROGRAM, {"--until", "600"}}),
    [](const testing::TestParamInfo<Replay>& info) { return std::string(info.param.name); });
} // namespace
