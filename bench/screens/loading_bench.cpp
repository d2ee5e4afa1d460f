// Reports through the loading progress indicator, which compares the real time with its last redraw
// and redraws the loading screen at most once per minimum frame time, against reports to a progress
// reporter that does nothing: the cost of keeping a loading screen alive. Loaders report as often
// as the indicator's report increment asks, so the difference per report is what a load pays.
//
// Then the game's own start, from its start-up context through the global preload until the
// preload context hands over to the next screen (the films, which wait for a player), once per
// process, over a copy of the build's game root on a hidden window (headless GL): each of the 19
// preload steps' time, as the indicator's status lines mark them, as counters ("sNN_<status>_ms"),
// beside their sum and the whole run's.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingprogressindicator.hpp"
#include "game/screens/core/preloadcontext.hpp"
#include "game/screens/core/startupcontext.hpp"
#include "game/screens/frontend/progressdisplay.hpp"

#include "bench/screens/gameroot.hpp"

#include "app/win95app.hpp"
#include "base/progressreporter.hpp"
#include "gui/contextsequencer.hpp"
#include "system/pathname.hpp"

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
class CountingDisplay : public VLGuiProgressDisplay
{
public:
    explicit CountingDisplay(long& redraws) : redraws_(redraws) {}
    void setProgress(float) override { ++redraws_; }

private:
    long& redraws_;
};

class SilentReporter : public BaseProgressReporter
{
protected:
    float doReport(float) override { return 0.0005f; }
    void doRefresh() override {}
};

void BM_ReportToASilentReporter(benchmark::State& state)
{
    SilentReporter reporter;
    float done = 0.0f;
    for (auto _ : state)
    {
        done = done < 1.0f ? done + 1e-6f : 0.0f;
        benchmark::DoNotOptimize(reporter.report(done, 1.0f));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportToASilentReporter);

void BM_ReportThroughTheIndicator(benchmark::State& state)
{
    long redraws = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        // Without polling: there is no window here whose messages it could pass on.
        VLGuiLoadingProgressIndicator indicator(new CountingDisplay(redraws), true);
        float done = 0.0f;
        for (auto _ : state)
        {
            done = done < 1.0f ? done + 1e-6f : 0.0f;
            benchmark::DoNotOptimize(indicator.report(done, 1.0f));
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations());
    state.counters["redraws"] = double(redraws);
    state.counters["redraws_per_s"] = seconds > 0 ? double(redraws) / seconds : 0.0;
}
BENCHMARK(BM_ReportThroughTheIndicator);

// The game from its start-up context until the preload context has handed over, on a hidden window.
class PreloadApp : public AfxWin95App
{
public:
    GuiContextSequencer* pSequencer = nullptr;
    // The preload context finished and another context followed it.
    bool handedOver = false;

protected:
    void windowStyle(WindowStyle* pStyle) const override { *pStyle = OVERLAPPED_WINDOW; }
    void windowRect(int* pX, int* pY, int* pWidth, int* pHeight) override
    {
        *pX = *pY = defaultPosition;
        *pWidth = 640;
        *pHeight = 480;
    }
    bool hiddenWindow() const override { return true; }
    bool initialise() override
    {
        VLGuiManager::instance().setRenderEnabled(true);
        pSequencer = new VLGuiContextSequencer(new VLGuiStartupContext(), this);
        return true;
    }
    void terminate() override {}
    void paint() override {}
    void loopCycle() override
    {
        GuiContext* pContext = pSequencer->context();
        if (pContext && !dynamic_cast<VLGuiStartupContext*>(pContext) && !dynamic_cast<VLGuiPreloadContext*>(pContext))
            handedOver = true;
        if (!pContext || handedOver)
        {
            quit();
            return;
        }
        VLGuiManager::instance().update();
    }
};

// Before the preload's indicator: it is told every report, and times the indicator's status lines.
class StepTimer : public BaseProgressReporter
{
public:
    std::vector<std::pair<std::string, double>> steps;

    void finish() { close(now()); }

protected:
    float doReport(float) override
    {
        const auto* pIndicator = dynamic_cast<const VLGuiLoadingProgressIndicator*>(&currentProgressReporter());
        if (!pIndicator || pIndicator->status() == "-")
            return 0.0f;
        const std::string status(pIndicator->status());
        const double t = now();
        if (status != current_)
        {
            close(t);
            current_ = status;
            started_ = t;
        }
        last_ = t;
        return 0.0f;
    }
    void doRefresh() override {}

private:
    static double now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void close(double)
    {
        if (!current_.empty())
            steps.emplace_back(current_, last_ - started_);
        current_.clear();
    }
    std::string current_;
    double started_ = 0.0;
    double last_ = 0.0;
};

// A counter's name for the step: its place and its status in lower case, words joined by "_".
std::string counterName(std::size_t place, const std::string& status)
{
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "s%02zu_", place + 1);
    std::string name = prefix;
    bool gap = false;
    for (const char c : status)
    {
        if (std::isalnum(static_cast<unsigned char>(c)))
        {
            if (gap && name.back() != '_')
                name += '_';
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            gap = false;
        }
        else
            gap = true;
    }
    return name + "_ms";
}

constexpr std::size_t PRELOAD_STEPS = 19;

void BM_GlobalPreload(benchmark::State& state)
{
    const std::filesystem::path folder = benchscreens::enterGameRootCopy();
    if (folder.empty())
    {
        state.SkipWithError("no copy of the game root could be made");
        return;
    }
    StepTimer timer;
    bool handedOver = false;
    for (auto _ : state)
    {
        setCurrentProgressReporter(&timer);
        const auto start = std::chrono::steady_clock::now();
        PreloadApp app;
        app.run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        timer.finish();
        clearCurrentProgressReporter();
        handedOver = app.handedOver;
        delete app.pSequencer;
    }
    benchscreens::removeGameRootCopy(folder);
    double sum = 0.0;
    for (std::size_t i = 0; i < timer.steps.size(); ++i)
    {
        state.counters[counterName(i, timer.steps[i].first)] = timer.steps[i].second * 1000.0;
        sum += timer.steps[i].second;
    }
    state.counters["sum_of_the_steps_ms"] = sum * 1000.0;
    if (!handedOver)
        state.SkipWithError("the preload did not hand over to the next screen");
    else if (timer.steps.size() != PRELOAD_STEPS)
        state.SkipWithError(("the preload showed " + std::to_string(timer.steps.size()) + " steps, not 19").c_str());
}
// One start per process: the game's window and its singletons are made once.
BENCHMARK(BM_GlobalPreload)->Iterations(1)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    char folder[] = "/tmp/vl2bench.XXXXXX";
    if (!std::getenv("VELMORA2_CONFIG_DIR") && mkdtemp(folder))
        setenv("VELMORA2_CONFIG_DIR", folder, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
