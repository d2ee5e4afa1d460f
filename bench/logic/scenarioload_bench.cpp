// Loading greenvale's single-player scenario into the demo world (navigation set-up, the file,
// its races, actors, wizards and cameras; the battle's teardown is not timed), against tokenising
// the same file alone.
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/tests/demolevel.hpp"

#include "base/usererror.hpp"
#include "render/device.hpp"
#include "render/persistentclasses.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <sstream>

namespace
{
// Measures a full scenario load and, as its yardstick, a bare pass over the tokens of the same
// file. Both benchmarks take the file's path from one function and rely on another to build the
// demo world once per process. Each load is followed by a teardown, so the next iteration starts
// without the previous battle.
const SysPathName& scenarioPath()
{
    static const SysPathName path("data/scenarios/greenvale/sp_greenvale.scn");
    return path;
}

LevelInGame& level()
{
    // The lambda runs on the first call only. The level is released from its owner and never
    // deleted, while the stream, device, root and scene are static because they must outlive the
    // lambda.
    static LevelInGame* const pLevel = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        static std::ostringstream discard;
        BaseUserError::instance().setStream(&discard);
        w4dRegisterPersistentClasses();
        renRegisterPersistentClasses();
        for (const char* models : {"models/creatures.enf", "models/props.enf"})
            W4dEntityRepository::instance().load(SysPathName((fuzzsupport::demoDir() / models).string()), true);
        static RenDevice device(nullptr, true, 64, 48);
        static W4dRoot root(1);
        static W4dScene scene(&root);
        LevelInGame* pMade = scntest::loadDemoLevel(fuzzsupport::demoDir(), &scene).release();
        if (!pMade->hasTerrain())
            std::abort();
        return pMade;
    }();
    return *pLevel;
}

void BM_LoadDemoSinglePlayerScenario(benchmark::State& state)
{
    VLLogGameData data;
    data.setPlanetPath(scntest::demoPlanet());
    // Calling level() here builds the world before the loop, so the first iteration is not charged
    // for it.
    data.setLevel(&level());
    data.setScenarioPath(scenarioPath());
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (auto _ : state)
    {
        state.PauseTiming();
        VLLogCastOfCharacters cast;
        // The cast is new for each iteration and is handed over before load.
        scenario.setCastOfCharacters(&cast);
        state.ResumeTiming();
        if (!scenario.load(data))
            std::abort();
        state.PauseTiming();
        // Comes while this iteration's cast is still in scope.
        scenario.teardown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDemoSinglePlayerScenario)->Unit(benchmark::kMillisecond);

void BM_TokeniseDemoSinglePlayerScenario(benchmark::State& state)
{
    // Called for its set-up alone, which would not have run yet when a filter picks only this
    // benchmark.
    level();
    for (auto _ : state)
    {
        // Opened inside the loop, so each iteration reads from the start and the time includes
        // opening the file. The stream is declared before the tokeniser that reads from it, and so
        // is destroyed after it.
        std::unique_ptr<std::istream> pStream = sysOpenDataFile(scenarioPath());
        UtlLineTokeniser tokeniser(*pStream, scenarioPath(), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
        std::size_t tokens = 0;
        while (!tokeniser.finished())
        {
            // Counts the current line before moving on; the other order would skip the line the
            // tokeniser starts with.
            tokens += tokeniser.tokens().size();
            tokeniser.parseNextLine();
        }
        benchmark::DoNotOptimize(tokens);
    }
}
BENCHMARK(BM_TokeniseDemoSinglePlayerScenario)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
