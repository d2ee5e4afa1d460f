/*
 * Keeps a table of 32 slots, each free or holding one name, where a slot's number is also the bit
 * its name stands for in a mask. The lookups by name share one linear search, so they agree on the
 * slot when two hold the same name. Nothing here empties a slot, so the count of defined slots
 * never falls.
 */
#include "utility/attributemaskset.hpp"

#include <array>
#include <ostream>

class UtlAttributeMaskSetImpl
{
public:
    struct Slot
    {
        bool used = false;
        string name;
    };
    std::array<Slot, UtlAttributeMaskSet::maxAttributes()> slots_;
    std::size_t nDefined_ = 0;
};

UtlAttributeMaskSet::UtlAttributeMaskSet() : pImpl_(new UtlAttributeMaskSetImpl)
{
}

UtlAttributeMaskSet::~UtlAttributeMaskSet()
{
    delete pImpl_;
}

void UtlAttributeMaskSet::define(std::string_view name, std::size_t index)
{
    if (index >= maxAttributes())
        return;
    UtlAttributeMaskSetImpl::Slot& slot = pImpl_->slots_[index];
    // Defining a slot again replaces its name without counting it twice.
    if (!slot.used)
        ++pImpl_->nDefined_;
    slot.used = true;
    slot.name = name;
}

bool UtlAttributeMaskSet::isNameDefined(std::string_view name) const
{
    return index(name) != maxAttributes();
}

bool UtlAttributeMaskSet::isIndexUsed(std::size_t index) const
{
    return index < maxAttributes() && pImpl_->slots_[index].used;
}

UtlAttributeMaskSet::Mask UtlAttributeMaskSet::mask(std::string_view name) const
{
    // A miss comes back as 32, and shifting a 32-bit value by 32 is undefined, so it is answered
    // before the shift; slot 5 gives 32.
    const std::size_t i = index(name);
    // Unsigned, so that bit 31 is a plain bit.
    return i == maxAttributes() ? Mask(0) : Mask(1) << i;
}

std::size_t UtlAttributeMaskSet::index(std::string_view name) const
{
    for (std::size_t i = 0; i < maxAttributes(); ++i)
        if (pImpl_->slots_[i].used && pImpl_->slots_[i].name == name)
            return i;
    return maxAttributes();
}

std::size_t UtlAttributeMaskSet::nAttributes() const
{
    return pImpl_->nDefined_;
}

const string& UtlAttributeMaskSet::attributeName(std::size_t n) const
{
    // Returned by reference when n is past the last defined slot, so it has to outlive the call.
    static const string none;
    // n drops only at used slots: with slots 2 and 7 used, n = 1 passes slot 2 and returns the
    // name in slot 7.
    for (const UtlAttributeMaskSetImpl::Slot& slot : pImpl_->slots_)
        if (slot.used && n-- == 0)
            return slot.name;
    return none;
}

void UtlAttributeMaskSet::names(Mask mask, string& text) const
{
    bool first = true;
    for (std::size_t i = 0; i < maxAttributes(); ++i)
        if (pImpl_->slots_[i].used && (mask & (Mask(1) << i)))
        {
            if (!first)
                text += " ";
            text += pImpl_->slots_[i].name;
            first = false;
        }
}

std::ostream& operator<<(std::ostream& out, const UtlAttributeMaskSet& set)
{
    out << "UtlAttributeMaskSet " << static_cast<const void*>(&set) << " start" << std::endl;
    for (std::size_t i = 0; i < UtlAttributeMaskSet::maxAttributes(); ++i)
        if (set.isIndexUsed(i))
            out << "  " << i << " " << set.pImpl_->slots_[i].name << std::endl;
    out << "UtlAttributeMaskSet " << static_cast<const void*>(&set) << " end" << std::endl;
    return out;
}
