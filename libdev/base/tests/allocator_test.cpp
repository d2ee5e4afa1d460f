// The program allocator: size classes, free lists, chunk walk, reallocation, arenas, threads, fork.
// The chunked scheme is reached through BaseGlobalScheme, so these tests exercise it in every build,
// also where the entries are routed to the system heap.

#include "base/allocator.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
bool aligned16(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 16 == 0; }

char* bytesOf(void* p) { return static_cast<char*>(p); }

// Keeps the compiler from eliding an allocation whose block the test only inspects.
template <class T>
T* escape(T* p)
{
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

struct Entries
{
    const char* name;
    void* (*allocate)(std::size_t);
    void (*release)(void*);
    void* (*reallocate)(void*, std::size_t);
};

const Entries schemeEntries{"global scheme", BaseGlobalScheme::allocate, BaseGlobalScheme::free,
                            BaseGlobalScheme::reallocate};
const Entries programEntries{"program entries", baseAllocate, baseFree, baseReallocate};

constexpr std::size_t WALK_ARENA_HEADER_BYTES = 48;
} // namespace

TEST(Allocator, SizeClassOfRequests)
{
    struct Case
    {
        std::size_t bytes;
        std::size_t headerWords;
    };
    // Up to 64 words a class is a multiple of 4 words (16 bytes, the alignment); then the step
    // doubles with the bound. 4,096 words is the largest class; one word more is a large block.
    const Case cases[] = {
        {0, 4},       {1, 4},       {16, 4},      {17, 8},      {21, 8},     {24, 8},     {256, 64},
        {257, 72},    {260, 72},    {512, 128},   {513, 144},   {1025, 288}, {8193, 2304},
        {16383, 4096}, {16384, 4096}, {16385, 4097}, {16388, 4097}, {16389, 4098}, {100000, 25000},
    };
    for (const Entries& entries : {schemeEntries, programEntries})
        for (const Case& c : cases)
        {
            void* p = entries.allocate(c.bytes);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(aligned16(p)) << entries.name << ", " << c.bytes << " bytes at " << p;
            EXPECT_EQ(baseBlockWords(p), c.headerWords) << entries.name << ", " << c.bytes << " bytes";
            std::memset(p, 0x5a, c.bytes);
            entries.release(p);
        }
}

TEST(Allocator, EveryOperatorFormEndsInTheAllocator)
{
    void* p = escape(::operator new(21));
    EXPECT_EQ(baseBlockWords(p), 8u);
    ::operator delete(p);
    p = ::operator new[](16385);
    EXPECT_EQ(baseBlockWords(p), 4097u);
    ::operator delete[](p, 16385);
    p = ::operator new(40, std::nothrow);
    EXPECT_EQ(baseBlockWords(p), 12u);
    ::operator delete(p, std::nothrow);
    p = ::operator new[](100, std::nothrow);
    EXPECT_EQ(baseBlockWords(p), 28u);
    ::operator delete[](p, std::nothrow);
    p = ::operator new(24);
    ::operator delete(p, 24);

    auto* pChars = escape(new char[21]);
    EXPECT_EQ(baseBlockWords(pChars), 8u);
    delete[] pChars;

    // Alignment up to 16 is the plain path; more is served inside a larger block.
    for (std::size_t align : {8u, 16u, 32u, 64u, 4096u})
    {
        const auto alignment = static_cast<std::align_val_t>(align);
        void* pA = ::operator new(100, alignment);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pA) % align, 0u) << align;
        std::memset(pA, 1, 100);
        ::operator delete(pA, alignment);
        pA = ::operator new[](5000, alignment, std::nothrow);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pA) % align, 0u) << align;
        std::memset(pA, 2, 5000);
        ::operator delete[](pA, 5000, alignment);
    }
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    auto* pWide = escape(new Wide[3]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pWide) % 64, 0u);
    delete[] pWide;

    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    ::operator delete(nullptr, std::align_val_t{64});
}

TEST(Allocator, FreedBlockIsHandedOutAgainForTheSameClass)
{
    void* p = BaseGlobalScheme::allocate(100); // 25 words, class 28
    BaseGlobalScheme::free(p);
    void* q = BaseGlobalScheme::allocate(97); // also class 28
    EXPECT_EQ(q, p);
    void* r = BaseGlobalScheme::allocate(100);
    EXPECT_NE(r, q);
    BaseGlobalScheme::free(r);
    BaseGlobalScheme::free(q);
    // Newest first.
    EXPECT_EQ(BaseGlobalScheme::allocate(112), q);
    EXPECT_EQ(BaseGlobalScheme::allocate(112), r);
    BaseGlobalScheme::free(q);
    BaseGlobalScheme::free(r);
}

