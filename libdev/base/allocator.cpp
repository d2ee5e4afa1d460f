// The program allocator: global scheme, arena and every form of the global operator new and delete.

#include "base/allocator.hpp"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <ostream>

#ifndef VL2_SYSTEM_HEAP
#define VL2_SYSTEM_HEAP 0
#endif

// A chunk begins with this header; blocks are carved from the 16-byte boundary after it.
struct BaseAllocationArena::Chunk
{
    Chunk* pNextAll;            // the list of all chunks, newest first
    Chunk* pNextRoom;           // the list of chunks with room
    Chunk* pPrevRoom;
    std::size_t remainingWords; // words not yet carved
    char* pCarve;               // where the next block is carved
};

// A large block of an arena carries these links before its header, so the arena can free it.
struct BaseAllocationArena::LargeLink
{
    LargeLink* pNext;
    LargeLink* pPrev;
};

namespace
{
using Chunk = BaseAllocationArena::Chunk;
using LargeLink = BaseAllocationArena::LargeLink;

constexpr std::size_t WORD_BYTES = 4;
constexpr std::size_t HEADER_WORDS = BASE_BLOCK_HEADER_BYTES / WORD_BYTES;
constexpr std::size_t MAX_SMALL_WORDS = BASE_MAX_SMALL_WORDS;
constexpr std::size_t CHUNK_BYTES = 0x100000;
constexpr std::size_t CHUNK_HEADER_BYTES = 48;
// Larger requests cannot be met by any system; rejecting them keeps the word arithmetic exact.
constexpr std::size_t MAX_REQUEST_BYTES = SIZE_MAX / 4;

static_assert(sizeof(Chunk) <= CHUNK_HEADER_BYTES && CHUNK_HEADER_BYTES % BASE_BLOCK_HEADER_BYTES == 0);
static_assert(sizeof(LargeLink) == BASE_BLOCK_HEADER_BYTES);

struct BlockHeader
{
    std::uint64_t words; // size class, or a large block's word count; 0 in an over-aligned block
    std::uint64_t owner; // the arena that gave the block, 0 for the global scheme; in an
                         // over-aligned block, the address of the block it lies in
};
static_assert(sizeof(BlockHeader) == BASE_BLOCK_HEADER_BYTES);

struct FreeBlock
{
    FreeBlock* pNext;
};

// Process-wide state, zero until the first call sets it up; trivially destroyed, so it outlives
// every static object of every library.
struct GlobalState
{
    std::uint16_t classOf[MAX_SMALL_WORDS + 1];
    FreeBlock* freeLists[MAX_SMALL_WORDS + 1];
    Chunk* pRoomHead;
    Chunk* pAllHead;
    std::size_t chunkCount;
    bool initialised;
    BaseAllocationArena* pArena;
    pthread_t arenaThread;
};
GlobalState global;

// The allocator's one lock, re-entrant on its owning thread, in constant-initialised static
// storage: usable from the very first call of any library, never destroyed.
//
// The depth of each thread's hold lives in the thread's own storage, so re-entry touches no
// shared word. A first entry takes the lock word with one compare-and-swap and leaves it with a
// plain store; waiters poll (spinning, yielding, then sleeping briefly), so leaving never has to
// wake anyone.
//
// When one thread has taken the word many times in a row with nobody waiting, the lock is
// biased to it: that thread then enters and leaves with plain stores to a flag of its own. A
// thread that wants the lock while it is biased takes the word, clears the bias, makes every
// thread of the process pass a full memory barrier (membarrier) and waits until the biased
// thread is outside. The biased thread, finding the bias gone, takes the word like any other.
// Without membarrier the lock is never biased.
struct BiasRecord
{
    alignas(64) std::atomic<int> inside{0}; // 1 while its thread holds the lock through the bias
};

// A few records for the threads that ever hold the bias; they outlive their threads, since a
// thread revoking the bias may still read the record of one that has ended.
constexpr unsigned BIAS_RECORDS = 64;
constinit BiasRecord biasRecords[BIAS_RECORDS];
constinit std::atomic<unsigned> biasRecordsTaken{0};

struct ThreadLockState
{
    unsigned depth;       // re-entry depth of this thread's hold; 0 outside
    bool viaBias;         // the hold is through the bias rather than the lock word
    BiasRecord* pRecord;  // this thread's record, once it has held the bias
};
// Its address names the thread.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadLockState threadLock{0, false, nullptr};

class ReentrantLock
{
public:
    constexpr ReentrantLock() = default;

