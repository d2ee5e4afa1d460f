// The program allocator. Every form of the global operator new and delete ends here, on every
// thread, under one process-wide re-entrant lock; string buffers use the direct entries below.
// Uncontended, a call takes the lock with at most one atomic read-modify-write and leaves it with
// a store; a thread that has the lock to itself for long gets it biased to it and then enters
// and leaves with plain stores, until another thread takes it back (through membarrier).
//
// Sizes are counted in words of 4 bytes: a request of n bytes needs w = (n + 3) / 4 words.
// A block is a 16-byte header followed by the caller's memory. The header holds the block's
// size class in words for a small block (a multiple of 4, from 4 to 4,096) or its exact word
// count w (4,097 or more) for a large block, and the arena that gave it, if any. Every block is
// 16-byte aligned.
//
// Small requests come from per-class free lists carved out of 1 MiB chunks; a large request
// gets a system block of its own. Chunks are never handed back while the program runs, nor at
// exit, since other libraries may still hold blocks then. The allocator sets itself up on its
// first call, whenever that happens during static initialisation.
//
// Built with VL2_SYSTEM_HEAP (sanitizer builds), every entry takes its blocks from malloc and
// gives them back to free, with the same size-class header, so capacities read the same; the
// chunked scheme itself stays reachable through BaseGlobalScheme for its own tests.

#ifndef VL2_BASE_ALLOCATOR_HPP
#define VL2_BASE_ALLOCATOR_HPP

#include <cstddef>
#include <iosfwd>

// Bytes before the caller's memory in every block, and the alignment of every block.
inline constexpr std::size_t BASE_BLOCK_HEADER_BYTES = 16;
// Largest size class, in words; a request of more words is a large block.
inline constexpr std::size_t BASE_MAX_SMALL_WORDS = 4096;

// A block of at least bytes (never null). When this thread installed an arena, the arena serves it.
void* baseAllocate(std::size_t bytes);
// Releases a block (p must not be null) to the allocator that gave it: the global scheme or its arena.
void baseFree(void* p);
// p null: as baseAllocate. Otherwise p itself when its header already holds at least
// max(1, w) words, else a new block holding the old block's header words. Never shrinks.
void* baseReallocate(void* p, std::size_t bytes);
// Gives requests of exactly this size a class of their own (w rounded up to a whole 16 bytes),
// for objects allocated in great numbers; sizes above 4,096 words are ignored.
void baseMarkBlockSize(std::size_t bytes);

// The number in a block's header: its size class in words, or a large block's word count.
std::size_t baseBlockWords(const void* p);

// Sets up the tables and lists unless done already; every entry calls it itself.
void baseInitialiseAllocator();
// Hands every chunk back to the system and clears the set-up flag. Nothing calls it at exit.
void baseReleaseAllocator();

class BaseAllocationArena;

// Installs an arena (replacing any installed one): it serves the allocations of the calling
// thread only; other threads keep the global scheme. Null installs none.
void baseSetAllocationArena(BaseAllocationArena* pArena);
// The installed arena, or null; leaves none installed.
BaseAllocationArena* baseTakeAllocationArena();
bool baseHasAllocationArena();

// The allocator's memory-usage report for the debug read-out. It writes nothing.
void emptyStreamFunction(std::ostream& stream);

// Diagnostic: how many bytes the run-time heap will still give, found by requesting blocks from
// 0xFFFFFFFF bytes down, halving after each refusal. The game never calls it.
std::size_t DbgMemChkFreeMemory();

// An allocator of its own, installed around a burst of allocations and thrown away at once.
// Its chunks and large blocks come from the run-time heap; a small block's class is its own
// word count rounded up to a whole 16 bytes. Its allocate and free hold the allocator lock.
class BaseAllocationArena
{
public:
    BaseAllocationArena(std::size_t firstChunkBytes, std::size_t laterChunkBytes);
    // Hands every chunk, and every large block still held, back to the run-time heap.
    ~BaseAllocationArena();

    BaseAllocationArena(const BaseAllocationArena&) = delete;
    BaseAllocationArena& operator=(const BaseAllocationArena&) = delete;

    void* allocate(std::size_t bytes);
    void free(void* p);

    std::size_t wordsInUse() const { return wordsInUse_; }
    std::size_t blocksInUse() const { return blocksInUse_; }

    friend std::ostream& operator<<(std::ostream& o, const BaseAllocationArena& arena);

    struct Chunk;
    struct LargeLink;

private:
    Chunk* pRoomHead_ = nullptr;
    Chunk* pAllHead_ = nullptr;
    std::size_t firstChunkBytes_;
    std::size_t laterChunkBytes_;
    std::size_t wordsInUse_ = 0;
    std::size_t blocksInUse_ = 0;
    void* freeLists_[BASE_MAX_SMALL_WORDS + 1] = {};
    LargeLink* pLargeHead_ = nullptr;
};

// The chunked scheme of size classes, whatever the build routes the entries to. Each call
// holds the allocator lock. Blocks of this scheme go back through BaseGlobalScheme::free.
class BaseGlobalScheme
{
public:
    BaseGlobalScheme() = delete;

    static void* allocate(std::size_t bytes);
    static void free(void* p);
    static void* reallocate(void* p, std::size_t bytes);
    // Chunks taken from the system so far.
    static std::size_t chunkCount();
};

#endif
