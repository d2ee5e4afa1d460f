/*
 * Computes a list of slot placements from the dialog once, then matches entries to slots purely by
 * their index in the arrival list. Adding an entry returns the placement for the new last index;
 * removing one shifts the later indices down and places those entries again. Deleting an entry is
 * expected to call back into removeEntry, so the list can change during deleteAllEntries.
 */
#include "game/screens/ingame/resourcebank.hpp"

#include "game/screens/ingame/impl/resourcebankimpl.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
// The count of a property: the longest leading decimal integer of its first value; 0 when it is
// missing or given without a value.
std::int32_t countOf(const VLGuiDialogItemData& item, std::string_view name)
{
    const ctl_vector<string> values = item.property(name);
    return values.empty() ? 0 : utlLeadingInteger(values.front().view());
}
} // namespace

VLGuiResourceBankImpl::VLGuiResourceBankImpl(const VLGuiDialogData& dialog, std::string_view bankItem)
{
    const VLGuiDialogItemData& bank = dialog.itemData(bankItem);
    rowCount_ = countOf(bank, "Row_Count");
    // The bank item's position serves twice: as the step between neighbouring slots and as the
    // placement given out when there are no slots.
    const MexTransform2d& step = bank.position();
    noSlotPlacement_ = step;
    const ctl_vector<string> stem = bank.property("Row_Stem");
    // Without a stem the row items are looked up by number alone: "0", "1" and so on.
    const string rowStem = stem.empty() ? string() : stem.front();
    ctl_vector<string> missingRows;
    bool cut = false;
    for (std::int32_t row = 0; row < rowCount_ && !cut; ++row)
    {
        // Set only when a row beyond the limit is asked for: a Row_Count equal to maxSlots passes
        // without a warning, one more sets it.
        cut = row == maxSlots;
        if (cut)
            break;
        string rowName(rowStem);
        rowName += std::to_string(row);
        if (!dialog.hasItem(rowName.view()))
        {
            // Later rows are still read and their slots close up: with three slots in row 0 and
            // row 1 missing, row 2 starts at slot 3.
            missingRows.push_back(rowName);
            continue;
        }
        const VLGuiDialogItemData& rowItem = dialog.itemData(rowName.view());
        MexTransform2d placement = rowItem.position();
        const std::int32_t resources = countOf(rowItem, "Resource_Count");
        for (std::int32_t i = 0; i < resources; ++i)
        {
            // The break leaves only this row's loop; the flag then ends the outer loop as well.
            cut = slots_.size() == std::size_t(maxSlots);
            if (cut)
                break;
            slots_.push_back(placement);
            // The step applied in the previous slot's own frame.
            MexTransform2d next = step;
            // The steps accumulate: a row at x 10 with a plain shift of 40 gives 10, 50, 90. A
            // step that also turns would turn the direction of the steps after it.
            placement.transform(next);
            placement = next;
        }
    }
    // The bank stays usable in each of these cases; the problems are gathered first so that they
    // make a single message.
    if (slots_.empty() || !missingRows.empty() || cut)
    {
        // One warning for the bank.
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        std::ostream& out = errors.stream();
        out << "The resource bank '" << bankItem << "' of the dialog '" << dialog.name() << "'";
        if (!missingRows.empty())
        {
            out << " lacks its row items";
            // Keeps the message short: with seven rows missing, five are named and "and 2 more"
            // follows.
            constexpr std::size_t named = 5;
            for (std::size_t i = 0; i < std::min(missingRows.size(), named); ++i)
                out << (i == 0 ? " '" : ", '") << missingRows[i] << "'";
            if (missingRows.size() > named)
                out << " and " << missingRows.size() - named << " more";
        }
        if (cut)
            out << (missingRows.empty() ? "" : " and") << " stops at " << maxSlots << " rows and " << maxSlots
                << " slots";
        if (slots_.empty())
            out << (missingRows.empty() ? "" : " and") << " has no slots: its entries stand at its own position";
        out << std::endl;
    }
}

const MexTransform2d& VLGuiResourceBankImpl::slot(std::size_t index) const
{
    // The empty test also keeps the modulo from dividing by zero. With four slots, index 5 gives
    // slot 1, so two entries can share a placement.
    return slots_.empty() ? noSlotPlacement_ : slots_[index % slots_.size()];
}

VLGuiResourceBank::VLGuiResourceBank(const VLGuiDialogData& dialog, std::string_view bankItem)
    : pImpl_(std::make_unique<VLGuiResourceBankImpl>(dialog, bankItem))
{
}

VLGuiResourceBank::~VLGuiResourceBank() = default;

const MexTransform2d& VLGuiResourceBank::slot(std::size_t index) const
{
    return pImpl_->slot(index);
}

std::size_t VLGuiResourceBank::slotCount() const
{
    return pImpl_->slots_.size();
}

const MexTransform2d& VLGuiResourceBank::addEntry(VLGuiResourceBankEntry* pEntry)
{
    // The returned reference points into the layout, which does not change after construction, so
    // it holds as long as the bank does.
    pImpl_->entries_.push_back(pEntry);
    return pImpl_->slot(pImpl_->entries_.size() - 1);
}

void VLGuiResourceBank::removeEntry(VLGuiResourceBankEntry* pEntry)
{
    ctl_pvector<VLGuiResourceBankEntry>& entries = pImpl_->entries_;
    const auto found = std::find(entries.begin(), entries.end(), pEntry);
    if (found == entries.end())
        return;
    // After the erase this index belongs to the entry that followed. With A, B, C, D and B
    // removed, C is placed on slot 1 and D on slot 2, while A is not touched.
    std::size_t index = static_cast<std::size_t>(found - entries.begin());
    entries.erase(found);
    for (; index < entries.size(); ++index)
        entries[index]->place(pImpl_->slot(index));
}

std::size_t VLGuiResourceBank::entryCount() const
{
    return pImpl_->entries_.size();
}

VLGuiResourceBankEntry& VLGuiResourceBank::entry(std::size_t index) const
{
    // The index is not checked and, unlike a slot index, does not wrap: it must be below
    // entryCount.
    return *pImpl_->entries_[index];
}

void VLGuiResourceBank::deleteAllEntries()
{
    ctl_pvector<VLGuiResourceBankEntry>& entries = pImpl_->entries_;
    // Working from the back means an entry that removes itself has none after it to be placed
    // again.
    while (!entries.empty())
    {
        // The size tells whether the destructor took the entry off the list; popping without the
        // test would drop a neighbour that is still undeleted.
        const std::size_t before = entries.size();
        delete entries.back();
        // An entry that did not remove itself goes from the list all the same.
        if (entries.size() == before)
            entries.pop_back();
    }
}

std::ostream& operator<<(std::ostream& out, const VLGuiResourceBank& bank)
{
    const VLGuiResourceBankImpl& impl = *bank.pImpl_;
    baseWriteDebugStart(out, "VLGuiResourceBank", &bank);
    out << "rows " << impl.rowCount_ << " slots " << impl.slots_.size() << " entries " << impl.entries_.size()
        << std::endl;
    for (const MexTransform2d& slot : impl.slots_)
        out << slot.position() << std::endl;
    baseWriteDebugEnd(out, "VLGuiResourceBank", &bank);
    return out;
}