    [[gnu::always_inline]] void lock()
    {
        ThreadLockState& me = threadLock;
        if (me.depth != 0)
        {
            ++me.depth;
            return;
        }
        BiasRecord* const pRecord = me.pRecord;
        if (pRecord && biasOwner_.load(std::memory_order_relaxed) == pRecord)
        {
            pRecord->inside.store(1, std::memory_order_relaxed);
            // Only the compiler is held back here: a revoking thread's membarrier puts a full
            // barrier between this store and the load below, on this thread's side.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (biasOwner_.load(std::memory_order_relaxed) == pRecord)
            {
                me.depth = 1;
                me.viaBias = true;
                return;
            }
            pRecord->inside.store(0, std::memory_order_release);
        }
        int expected = FREE;
        if (!word_.compare_exchange_strong(expected, TAKEN, std::memory_order_acquire, std::memory_order_relaxed))
            waitForWord();
        me.depth = 1;
        me.viaBias = false;
        tookWord(me);
    }

    [[gnu::always_inline]] void unlock()
    {
        ThreadLockState& me = threadLock;
        if (--me.depth != 0)
            return;
        if (me.viaBias)
            me.pRecord->inside.store(0, std::memory_order_release);
        else
            word_.store(FREE, std::memory_order_release);
    }

    // In a child process: its only thread forked while holding the lock.
    void reset()
    {
        ThreadLockState& me = threadLock;
        if (me.pRecord)
            me.pRecord->inside.store(0, std::memory_order_relaxed);
        me.depth = 0;
        me.viaBias = false;
        biasOwner_.store(nullptr, std::memory_order_relaxed);
        word_.store(FREE, std::memory_order_relaxed);
        waiters_.store(0, std::memory_order_relaxed);
        pLastOwner_ = nullptr;
        streak_ = 0;
        // The child registers for membarrier again should it bias the lock.
        if (barrier_ == BARRIER_READY)
            barrier_ = BARRIER_UNKNOWN;
    }

private:
    static constexpr int FREE = 0;
    static constexpr int TAKEN = 1;
    // Consecutive takes of the word by one thread, nobody waiting, that bias the lock to it.
    static constexpr unsigned BIAS_STREAK = 1u << 16;

    enum Barrier
    {
        BARRIER_UNKNOWN,
        BARRIER_READY,
        BARRIER_UNAVAILABLE
    };

    // With the word held: revokes another thread's bias, or counts towards biasing this one.
    void tookWord(ThreadLockState& me)
    {
        if (BiasRecord* const pOwner = biasOwner_.load(std::memory_order_relaxed))
        {
            biasOwner_.store(nullptr, std::memory_order_relaxed);
            if (pOwner != me.pRecord)
                revokeFrom(pOwner);
            pLastOwner_ = nullptr;
            streak_ = 0;
            return;
        }
        if (pLastOwner_ != &me)
        {
            pLastOwner_ = &me;
            streak_ = 0;
            return;
        }
        if (++streak_ >= BIAS_STREAK)
            biasTo(me);
    }

    [[gnu::noinline]] void biasTo(ThreadLockState& me)
    {
        streak_ = 0;
        if (waiters_.load(std::memory_order_relaxed) != 0 || !barrierReady())
            return;
        if (!me.pRecord)
        {
            const unsigned index = biasRecordsTaken.fetch_add(1, std::memory_order_relaxed);
            if (index >= BIAS_RECORDS)
            {
                barrier_ = BARRIER_UNAVAILABLE; // no record left: the lock stays unbiased
                return;
            }
            me.pRecord = &biasRecords[index];
        }
        me.pRecord->inside.store(0, std::memory_order_relaxed);
        biasOwner_.store(me.pRecord, std::memory_order_relaxed);
    }

    bool barrierReady()
    {
        if (barrier_ == BARRIER_UNKNOWN)
        {
            const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
            const bool ready = commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
                               syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
            barrier_ = ready ? BARRIER_READY : BARRIER_UNAVAILABLE;
        }
        return barrier_ == BARRIER_READY;
    }