TEST(Allocator, ReallocateKeepsABlockLargeEnoughAndMovesOtherwise)
{
    for (const Entries& entries : {schemeEntries, programEntries})
    {
        SCOPED_TRACE(entries.name);
        char* p = bytesOf(entries.allocate(21));
        ASSERT_EQ(baseBlockWords(p), 8u);
        for (int i = 0; i < 32; ++i)
            p[i] = static_cast<char>(i + 1);
        EXPECT_EQ(entries.reallocate(p, 30), p);
        EXPECT_EQ(entries.reallocate(p, 32), p);
        EXPECT_EQ(entries.reallocate(p, 1), p) << "never shrinks";
        EXPECT_EQ(entries.reallocate(p, 0), p);

        char* q = bytesOf(entries.reallocate(p, 33));
        ASSERT_NE(q, p);
        EXPECT_EQ(baseBlockWords(q), 12u);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(q[i], static_cast<char>(i + 1)) << "byte " << i;

        // A large block moves too, with all its words.
        char* pLarge = bytesOf(entries.reallocate(q, 20000));
        EXPECT_EQ(baseBlockWords(pLarge), 5000u);
        EXPECT_EQ(pLarge[31], 32);
        EXPECT_EQ(entries.reallocate(pLarge, 19999), pLarge);
        entries.release(pLarge);

        void* pNew = entries.reallocate(nullptr, 10);
        EXPECT_EQ(baseBlockWords(pNew), 4u);
        entries.release(pNew);
    }

    // The old block went back to its free list.
    void* p = BaseGlobalScheme::allocate(21);
    void* q = BaseGlobalScheme::reallocate(p, 33);
    EXPECT_EQ(BaseGlobalScheme::allocate(32), p);
    BaseGlobalScheme::free(p);
    BaseGlobalScheme::free(q);
}

TEST(Allocator, MarkedBlockSizeLosesItsRounding)
{
    // 1,000 bytes are 250 words, class 256: a block takes 260 words of a chunk.
    void* pBefore = BaseGlobalScheme::allocate(1000);
    EXPECT_EQ(baseBlockWords(pBefore), 256u);

    baseMarkBlockSize(1000);
    // 252 words (250 rounded to 16 bytes) plus the header: 256 words, 1,024 bytes apart.
    char* blocks[3];
    for (char*& pBlock : blocks)
    {
        pBlock = bytesOf(BaseGlobalScheme::allocate(1000));
        EXPECT_EQ(baseBlockWords(pBlock), 252u);
    }
    EXPECT_TRUE(blocks[1] - blocks[0] == 1024 || blocks[2] - blocks[1] == 1024)
        << static_cast<void*>(blocks[0]) << " " << static_cast<void*>(blocks[1]) << " "
        << static_cast<void*>(blocks[2]);
    void* pEntry = baseAllocate(1000);
    EXPECT_EQ(baseBlockWords(pEntry), 252u);
    baseFree(pEntry);
    // A block handed out before keeps the class in its header.
    EXPECT_EQ(baseBlockWords(pBefore), 256u);
    BaseGlobalScheme::free(pBefore);
    for (char* pBlock : blocks)
        BaseGlobalScheme::free(pBlock);

    // Below 64 words classes are already whole 16 bytes: 212 bytes (53 words) stay class 56.
    baseMarkBlockSize(212);
    void* p = BaseGlobalScheme::allocate(212);
    EXPECT_EQ(baseBlockWords(p), 56u);
    BaseGlobalScheme::free(p);
    // A mark of an empty request still leaves room for the free-list link.
    baseMarkBlockSize(0);
    p = BaseGlobalScheme::allocate(0);
    EXPECT_EQ(baseBlockWords(p), 4u);
    BaseGlobalScheme::free(p);
    // Large sizes are ignored.
    baseMarkBlockSize(20002);
    p = BaseGlobalScheme::allocate(20002);
    EXPECT_EQ(baseBlockWords(p), 5001u);
    BaseGlobalScheme::free(p);
}

