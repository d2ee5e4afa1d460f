/*
 * Takes the flags and remembered values from a visual, writes them behind their count, and reads
 * them back with the count checked against the stream. A failed read leaves no values behind.
 */
#include "game/logic/scenario/impl/fogofwarvisualmementoimpl.hpp"

#include "game/logic/scenario/fogofwarvisual.hpp"
#include "game/logic/scenario/impl/fogofwarvisualimpl.hpp"

#include "persistence/impl/elements.hpp"

namespace
{
// A value takes its tag, its object id and its four bytes.
constexpr std::uint32_t framedFloatBytes = 1 + 4 + 4;
} // namespace

// The values are copied, so later redraws of the visual do not alter the snapshot. The hidden flag
// is not taken.
VLLogFogOfWarVisualMementoImpl::VLLogFogOfWarVisualMementoImpl(const VLLogFogOfWarVisual& visual)
    : revealAll_(visual.pImpl_->revealAll_), frozen_(visual.pImpl_->frozen_), values_(visual.pImpl_->remembered_)
{
}

VLLogFogOfWarVisualMementoImpl::VLLogFogOfWarVisualMementoImpl(PerConstructor)
{
}

VLLogFogOfWarVisualMementoImpl::~VLLogFogOfWarVisualMementoImpl() = default;

void perWrite(PerOstream& out, const VLLogFogOfWarVisualMementoImpl& memento)
{
    const std::uint32_t count = memento.cellCount();
    // perRead takes these in the same order, so the two must change together.
    out << count << memento.frozen_ << memento.revealAll_;
    for (const float& value : memento.values_)
        out << value;
}

void perRead(PerIstream& in, VLLogFogOfWarVisualMementoImpl& memento)
{
    // Emptied first, so that the early returns below leave a memento without cells.
    memento.values_.clear();
    std::uint32_t count = 0;
    in >> count >> memento.frozen_ >> memento.revealAll_;
    if (in.failed())
        return;
    // The values must be there before their array is made.
    const bool fits =
        count <= perimpl::MAX_ELEMENTS && (in.knowsSize() ? count <= in.bytesLeft() / framedFloatBytes
                                                          : in.hasBytes(std::uint64_t{count} * framedFloatBytes));
    // At nine bytes a value, 1200 cells need 10800 bytes. Dividing the bytes left, or multiplying
    // in 64 bits, keeps a huge count from overflowing the test.
    if (!fits)
    {
        in.fail("VLLogFogOfWarVisualMementoImpl: the cell count is larger than the bytes left can hold");
        return;
    }
    memento.values_.assign(count, 1.0f);
    for (float& value : memento.values_)
    {
        in >> value;
        if (in.failed())
        {
            // A partly filled array would still report the full cell count, so it is dropped
            // whole.
            memento.values_.clear();
            return;
        }
    }
}

std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisualMementoImpl&)
{
    return out;
}