    [[gnu::noinline]] void revokeFrom(BiasRecord* pOwner)
    {
        if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) != 0)
        {
            // Cannot happen once registered; going on could let two threads in.
            std::fputs("Allocator lock: membarrier failed\n", stderr);
            std::abort();
        }
        for (unsigned attempt = 0; pOwner->inside.load(std::memory_order_acquire) != 0; ++attempt)
            pause(attempt);
    }

    [[gnu::noinline]] void waitForWord()
    {
        waiters_.fetch_add(1, std::memory_order_relaxed);
        for (unsigned attempt = 0;; ++attempt)
        {
            pause(attempt);
            int expected = FREE;
            if (word_.load(std::memory_order_relaxed) == FREE &&
                word_.compare_exchange_weak(expected, TAKEN, std::memory_order_acquire, std::memory_order_relaxed))
                break;
        }
        waiters_.fetch_sub(1, std::memory_order_relaxed);
    }

    // Spins a little longer each time, then yields, then sleeps 50 us at a time (or less when the
    // word is free already).
    void pause(unsigned attempt)
    {
        if (attempt < 12)
        {
            for (unsigned i = 0; i < (1u << (attempt / 2)); ++i)
                __builtin_ia32_pause();
        }
        else if (attempt < 20)
            sched_yield();
        else
        {
            const timespec timeout{0, 50000};
            syscall(SYS_futex, reinterpret_cast<int*>(&word_), FUTEX_WAIT_PRIVATE, TAKEN, &timeout, nullptr, 0);
        }
    }

    // The lock word and what its holder keeps, on one cache line; the bias and the count of
    // waiters on lines of their own.
    alignas(64) std::atomic<int> word_{FREE};
    const ThreadLockState* pLastOwner_ = nullptr;
    unsigned streak_ = 0;
    Barrier barrier_ = BARRIER_UNKNOWN;
    alignas(64) std::atomic<BiasRecord*> biasOwner_{nullptr};
    alignas(64) std::atomic<int> waiters_{0};
};
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<BiasRecord*>::is_always_lock_free);

constinit ReentrantLock theLock;
bool forkHandlersInstalled = false;

void forkPrepare() { theLock.lock(); }
void forkParent() { theLock.unlock(); }
// The state is consistent, since the forking thread held the lock; the child needs the lock free.
void forkChild() { theLock.reset(); }

[[gnu::always_inline]] inline ReentrantLock& allocatorLock() { return theLock; }

// Holds the lock for a scope; its entry and exit are inlined into every entry of the allocator.
class Guard
{
public:
    [[gnu::always_inline]] explicit Guard(ReentrantLock& lock)
        : lock_(lock)
    {
        lock_.lock();
    }
    [[gnu::always_inline]] ~Guard() { lock_.unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    ReentrantLock& lock_;
};

[[noreturn]] void outOfMemory(bool alsoStandardError)
{
    std::fputs("Out of memory\n", stdout);
    std::fflush(stdout);
    if (alsoStandardError)
    {
        std::fputs("Out of memory\n", stderr);
        std::fflush(stderr);
    }
    std::abort();
}

BlockHeader* headerOf(void* p)
{
    return reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - BASE_BLOCK_HEADER_BYTES);
}

std::size_t wordsFor(std::size_t bytes, bool alsoStandardError)
{
    if (bytes > MAX_REQUEST_BYTES)
        outOfMemory(alsoStandardError);
    return (bytes + WORD_BYTES - 1) / WORD_BYTES;
}

// Words rounded up to a whole header's worth (16 bytes), at least one.
std::size_t roundToHeader(std::size_t words)
{
    return words <= HEADER_WORDS ? HEADER_WORDS : (words + HEADER_WORDS - 1) / HEADER_WORDS * HEADER_WORDS;
}

// The size class of w words: up to 64 words a multiple of 4; the step doubles each time the
// upper bound doubles.
std::size_t initialClass(std::size_t w)
{
    std::size_t step = 4;
    for (std::size_t bound = 64; w > bound; bound *= 2)
        step *= 2;
    return w <= HEADER_WORDS ? HEADER_WORDS : (w + step - 1) / step * step;
}

