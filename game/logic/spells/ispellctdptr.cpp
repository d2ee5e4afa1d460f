/*
 * Maintains the use count stored inside the spell itself, so pointers made separately from one raw
 * address still share a single count and agree on when the spell dies.
 */
#include "game/logic/spells/ispellctdptr.hpp"

#include "game/logic/spells/ispellimpl.hpp"

#include <ostream>

VLLogISpellCtdPtr::VLLogISpellCtdPtr(VLLogISpellImpl* pImpl) : pImpl_(pImpl)
{
    if (pImpl_)
        ++pImpl_->referenceCount_;
}

// Delegates to the raw-pointer constructor, so a copy is counted in the same place.
VLLogISpellCtdPtr::VLLogISpellCtdPtr(const VLLogISpellCtdPtr& other) : VLLogISpellCtdPtr(other.pImpl_)
{
}

VLLogISpellCtdPtr& VLLogISpellCtdPtr::operator=(const VLLogISpellCtdPtr& other)
{
    // The new target is counted first, so assigning a pointer to itself keeps its spell.
    VLLogISpellImpl* pNew = other.pImpl_;
    if (pNew)
        ++pNew->referenceCount_;
    release();
    pImpl_ = pNew;
    return *this;
}

VLLogISpellCtdPtr::~VLLogISpellCtdPtr()
{
    release();
}

void VLLogISpellCtdPtr::release()
{
    // With two holders the count drops to 1 and the spell stays; the last holder takes it to 0 and
    // deletes it.
    if (pImpl_ && --pImpl_->referenceCount_ == 0)
        delete pImpl_;
    pImpl_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLLogISpellCtdPtr& pointer)
{
    out << "VLLogISpellCtdPtr " << static_cast<const void*>(&pointer) << " start" << std::endl;
    return out << "VLLogISpellCtdPtr " << static_cast<const void*>(&pointer) << " end" << std::endl;
}
