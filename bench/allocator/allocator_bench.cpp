// Mixed small-object allocation and release: the program allocator against glibc malloc and
// mimalloc, on 1 and 4 threads, and the bytes each one takes for a 24-byte object.
//
// Linking mimalloc replaces malloc in this process, so glibc's own allocator is called by its
// internal names.

#include "base/allocator.hpp"

#include <benchmark/benchmark.h>
#include <mimalloc.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" void* __libc_malloc(std::size_t bytes);
extern "C" void __libc_free(void* p);

namespace
{
struct Program
{
    static void* allocate(std::size_t bytes) { return baseAllocate(bytes); }
    static void release(void* p) { baseFree(p); }
};

struct Glibc
{
    static void* allocate(std::size_t bytes) { return __libc_malloc(bytes); }
    static void release(void* p) { __libc_free(p); }
};

struct Mimalloc
{
    static void* allocate(std::size_t bytes) { return mi_malloc(bytes); }
    static void release(void* p) { mi_free(p); }
};

constexpr std::size_t SLOTS = 1024;
constexpr std::size_t STEPS = 4096;

// Sizes of the engine's small objects: list nodes, counted holders, strings, vectors' first growth.
constexpr std::array<std::uint16_t, 16> SIZES{8, 16, 24, 24, 24, 32, 40, 48, 56, 64, 80, 96, 128, 24, 200, 512};

struct Script
{
    std::array<std::uint16_t, STEPS> slot;
    std::array<std::uint16_t, STEPS> bytes;
};

Script makeScript(std::uint32_t seed)
{
    Script script{};
    for (std::size_t i = 0; i < STEPS; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        script.slot[i] = static_cast<std::uint16_t>((seed >> 8) % SLOTS);
        seed = seed * 1103515245u + 12345u;
        script.bytes[i] = SIZES[(seed >> 16) % SIZES.size()];
    }
    return script;
}

// Each step releases what a slot holds and allocates a new object of a mixed small size there.
template <class Allocator>
void mixedSmallObjects(benchmark::State& state)
{
    const Script script = makeScript(12345u + static_cast<std::uint32_t>(state.thread_index()));
    std::array<void*, SLOTS> slots{};
    std::size_t step = 0;
    for (auto _ : state)
    {
        void*& p = slots[script.slot[step]];
        if (p)
            Allocator::release(p);
        p = Allocator::allocate(script.bytes[step]);
        *static_cast<char*>(p) = 1;
        benchmark::DoNotOptimize(p);
        step = (step + 1) % STEPS;
    }
    for (void* p : slots)
        if (p)
            Allocator::release(p);
    state.SetItemsProcessed(state.iterations());
}

// Bytes from one 24-byte object to the next when many are allocated in a row (the median distance
// between neighbouring addresses), and the overhead beyond the 24 bytes.
template <class Allocator>
void footprintOf24Bytes(benchmark::State& state)
{
    constexpr std::size_t COUNT = 100000;
    std::vector<std::uintptr_t> addresses(COUNT);
    std::vector<void*> blocks(COUNT);
    std::uintptr_t median = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < COUNT; ++i)
        {
            blocks[i] = Allocator::allocate(24);
            addresses[i] = reinterpret_cast<std::uintptr_t>(blocks[i]);
        }
        std::sort(addresses.begin(), addresses.end());
        std::vector<std::uintptr_t> gaps(COUNT - 1);
        for (std::size_t i = 1; i < COUNT; ++i)
            gaps[i - 1] = addresses[i] - addresses[i - 1];
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        median = gaps[gaps.size() / 2];
        for (void* p : blocks)
            Allocator::release(p);
    }
    state.counters["bytes_per_object"] = static_cast<double>(median);
    state.counters["overhead_bytes"] = static_cast<double>(median) - 24.0;
}
} // namespace

BENCHMARK_TEMPLATE(mixedSmallObjects, Program)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(mixedSmallObjects, Glibc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(mixedSmallObjects, Mimalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(footprintOf24Bytes, Program)->Iterations(1);
BENCHMARK_TEMPLATE(footprintOf24Bytes, Glibc)->Iterations(1);
BENCHMARK_TEMPLATE(footprintOf24Bytes, Mimalloc)->Iterations(1);

BENCHMARK_MAIN();
