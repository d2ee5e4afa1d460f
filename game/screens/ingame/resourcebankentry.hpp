#pragma once
// VLGuiResourceBankEntry: what a resource bank holds (an icon). Every entry adds itself to its
// bank when it is made and removes itself in its destructor; the bank tells it where to stand.

#include "containers/string.hpp"

class MexTransform2d;

class VLGuiResourceBankEntry
{
public:
    VLGuiResourceBankEntry() = default;
    virtual ~VLGuiResourceBankEntry();
    VLGuiResourceBankEntry(const VLGuiResourceBankEntry&) = delete;
    VLGuiResourceBankEntry& operator=(const VLGuiResourceBankEntry&) = delete;

    // Moves the entry's models to the slot placement, in scaffold coordinates.
    virtual void place(const MexTransform2d& slot) = 0;
    // Names the entry (conversation icons are found by it).
    virtual string entryName() const = 0;
};