[[gnu::noinline]] void setUpLocked()
{
    if (!forkHandlersInstalled)
    {
        pthread_atfork(forkPrepare, forkParent, forkChild);
        forkHandlersInstalled = true;
    }
    for (std::size_t w = 0; w <= MAX_SMALL_WORDS; ++w)
    {
        global.classOf[w] = static_cast<std::uint16_t>(initialClass(w));
        global.freeLists[w] = nullptr;
    }
    global.pRoomHead = nullptr;
    global.pAllHead = nullptr;
    global.chunkCount = 0;
    global.initialised = true;
}

inline void initialiseLocked()
{
    if (!global.initialised)
        setUpLocked();
}

// A chunk with room for `words` words: the head of the room list when it has them, else the first
// chunk of the list that has, moved to its head. Null when no chunk has room.
Chunk* findRoom(Chunk*& pRoomHead, std::size_t words)
{
    Chunk* pChunk = pRoomHead;
    if (!pChunk || pChunk->remainingWords >= words)
        return pChunk;
    for (pChunk = pChunk->pNextRoom; pChunk; pChunk = pChunk->pNextRoom)
    {
        if (pChunk->remainingWords < words)
            continue;
        pChunk->pPrevRoom->pNextRoom = pChunk->pNextRoom;
        if (pChunk->pNextRoom)
            pChunk->pNextRoom->pPrevRoom = pChunk->pPrevRoom;
        pChunk->pPrevRoom = nullptr;
        pChunk->pNextRoom = pRoomHead;
        pRoomHead->pPrevRoom = pChunk;
        pRoomHead = pChunk;
        return pChunk;
    }
    return nullptr;
}

// Makes fresh memory a chunk at the head of both lists.
Chunk* addChunk(void* pMemory, std::size_t bytes, Chunk*& pRoomHead, Chunk*& pAllHead)
{
    auto* pChunk = new (pMemory) Chunk{};
    pChunk->pNextAll = pAllHead;
    pChunk->pNextRoom = pRoomHead;
    pChunk->pPrevRoom = nullptr;
    pChunk->remainingWords = (bytes - CHUNK_HEADER_BYTES) / BASE_BLOCK_HEADER_BYTES * HEADER_WORDS;
    pChunk->pCarve = static_cast<char*>(pMemory) + CHUNK_HEADER_BYTES;
    if (pRoomHead)
        pRoomHead->pPrevRoom = pChunk;
    pRoomHead = pChunk;
    pAllHead = pChunk;
    return pChunk;
}

void* carve(Chunk* pChunk, std::size_t classWords)
{
    const std::size_t words = classWords + HEADER_WORDS;
    auto* pHeader = reinterpret_cast<BlockHeader*>(pChunk->pCarve);
    pChunk->pCarve += words * WORD_BYTES;
    pChunk->remainingWords -= words;
    pHeader->words = classWords;
    pHeader->owner = 0;
    return pHeader + 1;
}

[[gnu::noinline]] void* largeAllocateLocked(std::size_t w)
{
    auto* pHeader = static_cast<BlockHeader*>(std::calloc(1, BASE_BLOCK_HEADER_BYTES + w * WORD_BYTES));
    if (!pHeader)
        outOfMemory(true);
    pHeader->words = w;
    return pHeader + 1;
}

[[gnu::noinline]] void* carveLocked(std::size_t c)
{
    Chunk* pChunk = findRoom(global.pRoomHead, c + HEADER_WORDS);
    if (!pChunk)
    {
        void* pMemory = std::calloc(1, CHUNK_BYTES);
        if (!pMemory)
            outOfMemory(true);
        pChunk = addChunk(pMemory, CHUNK_BYTES, global.pRoomHead, global.pAllHead);
        ++global.chunkCount;
    }
    return carve(pChunk, c);
}

inline void* schemeAllocateLocked(std::size_t bytes)
{
    initialiseLocked();
    const std::size_t w = wordsFor(bytes, true);
    if (w > MAX_SMALL_WORDS)
        return largeAllocateLocked(w);
    const std::size_t c = global.classOf[w];
    if (FreeBlock* pBlock = global.freeLists[c])
    {
        global.freeLists[c] = pBlock->pNext;
        return pBlock;
    }
    return carveLocked(c);
}

