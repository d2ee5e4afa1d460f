// The battle step of 200 fighting creatures: 100 demo goblins a side, ordered to attack the enemy
// across from them, on a flat planet of 8 x 8 greenvale grass tiles (80 x 80) with one walkers'
// beacon graph, written into the benchmark's folder with the scenario that places them. One iteration is one frame at
// 30 frames a second: the kernel's advance, the scenario's step (navigation, due events, scores) and the kernel's cycle
// (every due actor update: the cycle's least budget is raised so that none is deferred), the deletion of models whose
// time is up and the world's render. 1,800 frames, 60 s of battle.
//
// Every repetition is the same battle: each runs in a child process forked before anything loads, and plays back
// one recording of the battle's outside inputs (the generators' seeds, the clock's readings). The recording is
// made by an untimed child first, or taken from the file that VL2_BATTLESTEP_RECORDING names (made there when it
// does not exist yet), so that two builds can be timed on one battle. The child loads the battle at world time 0
// outside the timed loop and sends its frames' times back. Counters: the median and 95th percentile in ms, and
// their ratios to the anchors (a frame's 33 ms, the navigation step of 200 walkers alone 0.233 ms, 200 crossing a
// 160 x 160 patch 1.23 ms), the same two of the thread's processor time per frame (cpu_), the live actors at the
// end and whether the playback held to its end (played_back 1).
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/point3d.hpp"
#include "maths/recorderchannel.hpp"
#include "maths/transform3d.hpp"
#include "navigation/manager.hpp"
#include "recorder/recorder.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "terrain/fileset.hpp"
#include "terrain/levelingame.hpp"
#include "world/deletionqueue.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include "bench/logic/fieldworld.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{
constexpr int PER_SIDE = 100;
constexpr int FRAMES = 1800;

// The world clock back at 0 before the battle loads.
struct ClockAtZero
{
    ClockAtZero()
    {
        SimManager::instance().simTime().time(0.0);
    }
};

struct Field
{
    Field()
        : world("vl2-battlestep-bench",
                [](std::ostream& scn)
                {
                    // Two blocks of 10 x 10 goblins, 1.5 apart, facing each other 3 apart across the
                    // middle.
                    scn << "races\n{\nrace east pc\nrace west pc\n}\ndispositions\n{\nenemies east west\n}\n";
                    for (int side = 0; side < 2; ++side)
                    {
                        scn << "race\n{\nname " << (side == 0 ? "east" : "west") << "\n";
                        for (int i = 0; i < PER_SIDE; ++i)
                        {
                            const float x = 1.5f * static_cast<float>(i / 10);
                            scn << "actor goblin position " << (side == 0 ? 38.5f - x : 41.5f + x) << ' '
                                << 32.5f + 1.5f * static_cast<float>(i % 10) << "\n";
                        }
                        scn << "}\n";
                    }
                })
    {
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        for (int side = 0; side < 2; ++side)
            for (VLLogActor* pActor : scenario.raceActors(side + 1))
                sides[side].push_back(pActor);
        if (sides[0].size() != PER_SIDE || sides[1].size() != PER_SIDE)
            std::abort();
        SimTime& clock = SimManager::instance().simTime();
        clock.rate(1000.0);
        clock.maxFrameTime(1.0 / 30.0);
        clock.resume();
        for (int s = 0; s < 2; ++s)
            for (std::size_t i = 0; i < sides[s].size(); ++i)
                VLLogIOperationsMinister::tryIssue(sides[s][i], new VLLogAttackOperation(sides[s][i], sides[1 - s][i]),
                                                   0);
    }

    ~Field()
    {
        SimManager::instance().deleteAll();
        SimManager::instance().clearEvents();
        VLLogScenarioImpl::instance().teardown();
        VLPhysPersistence::instance().clear();
        VLPhysPersistence::instance().setLevel(nullptr);
    }

    ClockAtZero clockAtZero;
    benchplanet::FieldWorld world;
    std::vector<VLLogActor*> sides[2];
};

// The calling thread's processor time: on a shared machine it leaves out the time the thread
// waited for a processor, which the wall clock counts.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

// The value at the percent's place of the sorted values (50: the median).
double percentile(std::vector<double>& values, std::size_t percent)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * percent / 100)];
}

// What a child's battle gives back.
struct Fight
{
    std::vector<double> ms;
    std::vector<double> cpuMs;
    int live = 0;
    int busy = 0;
    double worldSeconds = 0.0;
    bool playedBack = false;
};

