#pragma once
// VLLogInventoryObjectShelf: the 30 slots on which the campaign's inventory screen lays out a
// character's entries while the player arranges them. The shelf owns the entries in its slots.
// An index outside 0 to 29 is refused with a RECOVERABLE error (no entry, nothing stored); so is
// storing into an occupied slot, and adding to a full shelf is refused: the entry stays the
// caller's. Not saved.

#include <array>
#include <cstddef>
#include <iosfwd>

class VLLogCharacterInventoryEntry;

class VLLogInventoryObjectShelf
{
public:
    static constexpr std::size_t nSlots = 30;

    VLLogInventoryObjectShelf() = default;
    // clear.
    ~VLLogInventoryObjectShelf();
    VLLogInventoryObjectShelf(const VLLogInventoryObjectShelf&) = delete;
    VLLogInventoryObjectShelf& operator=(const VLLogInventoryObjectShelf&) = delete;

    static constexpr std::size_t capacity() { return nSlots; }
    bool isSlotEmpty(std::size_t index) const;
    // Null for an empty slot; the shelf keeps the entry.
    VLLogCharacterInventoryEntry* slot(std::size_t index);
    const VLLogCharacterInventoryEntry* slot(std::size_t index) const;
    // The shelf owns the entry when this answers true: the slot was empty.
    bool setSlot(std::size_t index, VLLogCharacterInventoryEntry* pEntry);
    // The caller owns the entry; the slot is empty afterwards. Null for an empty slot.
    VLLogCharacterInventoryEntry* takeSlot(std::size_t index);
    // Into the empty slot of the lowest number; false on a full shelf.
    bool addToFirstEmptySlot(VLLogCharacterInventoryEntry* pEntry);
    bool hasEmptySlot() const;
    bool contains(const VLLogCharacterInventoryEntry* pEntry) const;
    // The lowest slot holding the entry; capacity () when none does.
    std::size_t indexOf(const VLLogCharacterInventoryEntry* pEntry) const;
    // Deletes every entry.
    void clear();

    // "VLLogInventoryObjectShelf <address> start", "VLLogInventoryObjectShelf <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogInventoryObjectShelf& shelf);

private:
    std::array<VLLogCharacterInventoryEntry*, nSlots> slots_{};
};
