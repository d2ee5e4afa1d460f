#pragma once
// VLGuiResourceBank: a fixed arrangement of heads-up slots, read from one dialog item and the row
// items it names, into which entries place themselves in the order they arrive; when one leaves,
// those after it move up a slot. Entry i stands on slot i modulo the slot count, so extra entries
// start again at the first slot.
//
// The layout: the bank item's "Row_Count" rows, whose items are named by "Row_Stem" followed by
// the row's number (Row0, Row1, ..., Row10); a row's first slot is its item's position and it has
// "Resource_Count" slots, each the previous one with the bank item's own position transform applied
// in its frame (the step from slot to slot). Counts are the longest leading decimal integer of the
// first value, 0 without one. A row item the dialog lacks gives no slots. One warning naming dialog
// and item reports the missing row items and a layout that gives no slot at all (Row_Count 0, rows
// without resources or none of them there); every entry then stands at the bank item's position.
// A bank lays out at most 1,024 rows and 1,024 slots; the warning says when it stopped there.
//
// The bank does not own its entries: their owner calls deleteAllEntries before destroying it.

#include "containers/pvector.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

class MexTransform2d;
class VLGuiDialogData;
class VLGuiResourceBankEntry;
class VLGuiResourceBankImpl;

class VLGuiResourceBank
{
public:
    VLGuiResourceBank(const VLGuiDialogData& dialog, std::string_view bankItem);
    ~VLGuiResourceBank();
    VLGuiResourceBank(const VLGuiResourceBank&) = delete;
    VLGuiResourceBank& operator=(const VLGuiResourceBank&) = delete;

    // The placement of slot index modulo the slot count.
    const MexTransform2d& slot(std::size_t index) const;
    std::size_t slotCount() const;

    // Appends the entry; the placement of its slot.
    const MexTransform2d& addEntry(VLGuiResourceBankEntry* pEntry);
    // Removes the entry and tells every entry after it, in order, to place itself at its new
    // index's slot; nothing for an entry not in the bank.
    void removeEntry(VLGuiResourceBankEntry* pEntry);
    std::size_t entryCount() const;
    // In arrival order.
    VLGuiResourceBankEntry& entry(std::size_t index) const;
    // Deletes the last entry until none is left.
    void deleteAllEntries();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiResourceBank& bank);

private:
    std::unique_ptr<VLGuiResourceBankImpl> pImpl_;
};
