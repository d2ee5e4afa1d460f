// One frame of a battle as the player sees it: the battle's update (cameras, the kernel's clock,
// the scenario, the kernel's cycle, the network bookkeeping, the camera's domain, the cursor, the
// deletions) and the game GUI's frame that draws it, on a hidden 640 x 480 window (headless GL on
// llvmpipe). Greenvale's skirmish with 200 goblins of law in a block of 20 by 10 on its south half
// besides the two wizards (made after the load, as the scenario makes its creatures). Argument 1
// draws the heads-up overlay (law's spell icons, the remove-top icon, the cursor); argument 0 is
// the same battle with the overlay's scene not drawn (its icons still updated), the figure beside
// which the overlay's share is read. The anchor is the 16.7 ms of a frame at 60 frames per second.

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingameoverlay.hpp"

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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{

constexpr double FRAME_MS = 1000.0 / 60.0;
const char* const scenario = "data/scenarios/greenvale/skirmish.scn";

// The goblins of law in their block, made as the scenario makes its creatures.
void addGoblins()
{
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 20; ++column)
        {
            VLLogMobileActor* pGoblin = nullptr;
            const MexPoint3d at(0.6f + 0.95f * float(column), 0.6f + 0.9f * float(row), 0.0f);
            if (!VLLogActorMaker::createMobileActor(&VLLogScenario::instance().raceProcess(1), "goblin",
                                                    MexTransform3d(at), 30, VLLogActor::CREATURE, &pGoblin))
                std::abort();
        }
}

void BM_BattleFrame(benchmark::State& state)
{
    VLLogCastOfCharacters cast;
    VLLogScoreSheet sheet;
    ctl_pvector<VLLogRaceData> races;
    races.push_back(new VLLogRaceData(VLLogRaceType::PC, 1, string("law")));
    races.push_back(new VLLogRaceData(VLLogRaceType::AI, 2, string("chaos")));
    VLLogScenario::instance().setRaceNames(races);
    {
        VLGuiIngame battle(benchscreens::greenvaleSkirmish(scenario, 2), cast, sheet, false);
        addGoblins();
        battle.activateScaffold();
        const bool withOverlay = state.range(0) != 0;
        if (!battle.overlay())
            std::abort();
        battle.overlay()->setVisible(withOverlay);
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1.0);
        clock.maxFrameTime(1.0 / 30.0);
        benchscreens::BattleResponder responder(battle);
        VLGuiManager& gui = VLGuiManager::instance();
        for (int i = 0; i < 10; ++i)
            gui.update();
        for (auto _ : state)
            gui.update();
        state.counters["actors"] = double(VLLogScenario::instance().allActors().size());
    }
    VLLogScenario::instance().setRaceNames({});
    VLLogScenario::instance().setCastOfCharacters(nullptr);
    state.counters["anchor_ms"] = FRAME_MS;
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchscreens::runBattleBenchmarks("battleframe_bench", argc, argv);
}
