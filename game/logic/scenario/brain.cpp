/*
 * Manages the body that a brain owns, from construction through saving and loading to deletion.
 */
#include "game/logic/scenario/brain.hpp"

#include <ostream>

std::ostream& operator<<(std::ostream& out, const VLLogBrainImpl& impl)
{
    const void* pAddress = &impl;
    return out << "VLLogBrainImpl " << pAddress << " start\n"
               << "VLLogBrainImpl " << pAddress << " end\n";
}

VLLogBrain::VLLogBrain() : pImpl_(new VLLogBrainImpl) {}

VLLogBrain::VLLogBrain(PerConstructor) : pImpl_(nullptr) {}

// Pure virtual, yet it needs this definition because the destructors of derived classes call it.
VLLogBrain::~VLLogBrain()
{
    delete pImpl_;
}

void VLLogBrain::print(std::ostream&) const {}

void perWrite(PerOstream& out, const VLLogBrain& brain)
{
    out << static_cast<const VLLogBrainImpl*>(brain.pImpl_);
}

void perRead(PerIstream& in, VLLogBrain& brain)
{
    perReadOwnedPointer(in, brain.pImpl_);
    // A null body in the save is replaced, so a loaded brain has one just as a newly constructed
    // brain does.
    if (!brain.pImpl_)
        brain.pImpl_ = new VLLogBrainImpl;
}
