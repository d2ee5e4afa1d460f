#pragma once
// VLLogCharacterInventory: what a campaign character carries between battles, one entry per
// object. This share holds no entries yet: they arrive with the inventory objects, and so do
// stocking a wizard from them and making them from a wizard's objects.
//
// Saved under "VLLogCharacterInventory" as its body, "VLLogCharacterInventoryImpl": the entry
// count (4 raw bytes), then each entry through a pointer. A saved entry fails the read until the
// entries' classes exist.

#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>

class VLLogCharacterInventoryImpl;
class VLLogInventory;

class VLLogCharacterInventory
{
public:
    // An empty list.
    VLLogCharacterInventory();
    // No body until it is read.
    explicit VLLogCharacterInventory(PerConstructor);
    ~VLLogCharacterInventory();
    VLLogCharacterInventory(const VLLogCharacterInventory&) = delete;
    VLLogCharacterInventory& operator=(const VLLogCharacterInventory&) = delete;

    std::size_t size() const;
    // Deletes every entry.
    void clear();
    // The wizard leaves a battle alive: the entries are replaced by those of the objects in its
    // inventory, perishable ones excepted. The inventory holds no objects yet, so the list ends
    // empty.
    void takeFrom(VLLogInventory& inventory);

    static const char* perClassName() { return "VLLogCharacterInventory"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterInventory& inventory);
    // A missing body fails the stream; the inventory is then empty.
    friend void perRead(PerIstream& in, VLLogCharacterInventory& inventory);

    // "VLLogCharacterInventory: ", each entry's object name and " ", a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCharacterInventory& inventory);

private:
    VLLogCharacterInventoryImpl* pImpl_;
};
