// The logic message broker's frame: 10,000 logic messages of 20 bytes (order-ended messages with a
// final position) kept while buffering and dispatched when buffering stops, against the same
// messages received while the broker does not buffer. The times are per batch of 10,000; the
// items per second count messages. Each benchmark checks that every message reached its receiver
// (the broker counts what it dispatched and what it dropped).
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/messagecodec.hpp"
#include "game/logic/orders/commandid.hpp"
#include "game/logic/services/ordermessages.hpp"
#include "game/logic/services/tests/quietbroker.hpp"

#include "maths/point3d.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
constexpr int MESSAGES = 10000;

using Broker = logictest::QuietBroker;

// The end of order 7 of actor 301, which is not in this world: its receiver reads it whole, then
// finds no actor.
std::vector<std::uint8_t> orderEnded()
{
    VLLogOrderEndedMessage ended;
    ended.commandId = VLLogCommandId(301, 7);
    ended.hasFinalPosition = true;
    ended.position = MexPoint3d(10.0f, 20.0f, 0.0f);
    ended.heading = 0.5f;
    VLLogMessageBuffer buffer;
    VLLogMessageWriter out(buffer, VLLogOrderEndedMessage::type);
    ended.write(out);
    if (!out.ok() || out.length() != 20)
        std::abort();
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

// What the broker had dispatched and dropped when the benchmark began.
struct Counts
{
    explicit Counts(const Broker& b) : received(b.receivedCount()), dropped(b.droppedCount()) {}
    std::uint32_t received;
    std::uint32_t dropped;
};

// Every message of every batch dispatched, none dropped, none left kept.
void perMessage(benchmark::State& state, const Broker& b, const Counts& before)
{
    const auto expected = static_cast<std::uint64_t>(state.iterations()) * MESSAGES;
    if (b.droppedCount() != before.dropped || b.bufferedCount() != 0 ||
        static_cast<std::uint32_t>(b.receivedCount() - before.received) != static_cast<std::uint32_t>(expected))
        state.SkipWithError("messages were lost");
    state.SetItemsProcessed(state.iterations() * MESSAGES);
}

void bufferedDispatch(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    const Counts before(b);
    for (auto _ : state)
    {
        state.PauseTiming();
        b.setBuffering(true);
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
        state.ResumeTiming();
        b.setBuffering(false);
    }
    perMessage(state, b, before);
}
BENCHMARK(bufferedDispatch)->Unit(benchmark::kMicrosecond);

void keptAndDispatched(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    const Counts before(b);
    for (auto _ : state)
    {
        b.setBuffering(true);
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
        b.setBuffering(false);
    }
    perMessage(state, b, before);
}
BENCHMARK(keptAndDispatched)->Unit(benchmark::kMicrosecond);

void unbufferedReceipt(benchmark::State& state)
{
    Broker& b = broker();
    const std::vector<std::uint8_t> message = orderEnded();
    const Counts before(b);
    for (auto _ : state)
        for (int i = 0; i < MESSAGES; ++i)
            b.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
    perMessage(state, b, before);
}
BENCHMARK(unbufferedReceipt)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
