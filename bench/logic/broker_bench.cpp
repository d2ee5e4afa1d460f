// The logic message broker's frame: 10,000 logic messages of 20 bytes (order-ended messages with a
// final position) kept while buffering and dispatched when buffering stops, against the same
// messages received while the broker does not buffer. The times are per batch of 10,000; the
// items per second count messages.
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/messagecodec.hpp"

#include "maths/point3d.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
constexpr int MESSAGES = 10000;

using Broker = logictest::QuietBroker;

std::vector<std::uint8_t> orderEnded()
{
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogMessageType::ORDER_ENDED);
    out.u16(301);
    out.u16(7);
    out.u8(1);
    out.point(MexPoint3d(10.0f, 20.0f, 0.0f));
    return std::vector<std::uint8_t>(out.data(), out.data() + out.length());
}

Broker& broker()
{
    static Broker* const pBroker = [] {
        const std::filesystem::path config = std::filesystem::temp_directory_path() / "vl2-logic-bench";
        std::filesystem::create_directories(config);
        setenv("VELMORA2_CONFIG_DIR", config.c_str(), 1);
        return new Broker;
    }();
    return *pBroker;
}

void perMessage(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * MESSAGES);
}

void bufferedDispatch(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    for (auto _ : state)
    {
        state.PauseTiming();
        b.setBuffering(true);
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
        state.ResumeTiming();
        b.setBuffering(false);
    }
    if (b.droppedCount() != 0 || b.bufferedCount() != 0)
        state.SkipWithError("messages were lost");
    perMessage(state);
}
BENCHMARK(bufferedDispatch)->Unit(benchmark::kMicrosecond);

void keptAndDispatched(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    for (auto _ : state)
    {
        b.setBuffering(true);
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
        b.setBuffering(false);
    }
    perMessage(state);
}
BENCHMARK(keptAndDispatched)->Unit(benchmark::kMicrosecond);

void unbufferedReceipt(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    for (auto _ : state)
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
    perMessage(state);
}
BENCHMARK(unbufferedReceipt)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
