// The default quick battle as a new player sees it: the set-up screen's record made by default (no
// stored settings), the player's character as the set-up makes it and the battle as the loading
// screen sets it up, one player against one computer, on a hidden 640 x 480 window (headless GL on
// llvmpipe), the camera on the player's wizard. One iteration is one GUI frame: the battle's update
// (the computer thinking, summoning and walking in real time) and the drawn frame. Argument: the
// map's index in the data base's skirmish list, the set-up's default map and greenvale (index 0,
// the default before it), so that both are timed in one run. Counters: frames a second at the
// median frame (fps) and at the 95th percentile (fps_p95), the live actors at the end, and the
// anchor, the 16.7 ms of a frame at 60 frames a second; and the process's processor time a frame
// (process_cpu_ms: the drawing threads with the game's), which waiting for a processor on a loaded
// machine leaves out.

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/core/database.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scenariodata.hpp"
#include "game/screens/frontend/qbspgameloadingscreen.hpp"
#include "game/screens/frontend/qbspoptions.hpp"
#include "game/screens/frontend/qbspoptionsmenucontext.hpp"
#include "game/screens/ingame/ingame.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scripting/victoryconditions.hpp"

#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <time.h>

namespace
{
constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr int WARM_UP_FRAMES = 30;

// The processor time of the whole process (the drawing threads with the game's), which waiting
// for a processor on a loaded machine does not count.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_QuickBattleFrame(benchmark::State& state)
{
    VLGuiQBSPOptions options;
    options.whichScenario_ = static_cast<std::int32_t>(state.range(0));
    VLLogCastOfCharacters cast;
    std::unique_ptr<VLLogCharacterData> pCharacter = VLGuiQBSPOptionsMenuContext::createCharacter(options);
    const VLLogCharacterLabel label = pCharacter->label();
    cast.add(pCharacter.release());
    cast.setPcCharacter(label);
    VLLogGameData data;
    VLGuiQBSPGameLoadingScreen::setUpGameData(options, data);
    VLLogScoreSheet sheet;
    std::vector<double> frames;
    {
        VLGuiIngame battle(data, cast, sheet, false);
        addDefaultVictoryRule();
        battle.activateScaffold();
        SimManager::instance().simTime().rate(1.0);
        benchscreens::BattleResponder responder(battle);
        VLGuiManager& gui = VLGuiManager::instance();
        for (int i = 0; i < WARM_UP_FRAMES; ++i)
            gui.update();
        const double cpuStart = processCpuMs();
        for (auto _ : state)
        {
            const double start = nowMs();
            gui.update();
            frames.push_back(nowMs() - start);
        }
        state.counters["process_cpu_ms"] = (processCpuMs() - cpuStart) / double(std::max<std::size_t>(frames.size(), 1));
        state.counters["actors"] = double(VLLogScenario::instance().allActors().size());

    }
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    std::sort(frames.begin(), frames.end());
    if (!frames.empty())
    {
        state.counters["fps"] = 1000.0 / frames[frames.size() / 2];
        state.counters["fps_p95"] = 1000.0 / frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    }
    state.counters["anchor_ms"] = FRAME_MS;
    const VLGuiDataBase& dataBase = VLGuiDataBase::instance();
    if (static_cast<std::size_t>(state.range(0)) < dataBase.skirmishScenarioCount())
        state.SetLabel(dataBase.skirmishScenario(static_cast<std::size_t>(state.range(0))).name().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const std::filesystem::path folder = benchscreens::enterGameRootCopy();
    if (folder.empty())
        return 1;
    benchmark::Initialize(&argc, argv);
    // The maps are known once the game root's data can be read: greenvale and the set-up's default.
    benchscreens::BattleApp app("quickbattleframe_bench", [] {
        std::vector<std::int32_t> indices{0};
        if (const std::int32_t chosen = VLPhysDataParser::instance().generalData().defaultMapIndex(); chosen != 0)
            indices.push_back(chosen);
        for (const std::int32_t index : indices)
            benchmark::RegisterBenchmark("BM_QuickBattleFrame", BM_QuickBattleFrame)
                ->Arg(index)
                ->Iterations(900)
                ->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
    });
    app.run();
    benchmark::Shutdown();
    benchscreens::removeGameRootCopy(folder);
    return 0;
}
