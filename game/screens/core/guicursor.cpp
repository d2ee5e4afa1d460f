/*
 * Copies a prototype entity under a parent, answers line tests with no hit and writes only an
 * empty debug block.
 */
#include "game/screens/core/guicursor.hpp"

#include "base/debugprint.hpp"
#include "maths/transform3d.hpp"

#include <ostream>

VLGuiCursor::VLGuiCursor(const W4dEntity& prototype, W4dEntity* pParent)
    : W4dEntity(prototype, pParent, MexTransform3d())
{
}

VLGuiCursor::~VLGuiCursor() = default;

bool VLGuiCursor::intersectsLine(const MexLine3d&, float*, Accuracy) const
{
    // The distance is left unwritten, so callers must not read it.
    return false;
}

void VLGuiCursor::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiCursor", this);
    baseWriteDebugEnd(out, "VLGuiCursor", this);
}
