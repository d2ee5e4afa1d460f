#pragma once
// VLGuiResourceBankImpl: a bank's slots in scaffold coordinates, in reading order, and its entries
// in arrival order (not owned).

#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "maths/transform2d.hpp"

#include <cstdint>
#include <string_view>

class VLGuiDialogData;
class VLGuiResourceBankEntry;

class VLGuiResourceBankImpl
{
public:
    // No screen holds more icons: a bank lays out at most this many rows and slots.
    static constexpr std::int32_t maxSlots = 1024;

    VLGuiResourceBankImpl(const VLGuiDialogData& dialog, std::string_view bankItem);

    // Slot index modulo the slot count, or the bank item's position when there is none.
    const MexTransform2d& slot(std::size_t index) const;

    ctl_vector<MexTransform2d> slots_;
    ctl_pvector<VLGuiResourceBankEntry> entries_;
    std::int32_t rowCount_ = 0;
    // Where entries stand when the layout gives no slot.
    MexTransform2d noSlotPlacement_;
};