inline void schemeFreeLocked(void* p)
{
    BlockHeader* pHeader = headerOf(p);
    if (pHeader->words > MAX_SMALL_WORDS)
    {
        std::free(pHeader);
        return;
    }
    auto* pBlock = static_cast<FreeBlock*>(p);
    pBlock->pNext = global.freeLists[pHeader->words];
    global.freeLists[pHeader->words] = pBlock;
}

// The system heap: every block from malloc, with the header of the class the scheme would give.
[[maybe_unused]] void* systemAllocateLocked(std::size_t bytes)
{
    initialiseLocked();
    const std::size_t w = wordsFor(bytes, true);
    const std::size_t c = w > MAX_SMALL_WORDS ? w : global.classOf[w];
    auto* pHeader = static_cast<BlockHeader*>(std::malloc(BASE_BLOCK_HEADER_BYTES + c * WORD_BYTES));
    if (!pHeader)
        outOfMemory(true);
    pHeader->words = c;
    pHeader->owner = 0;
    return pHeader + 1;
}

[[maybe_unused]] void systemFreeLocked(void* p) { std::free(headerOf(p)); }

void* globalAllocateLocked(std::size_t bytes)
{
#if VL2_SYSTEM_HEAP
    return systemAllocateLocked(bytes);
#else
    return schemeAllocateLocked(bytes);
#endif
}

void globalFreeLocked(void* p)
{
#if VL2_SYSTEM_HEAP
    systemFreeLocked(p);
#else
    schemeFreeLocked(p);
#endif
}

// The arena installed by the calling thread, if any.
BaseAllocationArena* threadArenaLocked()
{
    if (global.pArena && pthread_equal(global.arenaThread, pthread_self()))
        return global.pArena;
    return nullptr;
}

template <class Allocate, class Free>
void* reallocateWith(void* p, std::size_t bytes, Allocate allocate, Free release)
{
    if (!p)
        return allocate(bytes);
    const std::size_t w = wordsFor(bytes, true);
    const std::size_t needed = w < 1 ? 1 : w;
    const std::size_t held = headerOf(p)->words;
    if (held >= needed)
        return p;
    void* pNew = allocate(bytes);
    std::memcpy(pNew, p, held * WORD_BYTES);
    release(p);
    return pNew;
}

void* allocateAligned(std::size_t bytes, std::align_val_t alignment)
{
    const auto align = static_cast<std::size_t>(alignment);
    if (align <= BASE_BLOCK_HEADER_BYTES)
        return baseAllocate(bytes);
    if (bytes > MAX_REQUEST_BYTES)
        outOfMemory(true);
    // The block lies inside a plain one; its own header points back to that block.
    char* pOuter = static_cast<char*>(baseAllocate(bytes + align));
    const auto address = reinterpret_cast<std::uintptr_t>(pOuter) + BASE_BLOCK_HEADER_BYTES;
    char* pInner = pOuter + ((address + align - 1) / align * align - reinterpret_cast<std::uintptr_t>(pOuter));
    BlockHeader* pHeader = headerOf(pInner);
    pHeader->words = 0;
    pHeader->owner = reinterpret_cast<std::uintptr_t>(pOuter);
    return pInner;
}

void freeAligned(void* p, std::align_val_t alignment)
{
    if (!p)
        return;
    if (static_cast<std::size_t>(alignment) <= BASE_BLOCK_HEADER_BYTES)
        baseFree(p);
    else
        baseFree(reinterpret_cast<void*>(static_cast<std::uintptr_t>(headerOf(p)->owner)));
}
} // namespace

void* baseAllocate(std::size_t bytes)
{
    Guard lock(allocatorLock());
    if (BaseAllocationArena* pArena = threadArenaLocked())
        return pArena->allocate(bytes);
    return globalAllocateLocked(bytes);
}

void baseFree(void* p)
{
    Guard lock(allocatorLock());
    // A block goes back to the allocator that gave it, whichever thread frees it.
    if (const std::uint64_t owner = headerOf(p)->owner)
        reinterpret_cast<BaseAllocationArena*>(static_cast<std::uintptr_t>(owner))->free(p);
    else
        globalFreeLocked(p);
}

void* baseReallocate(void* p, std::size_t bytes)
{
    Guard lock(allocatorLock());
    return reallocateWith(p, bytes, baseAllocate, baseFree);
}

