// One frame of the realm map as the player sees it between battles: the map's update (the party's
// navigation, the locators' trigger zones and states, the camera's motion) and the game GUI's
// frame that draws its landscape, party, locators and dialog, on a hidden 640 x 480 window
// (headless GL on llvmpipe). The demo campaign's greenvale once its tour is over, the leader
// standing at the meadow's south gate (the tour played once per process). The anchor is the 16.7 ms of a frame at 60 frames per
// second; the median and the 95th percentile of the frame times are reported beside the mean.

#include "bench/screens/battleapp.hpp"
#include "bench/screens/gameroot.hpp"

#include "game/screens/campaign/realmmap.hpp"
#include "game/screens/campaign/realmmapcontext.hpp"
#include "game/screens/campaign/realmmapimpl.hpp"

#include "game/screens/core/campaign.hpp"
#include "game/screens/core/guimanager.hpp"

#include "system/pathname.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr double FRAME_MS = 1000.0 / 60.0;

// The realm map once its tour is over, made at the first call and kept for the process's other
// calls and repetitions: the tour takes thousands of frames.
VLGuiRealmMapImpl& interactiveRealmMap()
{
    static VLGuiRealmMapImpl* const pScreen = [] {
        VLGuiCampaign* pCampaign = VLGuiCampaign::fromFile(SysPathName("data/campaign.dat"));
        if (!pCampaign || !VLGuiRealmMapContext::canShow(*pCampaign))
            std::abort();
        // Never deleted: the screen lives until the process ends.
        auto* pContext = new VLGuiRealmMapContext(pCampaign);
        VLGuiRealmMapImpl& screen = pContext->screen()->impl();
        VLGuiManager& gui = VLGuiManager::instance();
        for (int i = 0; i < 20000 && screen.state != VLGuiRealmMapImpl::INTERACTIVE; ++i)
            gui.update();
        if (screen.state != VLGuiRealmMapImpl::INTERACTIVE)
            std::abort();
        for (int i = 0; i < 10; ++i)
            gui.update();
        return &screen;
    }();
    return *pScreen;
}

void BM_RealmMapFrame(benchmark::State& state)
{
    VLGuiRealmMapImpl& screen = interactiveRealmMap();
    VLGuiManager& gui = VLGuiManager::instance();

    std::vector<double> times;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        gui.update();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (screen.state != VLGuiRealmMapImpl::INTERACTIVE)
        std::abort();
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["anchor_ms"] = FRAME_MS;
    state.counters["median_to_anchor"] = median / FRAME_MS;
    state.counters["p95_to_anchor"] = p95 / FRAME_MS;
}
// Real time: the frame is drawn by the GL rasteriser's threads, which the thread's processor time leaves out.
BENCHMARK(BM_RealmMapFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchscreens::runBattleBenchmarks("realmmap_bench", argc, argv);
}