TEST(Allocator, ArenaClassesCountsAndReuse)
{
    BaseAllocationArena arena(4096, 4096);
    void* p21 = arena.allocate(21);   // 6 words, rounded to 8
    void* p212 = arena.allocate(212); // 53 words, rounded to 56: no size classes
    void* pLarge = arena.allocate(20000);
    EXPECT_EQ(baseBlockWords(p21), 8u);
    EXPECT_EQ(baseBlockWords(p212), 56u);
    EXPECT_EQ(baseBlockWords(pLarge), 5000u);
    EXPECT_TRUE(aligned16(p21) && aligned16(p212) && aligned16(pLarge));
    EXPECT_EQ(bytesOf(p212) - bytesOf(p21), 48) << "8 words and the header";
    EXPECT_EQ(arena.wordsInUse(), 8u + 56u + 5000u);
    EXPECT_EQ(arena.blocksInUse(), 3u);

    arena.free(p212);
    EXPECT_EQ(arena.allocate(209), p212) << "same rounded word count, same block";
    arena.free(pLarge);
    arena.free(p21);
    EXPECT_EQ(arena.wordsInUse(), 56u);
    EXPECT_EQ(arena.blocksInUse(), 1u);
    // Blocks and large blocks still held go with the arena (the leak checker sees it).
    std::memset(arena.allocate(30000), 3, 30000);
    std::memset(arena.allocate(3000), 4, 3000);
}