void baseMarkBlockSize(std::size_t bytes)
{
    Guard lock(allocatorLock());
    initialiseLocked();
    if (bytes > MAX_SMALL_WORDS * WORD_BYTES)
        return;
    const std::size_t w = (bytes + WORD_BYTES - 1) / WORD_BYTES;
    global.classOf[w] = static_cast<std::uint16_t>(roundToHeader(w));
}

std::size_t baseBlockWords(const void* p)
{
    return static_cast<std::size_t>(headerOf(const_cast<void*>(p))->words);
}

void baseInitialiseAllocator()
{
    Guard lock(allocatorLock());
    initialiseLocked();
}

void baseReleaseAllocator()
{
    Guard lock(allocatorLock());
    for (Chunk* pChunk = global.pAllHead; pChunk;)
    {
        Chunk* pNext = pChunk->pNextAll;
        std::free(pChunk);
        pChunk = pNext;
    }
    global.pAllHead = nullptr;
    global.pRoomHead = nullptr;
    global.chunkCount = 0;
    global.initialised = false;
}

void baseSetAllocationArena(BaseAllocationArena* pArena)
{
    Guard lock(allocatorLock());
    global.pArena = pArena;
    global.arenaThread = pthread_self();
}

BaseAllocationArena* baseTakeAllocationArena()
{
    Guard lock(allocatorLock());
    BaseAllocationArena* pArena = global.pArena;
    global.pArena = nullptr;
    return pArena;
}

bool baseHasAllocationArena()
{
    Guard lock(allocatorLock());
    return global.pArena != nullptr;
}

void emptyStreamFunction(std::ostream&) {}

std::size_t DbgMemChkFreeMemory()
{
    constexpr std::size_t MAX_BLOCKS = 2048;
    void* blocks[MAX_BLOCKS];
    std::size_t count = 0;
    std::size_t total = 0;
    std::size_t request = 0xFFFFFFFF;
    for (;;)
    {
        if (count == MAX_BLOCKS)
        {
            std::fputs("DbgMemChkFreeMemory : Not enough internal array space\n", stderr);
            break;
        }
        if (void* p = std::malloc(request))
        {
            blocks[count++] = p;
            total += request;
        }
        else if (request < 10)
            break;
        else
            request /= 2;
    }
    while (count > 0)
        std::free(blocks[--count]);
    return total;
}

// Arena.

BaseAllocationArena::BaseAllocationArena(std::size_t firstChunkBytes, std::size_t laterChunkBytes)
    : firstChunkBytes_(firstChunkBytes)
    , laterChunkBytes_(laterChunkBytes)
{
}

BaseAllocationArena::~BaseAllocationArena()
{
    Guard lock(allocatorLock());
    for (Chunk* pChunk = pAllHead_; pChunk;)
    {
        Chunk* pNext = pChunk->pNextAll;
        std::free(pChunk);
        pChunk = pNext;
    }
    for (LargeLink* pLink = pLargeHead_; pLink;)
    {
        LargeLink* pNext = pLink->pNext;
        std::free(pLink);
        pLink = pNext;
    }
}

void* BaseAllocationArena::allocate(std::size_t bytes)
{
    Guard lock(allocatorLock());
    const std::size_t w = wordsFor(bytes, false);
    void* p;
    if (w > MAX_SMALL_WORDS)
    {
        auto* pLink = static_cast<LargeLink*>(std::malloc(sizeof(LargeLink) + BASE_BLOCK_HEADER_BYTES + w * WORD_BYTES));
        if (!pLink)
            outOfMemory(false);
        pLink->pPrev = nullptr;
        pLink->pNext = pLargeHead_;
        if (pLargeHead_)
            pLargeHead_->pPrev = pLink;
        pLargeHead_ = pLink;
        auto* pHeader = reinterpret_cast<BlockHeader*>(pLink + 1);
        pHeader->words = w;
        p = pHeader + 1;
    }
    else
    {
        const std::size_t c = roundToHeader(w);
        if (auto* pBlock = static_cast<FreeBlock*>(freeLists_[c]))
        {
            freeLists_[c] = pBlock->pNext;
            p = pBlock;
        }
        else
        {
            Chunk* pChunk = findRoom(pRoomHead_, c + HEADER_WORDS);
            if (!pChunk)
            {
                std::size_t chunkBytes = pAllHead_ ? laterChunkBytes_ : firstChunkBytes_;
                // A chunk always holds at least the block it is taken for.
                const std::size_t leastBytes = CHUNK_HEADER_BYTES + (c + HEADER_WORDS) * WORD_BYTES;
                if (chunkBytes < leastBytes)
                    chunkBytes = leastBytes;
                void* pMemory = std::malloc(chunkBytes);
                if (!pMemory)
                    outOfMemory(false);
                pChunk = addChunk(pMemory, chunkBytes, pRoomHead_, pAllHead_);
            }
            p = carve(pChunk, c);
        }
    }
    headerOf(p)->owner = reinterpret_cast<std::uintptr_t>(this);
    wordsInUse_ += headerOf(p)->words;
    ++blocksInUse_;
    return p;
}

