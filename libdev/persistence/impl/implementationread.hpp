#pragma once
// The state of one persistence input stream: the addresses at which the objects of the current
// top-level item were read, the pointers waiting for objects further on (fix-ups), and the
// pointers being read whose objects come with them.

#include "persistence/impl/zeroedmemory.hpp"
#include "persistence/persistence.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <unordered_map>
#include <vector>

class PerIstream;

class PersistenceImplementationRead
{
public:
    PersistenceImplementationRead();
    ~PersistenceImplementationRead();

    PersistenceImplementationRead(const PersistenceImplementationRead&) = delete;
    PersistenceImplementationRead& operator=(const PersistenceImplementationRead&) = delete;

    void readObjectPre(PerIstream&, void* address, const char* className, PerTypeKey);
    void readObjectPost(PerIstream&, void* address, const char* className);
    bool readPointerPre(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readPointerPost(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readAbstractPointer(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readReference(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void setRawMode(bool on);
    void readRaw(PerIstream&, void* bytes, std::uint32_t n);
    std::uint32_t readCount(PerIstream&, std::uint32_t minimumBytes, std::uint32_t maximum, const char* what);

    void resolvePointer(PerIstream&, void* location, std::uint32_t id, const char* declaredName, PerTypeKey,
                        PerPointerMode);
    bool readClassName(PerIstream&);
    void reset();

    void setNextPointerMode(PerPointerMode mode) { nextPointerMode_ = mode; }
    std::uint32_t depth() const { return depth_; }
    void atItemEnd(PerIstream&, Persistence::ItemEndAction action, void* context);
    void atItemEndLast(PerIstream&, Persistence::ItemEndAction action, void* context);
    const void* itemPointerObject() const { return pItemObject_; }
    void clearItemPointer();

    static constexpr std::uint32_t MAX_CLASS_NAME = 256;

    friend std::ostream& operator<<(std::ostream&, const PersistenceImplementationRead&);

private:
    struct KeyLink
    {
        std::uint32_t key;
        std::uint32_t next;
    };

    // An object read in place: where, and as which types (an object, its base parts and its
    // first member share one id); more types in moreKeys_ (index + 1). Types are kept as their
    // index in keys_ + 1. A null address marks an id with no object yet.
    struct Entry
    {
        void* address;
        std::uint32_t key;
        std::uint32_t secondKey;
        std::uint32_t moreKeys;
        bool createdByPointer;
        bool owned;
    };

    struct CachedKey
    {
        PerTypeKey key;
        std::uint32_t index;
    };

    // 64 entries, indexed by the top 6 bits of a Fibonacci hash.
    static constexpr std::size_t KEY_CACHE = 64;

    struct FixUp
    {
        void* location;
        std::uint32_t id;
        PerTypeKey key;
        const char* declaredName;
    };

    struct PendingPointer
    {
        std::uint32_t depth;
        std::uint8_t tag;
        PerPointerMode mode;
        bool awaitingObject;
        bool hasId;
        void* pCreated;
        std::uint32_t createdId;
    };

    void openBracket(PerIstream&);
    void closeBracket(PerIstream&);
    void record(std::uint32_t id, void* address, PerTypeKey);
    Entry* find(std::uint32_t id);
    std::uint32_t keyIndex(PerTypeKey);
    bool hasKey(const Entry&, PerTypeKey);
    void applyFixUps(PerIstream&);
    void runItemEnds(PerIstream&);
    void clearTables();
    std::uint8_t readTag(PerIstream&);
    std::uint32_t readId(PerIstream&);
    static void store(void* location, void* address);

    static constexpr std::uint32_t FIRST_ID = 100;

    std::uint32_t depth_;
    // The objects of the item by id - FIRST_ID, and those with ids beyond the dense range.
    perimpl::ZeroedArray<Entry> entries_;
    std::uint32_t entryLimit_;
    std::unordered_map<std::uint32_t, Entry> sparse_;
    std::vector<KeyLink> moreKeys_;
    std::uint32_t idsRead_;
    // Every type met by this stream, and the last index found for a key's address.
    std::vector<PerTypeKey> keys_;
    CachedKey keyCache_[KEY_CACHE];
    ctl_vector<FixUp> fixUps_;
    std::int32_t rawMode_;
    ctl_vector<PendingPointer> pending_;
    // What runs when the item is over, in the order given.
    struct ItemEnd
    {
        Persistence::ItemEndAction action;
        void* context;
    };
    ctl_vector<ItemEnd> itemEnds_;
    // And what runs after those.
    ctl_vector<ItemEnd> lastItemEnds_;
    // The pointer that opened the item, when one did, and the object that came with it.
    void* pItemPointer_ = nullptr;
    void* pItemObject_ = nullptr;
    PerPointerMode nextPointerMode_;
    string className_;
};
