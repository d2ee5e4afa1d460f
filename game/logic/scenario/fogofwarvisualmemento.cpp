/*
 * Wraps a snapshot of a fog-of-war visual so that it can be saved and read back through an owned
 * implementation pointer. That pointer is null in a memento built for reading until perRead
 * supplies the body, so the accessors treat null as no cells and both flags off.
 */
#include "game/logic/scenario/fogofwarvisualmemento.hpp"

#include "game/logic/scenario/impl/fogofwarvisualmementoimpl.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

VLLogFogOfWarVisualMemento::VLLogFogOfWarVisualMemento(const VLLogFogOfWarVisual& visual)
    : pImpl_(new VLLogFogOfWarVisualMementoImpl(visual))
{
}

VLLogFogOfWarVisualMemento::VLLogFogOfWarVisualMemento(PerConstructor) : pImpl_(nullptr)
{
}

VLLogFogOfWarVisualMemento::~VLLogFogOfWarVisualMemento()
{
    delete pImpl_;
}

std::uint32_t VLLogFogOfWarVisualMemento::cellCount() const
{
    return pImpl_ ? pImpl_->cellCount() : 0;
}

bool VLLogFogOfWarVisualMemento::isRevealAll() const
{
    return pImpl_ && pImpl_->revealAll_;
}

bool VLLogFogOfWarVisualMemento::isFrozen() const
{
    return pImpl_ && pImpl_->frozen_;
}

const float* VLLogFogOfWarVisualMemento::values() const
{
    // The null result for zero cells is what lets setMemento skip its copy.
    return pImpl_ && pImpl_->cellCount() > 0 ? pImpl_->values().data() : nullptr;
}

void perWrite(PerOstream& out, const VLLogFogOfWarVisualMemento& memento)
{
    out << static_cast<const VLLogFogOfWarVisualMementoImpl*>(memento.pImpl_);
}

void perRead(PerIstream& in, VLLogFogOfWarVisualMemento& memento)
{
    vlLogReadOwnedBody(in, memento.pImpl_, "VLLogFogOfWarVisualMemento: the memento's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualMemento&)
{
    return out;
}
