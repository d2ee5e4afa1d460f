// Encoding and decoding the order messages: one of each order type (the order-ended message with
// and without its position), against a memcpy of the same bytes into a message buffer. The items
// per second count messages.
#include "game/logic/services/ordermessages.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Times turning nine constant messages into bytes and back, with a plain copy of the same bytes as
// the yardstick. All three benchmarks draw on one tuple, and a fold over it visits the messages in
// the same order each time. Encoding works on the tuple directly, while decoding and copying get
// their bytes from a helper that runs before the timed loop.
const VLLogCommandId commandId{301, 7};
const MexPoint3d point(10.0f, 20.0f, 3.0f);

// The position is filled in even when the flag is false, so the two variants differ in the flag
// alone. This runs while the tuple below is initialised, so commandId and point must stay defined
// above that tuple.
VLLogOrderEndedMessage ended(bool atPosition)
{
    VLLogOrderEndedMessage message;
    message.commandId = commandId;
    message.hasFinalPosition = atPosition;
    message.position = point;
    message.heading = 0.5f;
    return message;
}

// One of each.
const auto orders = std::make_tuple(
    VLLogPickUpMessage{301, point, commandId, 1}, VLLogAttackMessage{301, 302, commandId, 0},
    VLLogMoveToMessage{301, point, 0.5f, commandId, 1, true}, VLLogFollowMessage{301, 302, commandId, 0, true},
    ended(false), ended(true), VLLogMoveAndTurnMessage{301, point, point, 1, 2, 0, commandId, 0},
    VLLogCounterattackMessage{301, 302, 3, commandId, 2}, VLLogEatCorpseMessage{301, 303, commandId, 0});
// Nine, taken from the tuple so that an added message corrects the item counts by itself: 1,000
// iterations report 9,000 items.
constexpr std::size_t orderCount = std::tuple_size_v<decltype(orders)>;

std::vector<std::vector<std::uint8_t>> encodedOrders()
{
    std::vector<std::vector<std::uint8_t>> encoded;
    std::apply(
        [&](const auto&... message) {
            VLLogMessageBuffer buffer;
            (
                [&] {
                    const VLLogMessageWriter out = vlLogEncode(buffer, message);
                    // The buffer is shared by all the messages, so the bytes are copied out before
                    // the next encode reuses it.
                    encoded.emplace_back(out.data(), out.data() + out.length());
                }(),
                ...);
        },
        orders);
    return encoded;
}

void encode(benchmark::State& state)
{
    VLLogMessageBuffer buffer;
    for (auto _ : state)
        std::apply(
            [&](const auto&... message) {
                (benchmark::DoNotOptimize(vlLogEncode(buffer, message).length()), ...);
                benchmark::ClobberMemory();
            },
            orders);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orderCount));
}
BENCHMARK(encode);

void decode(benchmark::State& state)
{
    const std::vector<std::vector<std::uint8_t>> encoded = encodedOrders();
    // auto drops the const, which gives decoding a writable message of the right type for each
    // entry.
    auto decoded = orders;
    for (auto _ : state)
    {
        // The comma fold runs left to right, pairing encoded[0] with the first message and
        // encoded[8] with the last. Without this reset the second iteration would index past the
        // end.
        std::size_t i = 0;
        std::apply(
            [&](auto&... message) {
                (
                    [&] {
                        const std::vector<std::uint8_t>& bytes = encoded[i++];
                        benchmark::DoNotOptimize(vlLogDecode(bytes.data(), bytes.size(), message));
                    }(),
                    ...);
                benchmark::ClobberMemory();
            },
            decoded);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orderCount));
}
BENCHMARK(decode);

// The anchor: the same bytes copied into a message buffer.
void copyBytes(benchmark::State& state)
{
    const std::vector<std::vector<std::uint8_t>> encoded = encodedOrders();
    VLLogMessageBuffer buffer;
    for (auto _ : state)
    {
        for (const std::vector<std::uint8_t>& message : encoded)
        {
            std::memcpy(buffer.data(), message.data(), message.size());
            benchmark::DoNotOptimize(buffer.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * orderCount));
}
BENCHMARK(copyBytes);
} // namespace

BENCHMARK_MAIN();
