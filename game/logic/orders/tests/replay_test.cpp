// A whole battle recorded and played back: in a child of this program two groups of 10 goblins
// of enemy races, ordered through the operations minister to attack (a goblin whose order has
// ended attacks the first enemy left), fight to the end under the kernel's own frame loop with the
// recorder on; a second child plays the recording back. Both report every goblin's hit points and
// position at the end, which must agree to the last bit.

#include "game/logic/orders/attackoperation.hpp"

#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/orders/tests/fightfixture.hpp"

#include "maths/transform3d.hpp"
#include "recorder/recorder.hpp"
#include "simulation/simtime.hpp"
#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class ReplayChild : public ordtest::FightWorldTest
{
protected:
    void SetUp() override
    {
        const char* role = std::getenv("VL2_REPLAY_ROLE");
        const char* file = std::getenv("VL2_REPLAY_FILE");
        if (!role || !file)
            GTEST_SKIP() << "runs as a child of the replay test";
        playing_ = std::string(role) == "play";
        // Before anything reads a clock or takes a seed.
        RecRecorder::instance().configure(playing_ ? file : "", playing_ ? "" : file);
        FightWorldTest::SetUp();
    }

    void TearDown() override
    {
        if (!std::getenv("VL2_REPLAY_ROLE"))
            return;
        FightWorldTest::TearDown();
        RecRecorder::instance().flush();
        RecRecorder::instance().configure("", "");
    }

    // The live goblins of the race, by world id.
    std::vector<VLLogActor*> liveOf(VLPhysRace race) const
    {
        std::vector<VLLogActor*> live;
        for (std::uint32_t id : ids_)
            if (alive(id) && VLLogScenarioImpl::instance().actor(id).race() == race)
                live.push_back(&VLLogScenarioImpl::instance().actor(id));
        return live;
    }

    bool playing_ = false;
};
} // namespace

TEST_F(ReplayChild, Run)
{
    VLLogScenario::instance().setMutualDisposition(1, 2, Disposition::ENEMY);
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_NE(mobile("goblin", 10.0f, 8.0f + 1.5f * static_cast<float>(i), RACE_1), nullptr);
        ASSERT_NE(mobile("goblin", 17.0f, 8.0f + 1.5f * static_cast<float>(i), RACE_2), nullptr);
    }
    SimManager& kernel = SimManager::instance();
    SimTime& clock = kernel.simTime();
    clock.rate(200.0);
    clock.maxFrameTime(0.05);
    clock.resume();
    NavManager& space = VLLogScenario::instance().navigation();
    int frames = 0;
    for (; frames < 200000 && clock.time() < 400.0; ++frames)
    {
        const std::vector<VLLogActor*> first = liveOf(RACE_1);
        const std::vector<VLLogActor*> second = liveOf(RACE_2);
        if (first.empty() || second.empty())
            break;
        for (const auto& [pGroup, pEnemies] : {std::pair{&first, &second}, std::pair{&second, &first}})
            for (VLLogActor* pGoblin : *pGroup)
                if (pGoblin->strategyQueue().isEmpty())
                    VLLogIOperationsMinister::tryIssue(pGoblin, new VLLogAttackOperation(pGoblin, pEnemies->front()),
                                                       0);
        kernel.advanceTime();
        kernel.executeDueEvents();
        space.update();
        kernel.cycle();
    }
    std::printf("R frames %d time %a\n", frames, clock.time());
    for (std::uint32_t id : ids_)
    {
        if (!alive(id))
        {
            std::printf("R goblin %u dead\n", id);
            continue;
        }
        const VLLogActor& goblin = VLLogScenarioImpl::instance().actor(id);
        const MexPoint3d position = goblin.globalTransform().position();
        std::printf("R goblin %u hp %d at %a %a %a\n", id, goblin.hitPoints(), position.x(), position.y(),
                    position.z());
    }
    std::printf("R playback failed %d\n", RecRecorder::instance().playbackFailed() ? 1 : 0);
    std::fflush(stdout);
}

TEST(Replay, ABattleOfTwentyGoblinsPlayedBackInANewProcessEndsAsRecorded)
{
    const std::string file = (testsupport::workDir() / "battle.rec").string();
    auto run = [&](const char* role) {
        std::string out;
        testsupport::runProgram({"/proc/self/exe", "--gtest_filter=ReplayChild.Run"},
                                {std::string("VL2_REPLAY_ROLE=") + role, "VL2_REPLAY_FILE=" + file}, &out);
        std::vector<std::string> lines;
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);)
            if (line.rfind("R ", 0) == 0)
                lines.push_back(line);
        return std::pair{lines, out};
    };
    const auto [recorded, recordOut] = run("record");
    ASSERT_EQ(recorded.size(), 22u) << recordOut;
    int dead = 0;
    int deadFirst = 0;
    for (std::size_t i = 1; i + 1 < recorded.size(); ++i)
        if (recorded[i].find(" dead") != std::string::npos)
        {
            ++dead;
            deadFirst += (i - 1) % 2 == 0;
        }
    EXPECT_TRUE(deadFirst == 10 || dead - deadFirst == 10) << "one group fell to the last goblin\n" << recordOut;
    const auto [played, playOut] = run("play");
    EXPECT_EQ(played, recorded) << playOut;
    EXPECT_EQ(played.back(), "R playback failed 0");
}
