// Mixed small-object allocation and release, in two harnesses, on 1 and 4 threads, and the bytes
// a 24-byte object takes. Built three times: VL2_ALLOCATOR_SIDE 1 is the program allocator (its
// direct entries, and operator new, which ends in it), 2 glibc malloc (and the standard operator
// new over it), 3 mimalloc (mi_malloc, and operator new over the malloc it takes over). Each
// program's benchmarks carry the same names, so that a table pairs them.
//
// - mixedSmallObjects: a 4,096-step script over 1,024 slots through the direct entries. The
//   script and the live blocks stay in the cache, so the figure is the allocator's own path.
// - replayThroughNew: a 65,536-step script over 1,024 or 4,096 slots through operator new and
//   delete, as the engine's objects allocate; the script (256 KiB) and the live set leave the
//   first-level cache, so memory traffic weighs in on every side.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if VL2_ALLOCATOR_SIDE == 1
#include "base/allocator.hpp"
#elif VL2_ALLOCATOR_SIDE == 3
#include <mimalloc.h>
#endif

namespace
{
struct Direct
{
#if VL2_ALLOCATOR_SIDE == 1
    static void* allocate(std::size_t bytes) { return baseAllocate(bytes); }
    static void release(void* p) { baseFree(p); }
#elif VL2_ALLOCATOR_SIDE == 2
    static void* allocate(std::size_t bytes) { return std::malloc(bytes); }
    static void release(void* p) { std::free(p); }
#else
    static void* allocate(std::size_t bytes) { return mi_malloc(bytes); }
    static void release(void* p) { mi_free(p); }
#endif
};

struct ThroughNew
{
    static void* allocate(std::size_t bytes) { return ::operator new(bytes); }
    static void release(void* p) { ::operator delete(p); }
};

// Sizes of the engine's small objects: list nodes, counted holders, strings, vectors' first growth.
constexpr std::array<std::uint16_t, 16> SIZES{8, 16, 24, 24, 24, 32, 40, 48, 56, 64, 80, 96, 128, 24, 200, 512};

struct Script
{
    std::vector<std::uint16_t> slot;
    std::vector<std::uint16_t> bytes;
};

Script makeScript(std::uint32_t seed, std::size_t steps, std::size_t slots)
{
    Script script{std::vector<std::uint16_t>(steps), std::vector<std::uint16_t>(steps)};
    for (std::size_t i = 0; i < steps; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        script.slot[i] = static_cast<std::uint16_t>((seed >> 8) % slots);
        seed = seed * 1103515245u + 12345u;
        script.bytes[i] = SIZES[(seed >> 16) % SIZES.size()];
    }
    return script;
}

// Each step releases what a slot holds and allocates a new object of a mixed small size there.
template <class Allocator>
void runScript(benchmark::State& state, std::size_t steps, std::size_t slotCount)
{
    const Script script = makeScript(12345u + static_cast<std::uint32_t>(state.thread_index()), steps, slotCount);
    std::vector<void*> slots(slotCount);
    std::size_t step = 0;
    for (auto _ : state)
    {
        void*& p = slots[script.slot[step]];
        if (p)
            Allocator::release(p);
        p = Allocator::allocate(script.bytes[step]);
        *static_cast<char*>(p) = 1;
        benchmark::DoNotOptimize(p);
        if (++step == steps)
            step = 0;
    }
    for (void* p : slots)
        if (p)
            Allocator::release(p);
    state.SetItemsProcessed(state.iterations());
}

void mixedSmallObjects(benchmark::State& state)
{
    runScript<Direct>(state, 4096, 1024);
}

#if VL2_ALLOCATOR_SIDE == 1
// glibc called by its own names inside the program allocator's process, where nothing else uses
// its heap: the anchor the other way round.
extern "C" void* __libc_malloc(std::size_t bytes);
extern "C" void __libc_free(void* p);

struct GlibcHere
{
    static void* allocate(std::size_t bytes) { return __libc_malloc(bytes); }
    static void release(void* p) { __libc_free(p); }
};

void mixedSmallObjectsGlibcHere(benchmark::State& state)
{
    runScript<GlibcHere>(state, 4096, 1024);
}
BENCHMARK(mixedSmallObjectsGlibcHere)->Threads(1)->Threads(4)->UseRealTime();
#endif

void replayThroughNew(benchmark::State& state)
{
    runScript<ThroughNew>(state, 65536, static_cast<std::size_t>(state.range(0)));
}

// Bytes from one 24-byte object to the next when many are allocated in a row (the median distance
// between neighbouring addresses), and the overhead beyond the 24 bytes.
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
            blocks[i] = Direct::allocate(24);
            addresses[i] = reinterpret_cast<std::uintptr_t>(blocks[i]);
        }
        std::sort(addresses.begin(), addresses.end());
        std::vector<std::uintptr_t> gaps(COUNT - 1);
        for (std::size_t i = 1; i < COUNT; ++i)
            gaps[i - 1] = addresses[i] - addresses[i - 1];
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        median = gaps[gaps.size() / 2];
        for (void* p : blocks)
            Direct::release(p);
    }
    state.counters["bytes_per_object"] = static_cast<double>(median);
    state.counters["overhead_bytes"] = static_cast<double>(median) - 24.0;
}
} // namespace

BENCHMARK(mixedSmallObjects)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(replayThroughNew)->Arg(1024)->Arg(4096)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(footprintOf24Bytes)->Iterations(1);

BENCHMARK_MAIN();
