// The engine string and ctl_vector against their standard counterparts. containers_bench holds
// both on the program allocator (every executable's operator new and the string buffers end in
// it); containers_bench_std (VL2_BENCH_ANCHOR_ONLY) holds the standard side alone, on glibc's
// malloc, as a user of the standard library builds it.

#ifndef VL2_BENCH_ANCHOR_ONLY
#include "containers/string.hpp"
#include "containers/vector.hpp"
#endif

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr const char* piece = "piece of text ";

template <typename String>
void appendPieces(benchmark::State& state)
{
    const auto pieces = state.range(0);
    for (auto _ : state)
    {
        String text;
        for (int64_t i = 0; i < pieces; ++i)
            text += piece;
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * pieces);
}

template <typename String>
void appendCharacters(benchmark::State& state)
{
    const auto count = state.range(0);
    for (auto _ : state)
    {
        String text;
        for (int64_t i = 0; i < count; ++i)
            text += static_cast<char>('a' + i % 26);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Short strings built and copied, as names and keys are.
template <typename String>
void copyShort(benchmark::State& state)
{
    const String source("model_name_01");
    for (auto _ : state)
    {
        String copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Vector>
void pushBack(benchmark::State& state)
{
    const auto count = state.range(0);
    for (auto _ : state)
    {
        Vector vector;
        for (int64_t i = 0; i < count; ++i)
            vector.push_back(static_cast<int>(i));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

template <typename Vector, typename String>
void pushBackStrings(benchmark::State& state)
{
    const auto count = state.range(0);
    const String name("entity");
    for (auto _ : state)
    {
        Vector vector;
        for (int64_t i = 0; i < count; ++i)
            vector.push_back(name);
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

#ifndef VL2_BENCH_ANCHOR_ONLY
BENCHMARK(appendPieces<string>)->Arg(8)->Arg(1000);
BENCHMARK(appendCharacters<string>)->Arg(1000);
BENCHMARK(copyShort<string>);
BENCHMARK(pushBack<ctl_vector<int>>)->Arg(16)->Arg(10000);
BENCHMARK(pushBackStrings<ctl_vector<string>, string>)->Arg(100);
#endif
BENCHMARK(appendPieces<std::string>)->Arg(8)->Arg(1000);
BENCHMARK(appendCharacters<std::string>)->Arg(1000);
BENCHMARK(copyShort<std::string>);
BENCHMARK(pushBack<std::vector<int>>)->Arg(16)->Arg(10000);
BENCHMARK(pushBackStrings<std::vector<std::string>, std::string>)->Arg(100);

BENCHMARK_MAIN();
