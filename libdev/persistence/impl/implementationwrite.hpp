#pragma once
// The state of one persistence output stream: ids of the addresses met in the current top-level
// item, the objects written in place and the objects reached through pointers.

#include "persistence/impl/objectlog.hpp"

#include "containers/polymorphicmap.hpp"
#include "containers/stdallocator.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <set>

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

    std::uint32_t depth_;
    CtlPolymorphicMap<const void*, std::uint32_t> ids_;
    std::set<PersistenceObjectLog, std::less<PersistenceObjectLog>, CtlStdAllocator<PersistenceObjectLog>>
        writtenObjects_;
    std::set<const void*, std::less<const void*>, CtlStdAllocator<const void*>> reachedPointers_;
    std::uint32_t nextId_;
    std::int32_t rawMode_;
    // The stream to mark failed at the end of the item (an object written as another class).
    PerOstream* pPendingFailure_;
};
