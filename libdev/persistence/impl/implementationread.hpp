#pragma once
// The state of one persistence input stream: the addresses at which the objects of the current
// top-level item were read, the pointers waiting for objects further on (fix-ups), and the
// pointers being read whose objects come with them.

#include "persistence/persistence.hpp"

#include "containers/polymorphicmap.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class BaseAllocationArena;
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

    static constexpr std::uint32_t MAX_CLASS_NAME = 256;

    friend std::ostream& operator<<(std::ostream&, const PersistenceImplementationRead&);

private:
    struct KeyNode
    {
        PerTypeKey key;
        KeyNode* pNext;
    };

    // An object read in place: where, and as which types (an object, its base parts and its
    // first member share one id).
    struct Entry
    {
        void* address;
        PerTypeKey key;
        PerTypeKey secondKey;
        KeyNode* pMoreKeys;
        bool createdByPointer;
        bool owned;
    };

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
    static bool hasKey(const Entry&, PerTypeKey);
    void applyFixUps(PerIstream&);
    void clearTables();
    std::uint8_t readTag(PerIstream&);
    std::uint32_t readId(PerIstream&);
    static void store(void* location, void* address);

    std::uint32_t depth_;
    CtlPolymorphicMap<std::uint32_t, Entry> addresses_;
    ctl_vector<FixUp> fixUps_;
    std::int32_t rawMode_;
    ctl_vector<PendingPointer> pending_;
    PerPointerMode nextPointerMode_;
    string className_;
    BaseAllocationArena* pArena_;
};