// The battle's frames in this process, the recorder set up first: playing back the recording when
// play, else recording into it.
Fight fight(const std::string& recording, bool play)
{
    if (play)
        RecRecorder::instance().configure(recording, "");
    else
        RecRecorder::instance().configure("", recording);
    Field field;
    SimManager& kernel = SimManager::instance();
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    Fight out;
    out.ms.reserve(FRAMES);
    out.cpuMs.reserve(FRAMES);
    for (int frame = 0; frame < FRAMES; ++frame)
    {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = threadCpuMs();
        kernel.advanceTime();
        scenario.update();
        kernel.cycle();
        // Models whose time is up (blood spurts, dying bodies) go, as the in-game frame does it.
        W4dDeletionQueue::instance().update();
        W4dManager::instance().render();
        out.cpuMs.push_back(threadCpuMs() - cpuBegin);
        out.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    for (VLLogActor* pActor : scenario.allActors())
    {
        out.live += !pActor->isDead();
        out.busy += !pActor->strategyQueue().isEmpty();
    }
    out.worldSeconds = kernel.simTime().time();
    // A last record of the frames' count: the playback held when it is there, where the recording put it.
    RecRecorder& recorder = RecRecorder::instance();
    const MexRecorderChannel& channel = MexRecorderChannel::instance();
    if (play)
        out.playedBack = recorder.state() == RecRecorder::PLAYING && channel.playbackSeed() == FRAMES &&
                         !recorder.playbackFailed();
    else
        channel.recordSeed(FRAMES);
    recorder.flush();
    return out;
}

// The fight in a child process forked from this one, its figures read back as text through a pipe;
// false when the child failed.
bool fightInChild(const std::string& recording, bool play, Fight& out)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        close(ends[0]);
        const Fight result = fight(recording, play);
        std::ostringstream text;
        text.precision(17);
        text << result.live << ' ' << result.busy << ' ' << result.worldSeconds << ' ' << result.playedBack << '\n';
        for (std::size_t i = 0; i < result.ms.size(); ++i)
            text << result.ms[i] << ' ' << result.cpuMs[i] << '\n';
        const std::string bytes = text.str();
        for (std::size_t written = 0; written < bytes.size();)
        {
            const ssize_t n = write(ends[1], bytes.data() + written, bytes.size() - written);
            if (n <= 0)
                _exit(1);
            written += static_cast<std::size_t>(n);
        }
        close(ends[1]);
        _exit(0);
    }
    close(ends[1]);
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    std::istringstream text(bytes);
    text.imbue(std::locale::classic());
    out = Fight{};
    text >> out.live >> out.busy >> out.worldSeconds >> out.playedBack;
    for (double ms = 0.0, cpu = 0.0; text >> ms >> cpu;)
    {
        out.ms.push_back(ms);
        out.cpuMs.push_back(cpu);
    }
    return out.ms.size() == FRAMES;
}

// The recording every repetition plays back: VL2_BATTLESTEP_RECORDING's file, made there by an
// untimed child when it is not there yet; else one that an untimed child makes in the temporary
// folder for this run, removed at its end.
struct Recording
{
    Recording()
    {
        namespace fs = std::filesystem;
        const char* pChosen = std::getenv("VL2_BATTLESTEP_RECORDING");
        if (pChosen && *pChosen)
            path = fs::absolute(pChosen).string();
        else
        {
            path = (fs::temp_directory_path() / ("vl2-battlestep-" + std::to_string(getpid()) + ".rec")).string();
            fs::remove(path);
            owned = true;
        }
        Fight unused;
        if (!fs::exists(path) && !fightInChild(path, false, unused))
            std::abort();
    }
    ~Recording()
    {
        if (owned)
            std::filesystem::remove(path);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::string path;
    bool owned = false;
};

const std::string& recording()
{
    static const Recording made;
    return made.path;
}

void battleStep(benchmark::State& state)
{
    Fight result;
    if (!fightInChild(recording(), true, result))
    {
        state.SkipWithError("the battle's child process failed");
        return;
    }
    std::size_t frame = 0;
    for (auto _ : state)
        state.SetIterationTime(result.ms[frame++] / 1000.0);
    std::vector<double> ms = result.ms;
    std::vector<double> cpuMs = result.cpuMs;
    const double median = percentile(ms, 50);
    const double p95 = percentile(ms, 95);
    state.counters["cpu_median_ms"] = percentile(cpuMs, 50);
    state.counters["cpu_p95_ms"] = percentile(cpuMs, 95);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["median_per_frame_budget"] = median / 33.0;
    state.counters["median_per_nav_walkers"] = median / 0.233;
    state.counters["median_per_nav_crossing"] = median / 1.23;
    state.counters["p95_per_nav_crossing"] = p95 / 1.23;
    state.counters["live_at_end"] = result.live;
    state.counters["world_seconds"] = result.worldSeconds;
    state.counters["with_orders"] = result.busy;
    state.counters["played_back"] = result.playedBack;
}
} // namespace

BENCHMARK(battleStep)->Iterations(FRAMES)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
