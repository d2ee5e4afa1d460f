#pragma once
// The state of one persistence output stream: ids of the addresses met in the current top-level
// item, the objects written in place and the objects reached through pointers.
//
// All three are kept per address in one hash table: the id (0 until the address is given
// one), whether a pointer reached the object, and the class names under which objects were
// written in place there (an object, its base part and its first member share an address).
// The table keeps its size from one item to the next; only the slots used are freed.

#include "persistence/impl/objectlog.hpp"
#include "persistence/impl/zeroedmemory.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class PerOstream;

class PersistenceImplementationWrite
{
public:
    PersistenceImplementationWrite();

    void writeObjectPre(PerOstream&, const void* address, const char* className);
    void writeObjectPost(PerOstream&, const void* address, const char* className);
    bool writePointerPre(PerOstream&, const void* pointer, const char* declaredName, const void* mostDerivedAddress,
                         const char* mostDerivedName);
    void writePointerPost(PerOstream&, const void* pointer, const char* declaredName,
                          const void* mostDerivedAddress);
    void writeReference(PerOstream&, const void* pointer);
    void setRawMode(bool on);
    void writeRaw(PerOstream&, const void* bytes, std::uint32_t n);

    std::uint32_t objectId(const void* address);
    void writeClassName(PerOstream&, const char* className);
    void reset();

    friend std::ostream& operator<<(std::ostream&, const PersistenceImplementationWrite&);

private:
    void openBracket(PerOstream&);
    void closeBracket(PerOstream&);
    void writeByte(PerOstream&, std::uint8_t);
    void writeU32(PerOstream&, std::uint32_t);

    // 16 bytes, so that a large item's table stays small. A null address is a free slot.
    struct Slot
    {
        const void* address;
        // The id (0 while there is none), and REACHED when a pointer reached the object.
        std::uint32_t id;
        // The class names written in place here: 0 for none, the one name's index in
        // classNames_ + 1, or NAME_LIST and the first link of a list in names_ (index + 1).
        std::uint32_t names;
    };

    struct NameLink
    {
        std::uint32_t name;
        std::uint32_t next;
    };

    struct CachedName
    {
        const char* name;
        std::uint32_t index;
    };

    static constexpr std::uint32_t REACHED = 0x80000000u;
    static constexpr std::uint32_t ID_BITS = 0x7FFFFFFFu;
    static constexpr std::uint32_t NAME_LIST = 0x80000000u;
    // 64 entries, indexed by the top 6 bits of a Fibonacci hash.
    static constexpr std::size_t NAME_CACHE = 64;

    Slot& slot(const void* address);
    void grow();
    std::uint32_t nameIndex(const char* className);
    void addName(Slot&, const char* className);
    bool hasName(const Slot&, std::uint32_t name) const;

    std::uint32_t depth_;
    perimpl::ZeroedArray<Slot> slots_;
    // The slots in use, to free them at the end of an item.
    std::vector<std::uint32_t> used_;
    unsigned shift_;
    std::vector<NameLink> names_;
    // Every class name met by this stream, and the last index found for a name's address.
    std::vector<const char*> classNames_;
    CachedName nameCache_[NAME_CACHE];
    std::uint32_t nextId_;
    std::int32_t rawMode_;
    // The stream to mark failed at the end of the item (an object written as another class).
    PerOstream* pPendingFailure_;
};
