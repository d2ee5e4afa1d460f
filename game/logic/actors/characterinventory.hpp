#pragma once
// VLLogCharacterInventory: what a campaign character carries between battles, one entry per
// object, in the order added (never sorted). Entering a battle, the wizard's inventory is emptied
// and refilled from the entries (only the first object made shows its pick-up effect); leaving
// it alive, the entries are made again from the wizard's objects, usable ones first, perishable
// ones left out. The campaign's inventory screen moves the entries to a shelf and back.
//
// Saved under "VLLogCharacterInventory" as its body, "VLLogCharacterInventoryImpl": the entry
// count (4 raw bytes), then each entry through a pointer.

#include "persistence/persistence.hpp"

#include <cstddef>
#include <iosfwd>

class VLLogCharacterInventoryEntry;
class VLLogCharacterInventoryImpl;
class VLLogInventory;

class VLLogCharacterInventory
{
public:
    // An empty list.
    VLLogCharacterInventory();
    // No body until it is read.
    explicit VLLogCharacterInventory(PerConstructor);
    // Deletes every entry.
    ~VLLogCharacterInventory();
    VLLogCharacterInventory(const VLLogCharacterInventory&) = delete;
    VLLogCharacterInventory& operator=(const VLLogCharacterInventory&) = delete;

    std::size_t size() const;
    bool isEmpty() const { return size() == 0; }
    // Index below size; the list keeps it.
    VLLogCharacterInventoryEntry* entry(std::size_t index) const;
    // Appended; the list owns it from then on.
    void add(VLLogCharacterInventoryEntry* pEntry);
    // Index below size: out of the list, the later ones one place forward; the caller owns it.
    VLLogCharacterInventoryEntry* take(std::size_t index);
    // Deletes every entry.
    void clear();
    // The inventory's objects deleted, then one made for its owner from each entry in order, all
    // but the first quiet. The entries stay.
    void stockInventory(VLLogInventory& inventory);
    // The entries replaced by those of the inventory's objects that are not perishable: the usable
    // ones, then the others, each in list order. The objects stay in the inventory.
    void takeFrom(const VLLogInventory& inventory);

    static const char* perClassName() { return "VLLogCharacterInventory"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterInventory& inventory);
    // A missing body fails the stream; the inventory is then empty.
    friend void perRead(PerIstream& in, VLLogCharacterInventory& inventory);

    // "VLLogCharacterInventory: ", each entry's object name and " ", a line end.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCharacterInventory& inventory);

private:
    VLLogCharacterInventoryImpl* pImpl_;
};
