// The scanner map's share of a battle frame: greenvale's duel for eight as a skirmish (race 1 the
// player, the others the computer's; odd races law's wizard, even ones chaos's) with 25 goblins of
// each of the eight races spread over the level, on a hidden 640 x 480 window, the frame (the battle's update
// and the GUI's frame with its heads-up scene) timed with the scanner map and again with it
// switched off ("in game options"/"suppress scanner map"), the 3D scene not drawn in either and the
// game paused, so that the difference is the scanner's update and drawing. The anchor is the whole overlay's
// 2.5 ms of the 16.7 ms frame.

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/scannermap.hpp"

#include "game/screens/core/guimanager.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/updateresponder.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "system/registry.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

constexpr double FRAME_MS = 1000.0 / 60.0;
constexpr double OVERLAY_MS = 2.5;
const char* const scenario = "data/scenarios/greenvale/greenvale_duel8.scn";
constexpr int RACES = 8;

// 25 goblins of each race in a band of five rows across the level.
void addGoblins()
{
    for (std::int32_t race = 1; race <= RACES; ++race)
        for (int i = 0; i < 25; ++i)
        {
            VLLogMobileActor* pGoblin = nullptr;
            const MexPoint3d at(0.8f + 0.75f * float(i % 25), 0.8f + 2.3f * float(race - 1) + 0.3f * float(i % 3), 0.0f);
            if (!VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(race), "goblin",
                                                    MexTransform3d(at), 30, VLLogActor::CREATURE, &pGoblin))
                std::abort();
        }
}

void frames(benchmark::State& state, bool withScanner)
{
    SysRegistry::instance().setIntegerValue("in game options", "suppress scanner map", withScanner ? 0 : 1,
                                            SysRegistry::CURRENT_USER);
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    ctl_pvector<VLLogRaceData> races;
    for (int race = 1; race <= RACES; ++race)
        races.push_back(new VLLogRaceData(race == 1 ? VLLogRaceType::PC : VLLogRaceType::AI,
                                          static_cast<std::uint32_t>(race), string(("r" + std::to_string(race)).c_str())));
    VLLogScenario::instance().setRaceNames(races);
    {
        VLGuiIngame battle(benchscreens::greenvaleSkirmish(scenario, RACES), cast, sheet, false);
        addGoblins();
        battle.activateScaffold();
        battle.ingameScaffold().viewport().renderEnabled(false);
        if ((battle.overlay() && battle.overlay()->scannerMap()) != withScanner)
            std::abort();
        // Paused, so that nobody fights and every frame has the same actors: the scanner updates
        // and draws all the same.
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1.0);
        clock.maxFrameTime(1.0 / 30.0);
        clock.pause();
        benchscreens::BattleResponder responder(battle);
        VLGuiManager& gui = VLGuiManager::instance();
        for (int i = 0; i < 10; ++i)
            gui.update();
        for (auto _ : state)
            gui.update();
        if (VLGuiScannerMap* pMap = battle.overlay()->scannerMap())
        {
            std::size_t blips = 0;
            for (std::int32_t kind = VLGuiScannerMap::CREATURES; kind <= VLGuiScannerMap::PORTALS; ++kind)
                blips += pMap->blipCount(kind);
            state.counters["blips"] = double(blips);
        }
        state.counters["actors"] = double(VLLogScenario::instance().allActors().size());
    }
    SimManager::instance().simTime().resume();
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    state.counters["anchor_ms"] = OVERLAY_MS;
    state.counters["frame_ms"] = FRAME_MS;
}

void BM_FrameWithScanner(benchmark::State& state)
{
    frames(state, true);
}
// Real time: the frame is drawn by the GL rasteriser's threads, which the thread's processor time
// leaves out.
BENCHMARK(BM_FrameWithScanner)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->UseRealTime();

void BM_FrameWithoutScanner(benchmark::State& state)
{
    frames(state, false);
}
BENCHMARK(BM_FrameWithoutScanner)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchscreens::runBattleBenchmarks("scanner_bench", argc, argv);
}