TEST(Allocator, ArenaWalkFindsAnOlderChunkWithRoom)
{
    // First chunk: 64 words after its header; later chunks: 40 words.
    BaseAllocationArena arena(WALK_ARENA_HEADER_BYTES + 64 * 4, WALK_ARENA_HEADER_BYTES + 40 * 4);
    char* pFirst = bytesOf(arena.allocate(48 * 4)); // 52 words: 12 left in the first chunk
    char* pSecond = bytesOf(arena.allocate(100));   // 28 + 4 words do not fit: a second chunk, 8 left
    EXPECT_NE(pSecond, pFirst + 52 * 4);
    // 8 + 4 words do not fit in the second chunk; the walk finds the 12 left in the first.
    char* pWalked = bytesOf(arena.allocate(32));
    EXPECT_EQ(pWalked, pFirst + 52 * 4);
    // The first chunk is the head of the list with room now, with nothing left.
    char* pThird = bytesOf(arena.allocate(16));
    EXPECT_EQ(pThird, pSecond + 32 * 4) << "8 words left in the second chunk hold a class-4 block";
    char* pFourth = bytesOf(arena.allocate(16));
    EXPECT_NE(pFourth, pThird + 8 * 4) << "a third chunk";
    // A request larger than the later chunk size still gets a chunk that holds it.
    char* pBig = bytesOf(arena.allocate(4000));
    std::memset(pBig, 7, 4000);
    EXPECT_EQ(baseBlockWords(pBig), 1000u);

    std::ostringstream print;
    print << arena;
    const std::string text = print.str();
    EXPECT_EQ(text.rfind("BaseAllocationArena 0x", 0), 0u) << text;
    EXPECT_NE(text.find(" start\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  chunks 4\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" end\n"), std::string::npos) << text;
}

TEST(Allocator, InstalledArenaServesOnlyItsThread)
{
    BaseAllocationArena arena(65536, 65536);
    EXPECT_FALSE(baseHasAllocationArena());
    baseSetAllocationArena(&arena);
    EXPECT_TRUE(baseHasAllocationArena());

    void* pMine = baseAllocate(40);
    auto* pObject = new std::array<int, 10>{};
    EXPECT_EQ(arena.blocksInUse(), 2u);

    // Another thread keeps the global scheme. The thread's own state, allocated here from the
    // arena and freed by the thread when it ends, goes back to the arena.
    std::size_t arenaBlocksBefore = 0;
    std::size_t arenaBlocksAfter = 0;
    void* pArenaBlock = baseAllocate(50);
    void* pGlobalBlock = nullptr;
    std::thread other([&] {
        arenaBlocksBefore = arena.blocksInUse();
        void* p = baseAllocate(40);
        auto* pVector = new std::vector<int>(100, 1);
        pGlobalBlock = baseAllocate(60);
        arenaBlocksAfter = arena.blocksInUse();
        delete pVector;
        baseFree(p);
        baseFree(pArenaBlock);
    });
    other.join();
    EXPECT_EQ(arenaBlocksAfter, arenaBlocksBefore);
    EXPECT_EQ(arena.blocksInUse(), 2u);
    EXPECT_EQ(baseAllocate(50), pArenaBlock) << "freed by the other thread into the arena";
    baseFree(pArenaBlock);

    // A global block freed on this thread while the arena is installed goes back to the global scheme.
    baseFree(pGlobalBlock);
    EXPECT_EQ(arena.blocksInUse(), 2u);
    void* pFromArena = baseAllocate(60);
    EXPECT_NE(pFromArena, pGlobalBlock);
    baseFree(pFromArena);

    // Taken away around allocations of its own (as the profiler does), then put back.
    BaseAllocationArena* pTaken = baseTakeAllocationArena();
    EXPECT_EQ(pTaken, &arena);
    EXPECT_FALSE(baseHasAllocationArena());
    EXPECT_EQ(baseTakeAllocationArena(), nullptr);
    void* pGlobal = baseAllocate(40);
    EXPECT_EQ(arena.blocksInUse(), 2u);
    baseFree(pGlobal);
    baseSetAllocationArena(pTaken);

    delete pObject;
    baseFree(pMine);
    EXPECT_EQ(arena.blocksInUse(), 0u);
    EXPECT_EQ(baseTakeAllocationArena(), &arena);
}

TEST(Allocator, EightThreadsAllocateAndFreeMixedSizes)
{
    enum class Kind : unsigned char
    {
        Scheme,
        Entry,
        Operator,
        Arena
    };
    struct Slot
    {
        unsigned char* p = nullptr;
        std::size_t bytes = 0;
        Kind kind = Kind::Scheme;
        unsigned char fill = 0;
    };
    constexpr int THREADS = 8;
    constexpr int SLOTS = 512;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::atomic<int> faults{0};
    std::atomic<long> operations{0};

    auto work = [&](int index) {
        std::uint32_t seed = 2463534242u + static_cast<std::uint32_t>(index) * 7919u;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        std::vector<Slot> slots(SLOTS);
        BaseAllocationArena* pArena = nullptr;
        long done = 0;
        auto release = [&](Slot& slot) {
            for (std::size_t i = 0; i < slot.bytes; ++i)
                if (slot.p[i] != slot.fill)
                {
                    ++faults;
                    break;
                }
            switch (slot.kind)
            {
            case Kind::Scheme: BaseGlobalScheme::free(slot.p); break;
            case Kind::Entry: baseFree(slot.p); break;
            case Kind::Operator: ::operator delete(slot.p, slot.bytes); break;
            case Kind::Arena: pArena->free(slot.p); break;
            }
            slot.p = nullptr;
        };
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Thread 0 now and then works with an installed arena of its own. A block goes back
            // while the allocator that gave it is in force on this thread.
            if (index == 0 && done % 4096 == 0)
            {
                for (Slot& slot : slots)
                    if (slot.p && slot.kind != Kind::Scheme)
                        release(slot);
                if (pArena)
                {
                    baseTakeAllocationArena();
                    delete pArena;
                    pArena = nullptr;
                }
                else
                {
                    pArena = new BaseAllocationArena(100000, 100000);
                    baseSetAllocationArena(pArena);
                }
            }
            for (int i = 0; i < 64; ++i, ++done)
            {
                Slot& slot = slots[next() % SLOTS];
                if (slot.p)
                {
                    release(slot);
                    continue;
                }
                const std::uint32_t r = next();
                slot.bytes = (r % 100 == 0) ? 16385 + r % 20000 : (r % 10 == 0) ? r % 2048 : r % 128;
                slot.fill = static_cast<unsigned char>(r >> 24);
                switch ((r >> 8) % 3)
                {
                case 0:
                    slot.kind = Kind::Scheme;
                    slot.p = static_cast<unsigned char*>(BaseGlobalScheme::allocate(slot.bytes));
                    break;
                case 1:
                    slot.kind = pArena ? Kind::Arena : Kind::Entry;
                    slot.p = static_cast<unsigned char*>(baseAllocate(slot.bytes));
                    if ((r >> 12) % 4 == 0)
                    {
                        slot.bytes += r % 64;
                        slot.p = static_cast<unsigned char*>(baseReallocate(slot.p, slot.bytes));
                    }
                    break;
                default:
                    slot.kind = pArena ? Kind::Arena : Kind::Operator;
                    slot.p = static_cast<unsigned char*>(::operator new(slot.bytes));
                    break;
                }
                if (!aligned16(slot.p) || baseBlockWords(slot.p) * 4 < slot.bytes)
                    ++faults;
                std::memset(slot.p, slot.fill, slot.bytes);
            }
        }
        for (Slot& slot : slots)
            if (slot.p)
                release(slot);
        if (pArena)
        {
            baseTakeAllocationArena();
            delete pArena;
        }
        operations += done;
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back(work, i);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(operations.load(), 8000);
    EXPECT_FALSE(baseHasAllocationArena());
}

// One thread allocates without pause, long enough for the lock to favour it; the others come
// now and then and take the lock back from it. No block is handed out twice or loses its bytes.
TEST(Allocator, LockPassesBetweenABusyThreadAndOccasionalOnes)
{
    struct Slot
    {
        unsigned char* p = nullptr;
        std::size_t bytes = 0;
        unsigned char fill = 0;
        int kind = 0;
    };
    std::atomic<int> faults{0};
    std::atomic<bool> stop{false};
    const auto release = [](Slot& slot) {
        if (slot.kind == 0)
            baseFree(slot.p);
        else if (slot.kind == 1)
            ::operator delete(slot.p);
        else
            BaseGlobalScheme::free(slot.p);
        slot.p = nullptr;
    };
    const auto churn = [&faults, &release](std::vector<Slot>& slots, std::uint32_t& seed, int steps) {
        for (int i = 0; i < steps; ++i)
        {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            Slot& slot = slots[seed % slots.size()];
            if (slot.p)
            {
                for (std::size_t b = 0; b < slot.bytes; ++b)
                    if (slot.p[b] != slot.fill)
                    {
                        ++faults;
                        break;
                    }
                release(slot);
                continue;
            }
            slot.bytes = 1 + (seed >> 8) % 300;
            slot.fill = static_cast<unsigned char>(seed >> 24);
            slot.kind = static_cast<int>((seed >> 4) % 3);
            slot.p = static_cast<unsigned char*>(slot.kind == 0   ? baseAllocate(slot.bytes)
                                                 : slot.kind == 1 ? ::operator new(slot.bytes)
                                                                  : BaseGlobalScheme::allocate(slot.bytes));
            std::memset(slot.p, slot.fill, slot.bytes);
        }
    };
    const auto releaseAll = [&release](std::vector<Slot>& slots) {
        for (Slot& slot : slots)
            if (slot.p)
                release(slot);
    };

    std::vector<Slot> mine(512);
    std::uint32_t mySeed = 88172645u;
    churn(mine, mySeed, 300000); // alone: the lock comes to favour this thread

    std::vector<std::thread> others;
    for (int t = 0; t < 3; ++t)
        others.emplace_back([&, t] {
            std::vector<Slot> slots(128);
            std::uint32_t seed = 2463534242u + static_cast<std::uint32_t>(t) * 7919u;
            while (!stop)
            {
                churn(slots, seed, 50 + static_cast<int>(seed % 200));
                std::this_thread::sleep_for(std::chrono::milliseconds(10 + 5 * t));
            }
            releaseAll(slots);
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < deadline)
        churn(mine, mySeed, 20000);
    stop = true;
    for (std::thread& thread : others)
        thread.join();
    releaseAll(mine);
    EXPECT_EQ(faults.load(), 0);
}

TEST(Allocator, ChildOfForkAllocatesWhileOtherThreadsHeldTheLock)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&stop] {
            while (!stop)
            {
                void* p = baseAllocate(64);
                baseFree(p);
                p = BaseGlobalScheme::allocate(64);
                BaseGlobalScheme::free(p);
            }
        });
    int failures = 0;
    for (int round = 0; round < 20; ++round)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            alarm(10);
            void* p = baseAllocate(100);
            void* q = BaseGlobalScheme::allocate(100);
            std::memset(p, 1, 100);
            std::memset(q, 1, 100);
            baseFree(p);
            BaseGlobalScheme::free(q);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

TEST(AllocatorDeathTest, RefusedRequestReportsOutOfMemory)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(baseAllocate(SIZE_MAX / 2), "Out of memory");
    EXPECT_DEATH(BaseGlobalScheme::allocate(SIZE_MAX - 2), "Out of memory");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A size the system cannot give (a sanitizer's own heap stops the program first).
    EXPECT_DEATH(BaseGlobalScheme::allocate(std::size_t{1} << 50), "Out of memory");
#endif
}

TEST(AllocatorDeathTest, ReleasedAllocatorSetsItselfUpAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BaseGlobalScheme::allocate(40);
            baseReleaseAllocator();
            const bool empty = BaseGlobalScheme::chunkCount() == 0;
            void* p = BaseGlobalScheme::allocate(40);
            const bool fresh = BaseGlobalScheme::chunkCount() == 1 && baseBlockWords(p) == 12;
            _exit(empty && fresh ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
