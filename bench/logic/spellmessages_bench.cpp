// Encoding and decoding a full tornado catch (30 caught actors, each with its point: 377 bytes),
// against a memcpy of the same 377 bytes into a message buffer. The items per second count
// messages.
#include "game/logic/services/spellmessages.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
const MexPoint3d centre(10.0f, 20.0f, 3.0f);

std::vector<VLLogCaughtActor> caughtActors()
{
    std::vector<VLLogCaughtActor> caught(VLLogTornadoCatchRecord::maximumCaught);
    for (std::size_t i = 0; i < caught.size(); ++i)
        caught[i] = {static_cast<std::uint32_t>(100 + i), true, MexPoint3d(static_cast<float>(i), 5.0f, 1.0f)};
    return caught;
}

std::vector<std::uint8_t> fullCatch()
{
    const std::vector<VLLogCaughtActor> caught = caughtActors();
    VLLogMessageBuffer buffer;
    const VLLogMessageWriter out = vlLogWriteTornadoCatch(buffer, centre, 3, caught.data(), caught.size());
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

void encodeAndDecode(benchmark::State& state)
{
    const std::vector<VLLogCaughtActor> caught = caughtActors();
    VLLogMessageBuffer buffer;
    VLLogTornadoCatchRecord record;
    if (fullCatch().size() != vlLogLongestTornadoCatch)
        state.SkipWithError("not a full catch");
    for (auto _ : state)
    {
        const VLLogMessageWriter out = vlLogWriteTornadoCatch(buffer, centre, 3, caught.data(), caught.size());
        VLLogMessageReader in(out.data(), out.length());
        benchmark::DoNotOptimize(vlLogReadTornadoCatch(in, record));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(encodeAndDecode);

// The anchor: the same 377 bytes copied into a message buffer.
void copyBytes(benchmark::State& state)
{
    const std::vector<std::uint8_t> message = fullCatch();
    VLLogMessageBuffer buffer;
    for (auto _ : state)
    {
        std::memcpy(buffer.data(), message.data(), message.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(copyBytes);
} // namespace

BENCHMARK_MAIN();