void BaseAllocationArena::free(void* p)
{
    Guard lock(allocatorLock());
    const std::size_t held = headerOf(p)->words;
    if (held > MAX_SMALL_WORDS)
    {
        auto* pLink = reinterpret_cast<LargeLink*>(headerOf(p)) - 1;
        if (pLink->pPrev)
            pLink->pPrev->pNext = pLink->pNext;
        else
            pLargeHead_ = pLink->pNext;
        if (pLink->pNext)
            pLink->pNext->pPrev = pLink->pPrev;
        std::free(pLink);
    }
    else
    {
        auto* pBlock = static_cast<FreeBlock*>(p);
        pBlock->pNext = static_cast<FreeBlock*>(freeLists_[held]);
        freeLists_[held] = pBlock;
    }
    wordsInUse_ -= held;
    --blocksInUse_;
}

std::ostream& operator<<(std::ostream& o, const BaseAllocationArena& arena)
{
    const auto address = reinterpret_cast<std::uintptr_t>(&arena);
    const auto flags = o.flags();
    o << "BaseAllocationArena 0x" << std::hex << address << std::dec << " start\n";
    std::size_t chunks = 0;
    for (const Chunk* pChunk = arena.pAllHead_; pChunk; pChunk = pChunk->pNextAll)
        ++chunks;
    o << "  first chunk bytes " << arena.firstChunkBytes_ << "\n";
    o << "  later chunk bytes " << arena.laterChunkBytes_ << "\n";
    o << "  chunks " << chunks << "\n";
    o << "  words in use " << arena.wordsInUse_ << "\n";
    o << "  blocks in use " << arena.blocksInUse_ << "\n";
    o << "BaseAllocationArena 0x" << std::hex << address << std::dec << " end\n";
    o.flags(flags);
    return o;
}

// The global scheme, reached directly.

void* BaseGlobalScheme::allocate(std::size_t bytes)
{
    Guard lock(allocatorLock());
    return schemeAllocateLocked(bytes);
}

void BaseGlobalScheme::free(void* p)
{
    Guard lock(allocatorLock());
    schemeFreeLocked(p);
}

void* BaseGlobalScheme::reallocate(void* p, std::size_t bytes)
{
    Guard lock(allocatorLock());
    return reallocateWith(p, bytes, schemeAllocateLocked, schemeFreeLocked);
}

std::size_t BaseGlobalScheme::chunkCount()
{
    Guard lock(allocatorLock());
    return global.chunkCount;
}

// Every replaceable form of the global allocation operators.

void* operator new(std::size_t bytes) { return baseAllocate(bytes); }
void* operator new[](std::size_t bytes) { return baseAllocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return baseAllocate(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return baseAllocate(bytes); }
void* operator new(std::size_t bytes, std::align_val_t alignment) { return allocateAligned(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return allocateAligned(bytes, alignment); }
void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned(bytes, alignment);
}

void operator delete(void* p) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete[](void* p) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    if (p)
        baseFree(p);
}
void operator delete(void* p, std::align_val_t alignment) noexcept { freeAligned(p, alignment); }
void operator delete[](void* p, std::align_val_t alignment) noexcept { freeAligned(p, alignment); }
void operator delete(void* p, std::size_t, std::align_val_t alignment) noexcept { freeAligned(p, alignment); }
void operator delete[](void* p, std::size_t, std::align_val_t alignment) noexcept { freeAligned(p, alignment); }
void operator delete(void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept { freeAligned(p, alignment); }
void operator delete[](void* p, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    freeAligned(p, alignment);
}
