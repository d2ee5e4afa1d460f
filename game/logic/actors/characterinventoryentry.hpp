#pragma once
// VLLogCharacterInventoryEntry: one object of a campaign character's inventory, kept between
// battles: its kind, its type's record and what it needs to make the object again, which goes
// straight to the holder. The kinds save their own fields after this base, which saves nothing.

#include "game/logic/actors/handheldobject.hpp"

#include "persistence/persistence.hpp"

#include <iosfwd>
#include <string>

class VLLogActor;
class VLPhysInventoryObjectData;

class VLLogCharacterInventoryEntry
{
public:
    VLLogCharacterInventoryEntry() = default;
    explicit VLLogCharacterInventoryEntry(PerConstructor) {}
    virtual ~VLLogCharacterInventoryEntry() = default;
    VLLogCharacterInventoryEntry(const VLLogCharacterInventoryEntry&) = delete;
    VLLogCharacterInventoryEntry& operator=(const VLLogCharacterInventoryEntry&) = delete;

    virtual VLLogHandHeldObjectType objectType() const = 0;
    virtual const VLPhysInventoryObjectData& objectData() const = 0;
    // The object made again, quiet or not, and picked up by the actor (no message, no score).
    virtual void createObjectFor(VLLogActor& actor, bool quiet) const = 0;

    static const char* perClassName() { return "VLLogCharacterInventoryEntry"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream&, const VLLogCharacterInventoryEntry&) {}
    friend void perRead(PerIstream&, VLLogCharacterInventoryEntry&) {}
};

// A type name in raw mode: a 4-byte length, then the characters.
void vlLogWriteRawTypeName(PerOstream& out, const string& name);
// Empty, and the stream failed, for a length past the bytes left.
std::string vlLogReadRawTypeName(PerIstream& in);
